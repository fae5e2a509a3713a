#include "settings.h"

#include <ini.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vorlacim {

namespace {

// inih reads lines into a buffer of this size; anything longer would be cut
// and the rest read as a new line, so such lines are refused up front.
constexpr std::size_t kMaxLineLength = INI_MAX_LINE - 2;

constexpr std::array<std::string_view, 14> kConnectionKeys = {
    "DriverName",  "Database",     "RoleName",          "User_Name",  "Password",
    "ServerCharSet", "SQLDialect", "BlobSize",          "CommitRetain", "WaitOnLocks",
    "ErrorResourceFile", "LocaleCode", "Interbase TransIsolation", "Trim Char",
};

const std::array<std::string_view, 5> kSections = {"SQLConnection1", "SQLConnection2", "Databases",
                                                   "Aliases", "Drives"};

struct ParseState {
  Settings* settings;
  std::string error;  // the first problem found; inih gives its line
  std::string key;    // the key the problem is about, named only when safe
};

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsDriveKey(std::string_view key) {
  if (key.size() == 1) return (key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= 'a' && key[0] <= 'z');
  return key.size() > 2 && key.starts_with("\\\\");
}

// Returns false with state->error set when the entry is not acceptable.
bool Apply(ParseState& state, std::string_view section, std::string_view key,
           std::string_view value) {
  Settings& s = *state.settings;
  auto fail = [&](const char* what) {
    state.error = what;
    state.key = key;
    return false;
  };
  for (int n = 0; n < 2; ++n) {
    if (!EqualsIgnoreCase(section, kSections[n])) continue;
    for (std::string_view known : kConnectionKeys) {
      if (EqualsIgnoreCase(key, known)) {
        (n == 0 ? s.live_params : s.backup_params).Set(known, value);
        return true;
      }
    }
    return fail("chave desconhecida");
  }
  if (EqualsIgnoreCase(section, "Databases")) {
    if (!EqualsIgnoreCase(key, "Live")) return fail("chave desconhecida");
    s.live_database = value;
    return true;
  }
  if (EqualsIgnoreCase(section, "Aliases")) {
    if (!EqualsIgnoreCase(key, "NORBIQUA")) return fail("chave desconhecida");
    s.alias_folder = value;
    return true;
  }
  if (EqualsIgnoreCase(section, "Drives")) {
    if (!IsDriveKey(key)) return fail("unidade inválida (use uma letra ou \\\\servidor\\pasta)");
    const std::filesystem::path folder(value);
    if (!folder.is_absolute()) return fail("a pasta da unidade deve ser um caminho absoluto");
    s.drives.entries.emplace_back(std::string(key), folder);
    return true;
  }
  return fail("seção desconhecida");
}

int Handler(void* user, const char* section, const char* name, const char* value) {
  auto& state = *static_cast<ParseState*>(user);
  if (!state.error.empty()) return 0;  // report only the first problem
  return Apply(state, section, name, value) ? 1 : 0;
}

// What inih would accept silently but this file must not hold: over-long
// lines, unknown sections (an empty one never reaches the handler) and
// indented lines (inih would glue them onto the previous value).
// Returns the line number of the first problem, 0 when none.
std::size_t PreScan(const std::string& text, std::string& what) {
  std::size_t line_no = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++line_no;
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);

    if (line.size() > kMaxLineLength) {
      what = "linha longa demais (máximo " + std::to_string(kMaxLineLength) + " caracteres)";
      return line_no;
    }
    if (line.find('\0') != std::string_view::npos) {
      what = "linha malformada";
      return line_no;
    }
    if (line_no == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') continue;
    if (line.front() == ' ' || line.front() == '\t') {
      what = "linha recuada";
      return line_no;
    }
    if (trimmed.front() == '[') {
      const std::size_t close = trimmed.find(']');
      if (close == std::string_view::npos) {
        what = "linha malformada";
        return line_no;
      }
      // Untrimmed, as inih hands it to the handler.
      const std::string_view name = trimmed.substr(1, close - 1);
      bool known = false;
      for (std::string_view s : kSections) known = known || EqualsIgnoreCase(name, s);
      if (!known) {
        what = "seção desconhecida";
        return line_no;
      }
    }
  }
  return 0;
}

bool Contains(std::string_view haystack, const std::string& needle) {
  return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

}  // namespace

Settings LoadSettings(const std::filesystem::path& file) {
  Settings settings;
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) return settings;

  const std::string where = file.string();
  std::ifstream in(file, std::ios::binary);
  if (ec || std::filesystem::is_directory(status) || !in) {
    throw SettingsError(where + ": não foi possível ler o arquivo");
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw SettingsError(where + ": não foi possível ler o arquivo");
  const std::string text = buffer.str();

  std::string what;
  if (const std::size_t line = PreScan(text, what)) {
    throw SettingsError(where + ":" + std::to_string(line) + ": " + what);
  }

  ParseState state{&settings, {}, {}};
  const int line = ini_parse_string(text.c_str(), Handler, &state);
  if (line != 0) {
    std::string message = state.error.empty() ? "linha malformada" : state.error;
    // The key is named unless it could be a password written in the wrong place.
    if (!state.key.empty() && !Contains(state.key, settings.live_params.Get("Password")) &&
        !Contains(state.key, settings.backup_params.Get("Password"))) {
      message += " \"" + state.key + "\"";
    }
    throw SettingsError(where + ":" + std::to_string(line) + ": " + message);
  }
  settings.source = file;
  return settings;
}

std::filesystem::path DefaultSettingsPath() {
#ifdef _WIN32
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::filesystem::path(buffer).parent_path() / "vorlacim.ini";
#else
  std::filesystem::path config_home;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config_home = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config_home = std::filesystem::path(home) / ".config";
  }
  if (!config_home.empty()) {
    const auto user_file = config_home / "vorlacim" / "vorlacim.ini";
    std::error_code ec;
    if (std::filesystem::exists(user_file, ec)) return user_file;
  }
  return "/etc/vorlacim/vorlacim.ini";
#endif
}

Settings LoadSettingsFor(const std::optional<std::filesystem::path>& config) {
  if (!config) return LoadSettings(DefaultSettingsPath());
  // A file the technician named must be the one used: silently running on
  // every default would point the run at another pharmacy's folders.
  std::error_code ec;
  if (std::filesystem::status(*config, ec).type() == std::filesystem::file_type::not_found) {
    throw SettingsError(config->string() + ": arquivo de configuração não encontrado");
  }
  return LoadSettings(*config);
}

}  // namespace vorlacim
