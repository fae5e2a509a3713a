#include "settings.h"

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "connection_options.h"
#include "platform.h"
#include "text_encoding.h"

namespace vorlacim {

namespace {

// Longer lines are refused rather than cut: no setting needs one.
constexpr std::size_t kMaxLineLength = 198;

constexpr std::array<std::string_view, 16> kConnectionKeys = {
    "DriverName",  "Database",     "RoleName",          "User_Name",  "Password",
    "ServerCharSet", "SQLDialect", "BlobSize",          "CommitRetain", "WaitOnLocks",
    "LockTimeout", "ErrorResourceFile", "LocaleCode", "Interbase TransIsolation", "Trim Char",
    "VendorLib",
};

const std::array<std::string_view, 7> kSections = {"SQLConnection1", "SQLConnection2", "Databases",
                                                   "Aliases", "Drives", "Historico", "Estacoes"};

struct ParseState {
  Settings* settings;
  std::string error;  // the first problem found
  std::string shown;  // a text of the line the problem names, shown only when safe
  bool sets_password = false;
};

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A whole number from 1 to `most`, digits only.
std::optional<int> CountUpTo(std::string_view text, int most) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size() || n < 1 || n > most) return std::nullopt;
  return n;
}

bool IsDriveKey(std::string_view key) {
  if (key.size() == 1) return (key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= 'a' && key[0] <= 'z');
  return key.size() > 2 && key.starts_with("\\\\");
}

std::string InSection(std::string_view section) {
  return section.empty() ? std::string("antes de qualquer seção") : "na seção [" + std::string(section) + "]";
}

// The values a connection parameter can take, for those few that have a
// fixed set; empty for the rest. The connection reads them without regard
// to case.
std::string_view AcceptedValues(std::string_view key) {
  if (EqualsIgnoreCase(key, "SQLDialect")) return "1, 3";
  for (std::string_view flag : {"CommitRetain", "WaitOnLocks", "Trim Char"}) {
    if (EqualsIgnoreCase(key, flag)) return "True, False";
  }
  return {};
}

bool IsAccepted(std::string_view accepted, std::string_view value) {
  std::size_t at = 0;
  while (at <= accepted.size()) {
    std::size_t end = accepted.find(", ", at);
    if (end == std::string_view::npos) end = accepted.size();
    if (EqualsIgnoreCase(accepted.substr(at, end - at), value)) return true;
    at = end + 2;
  }
  return false;
}

// A count setting from 1 to `most` into `to`; false with state.error set,
// naming the accepted values, when the value is not one.
bool ReadCount(ParseState& state, std::string_view key, std::string_view section, std::string_view value,
               std::string_view unit, int most, int& to) {
  const std::optional<int> n = CountUpTo(value, most);
  if (!n) {
    state.error = "valor não aceito para " + std::string(key) + " " + InSection(section) + ": \"" +
                  Cp1252ToUtf8(value) + "\" (aceitos: " + std::string(unit) + ", de 1 a " + std::to_string(most) +
                  ")";
    return false;
  }
  to = *n;
  return true;
}

// Returns false with state->error set when the entry is not acceptable.
bool Apply(ParseState& state, std::string_view section, std::string_view key,
           std::string_view value) {
  Settings& s = *state.settings;
  auto unknown_key = [&] {
    state.error = "chave desconhecida " + InSection(section);
    state.shown = key;
    return false;
  };
  for (int n = 0; n < 2; ++n) {
    if (!EqualsIgnoreCase(section, kSections[n])) continue;
    for (std::string_view known : kConnectionKeys) {
      if (EqualsIgnoreCase(key, known)) {
        // LockTimeout is a number of seconds, read as the connection reads it.
        const bool lock_timeout = EqualsIgnoreCase(known, "LockTimeout");
        const std::string_view accepted = lock_timeout ? "segundos, de 1 a 32767" : AcceptedValues(known);
        if (lock_timeout ? !LockTimeoutSeconds(value) : !accepted.empty() && !IsAccepted(accepted, value)) {
          state.error = "valor não aceito para " + std::string(known) + " " + InSection(section) +
                        ": \"" + Cp1252ToUtf8(value) + "\" (aceitos: " + std::string(accepted) + ")";
          return false;
        }
        (n == 0 ? s.live_params : s.backup_params).Set(known, value);
        if (EqualsIgnoreCase(known, "Password")) state.sets_password = true;
        return true;
      }
    }
    return unknown_key();
  }
  if (EqualsIgnoreCase(section, "Databases")) {
    if (!EqualsIgnoreCase(key, "Live")) return unknown_key();
    s.live_database = value;
    return true;
  }
  if (EqualsIgnoreCase(section, "Aliases")) {
    if (!EqualsIgnoreCase(key, "NORBIQUA")) return unknown_key();
    s.alias_folder = value;
    return true;
  }
  if (EqualsIgnoreCase(section, "Historico")) {
    if (EqualsIgnoreCase(key, "Pasta")) {
      s.history.folder = value;
      return true;
    }
    if (!EqualsIgnoreCase(key, "ManterDias")) return unknown_key();
    return ReadCount(state, "ManterDias", section, value, "dias", kMaxHistoryKeepDays, s.history.keep_days);
  }
  if (EqualsIgnoreCase(section, "Estacoes")) {
    if (!EqualsIgnoreCase(key, "TempoLimite")) return unknown_key();
    return ReadCount(state, "TempoLimite", section, value, "segundos", kMaxStationAnswerSeconds,
                     s.stations.answer_seconds);
  }
  if (EqualsIgnoreCase(section, "Drives")) {
    if (!IsDriveKey(key)) {
      state.error = "unidade inválida na seção [Drives] (use uma letra ou \\\\servidor\\pasta)";
      state.shown = key;
      return false;
    }
    const std::filesystem::path folder = PathFromText(value);
    if (!folder.is_absolute()) {
      state.error = "na seção [Drives], a pasta da unidade " + std::string(key) +
                    " deve ser um caminho absoluto: \"" + Cp1252ToUtf8(value) + "\"";
      return false;
    }
    s.drives.entries.emplace_back(std::string(key), folder);
    return true;
  }
  state.error = "chave antes de qualquer seção (ela deve vir depois de [SQLConnection1], "
                "[SQLConnection2], [Databases], [Aliases], [Drives], [Historico] ou [Estacoes])";
  state.shown = key;
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The start of an inline comment: ';' after a blank.
std::size_t InlineComment(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == ';' && IsBlank(text[i - 1])) return i;
  }
  return std::string_view::npos;
}

// One line of the file: a blank or comment line, "[section]" with anything
// after the bracket ignored, or "key=value" ("key:value" too) with blanks
// around both trimmed and an inline comment cut from the value. Checks
// what the settings must not hold as well: over-long or indented lines (an
// indented line could be meant to continue a value), NUL bytes and
// unknown sections, even empty ones. Returns false with state.error set.
bool ParseLine(ParseState& state, std::string_view line, bool first_line, std::string& section) {
  auto fail = [&](std::string what) {
    state.error = std::move(what);
    return false;
  };
  if (line.size() > kMaxLineLength) {
    return fail("linha longa demais (máximo " + std::to_string(kMaxLineLength) + " caracteres)");
  }
  if (line.find('\0') != std::string_view::npos) return fail("linha malformada");
  if (first_line && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return true;
  if (IsBlank(line.front())) return fail("linha recuada");
  if (trimmed.front() == '[') {
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos) return fail("linha malformada (falta o \"]\" da seção)");
    section = trimmed.substr(1, close - 1);
    for (std::string_view known : kSections) {
      if (EqualsIgnoreCase(section, known)) return true;
    }
    return fail("seção desconhecida [" + section +
                "] (as seções são SQLConnection1, SQLConnection2, Databases, Aliases, Drives, Historico e "
                "Estacoes)");
  }
  const std::string_view before_comment = trimmed.substr(0, InlineComment(trimmed));
  const std::size_t equals = before_comment.find_first_of("=:");
  if (equals == std::string_view::npos) {
    state.shown = TrimBlanks(before_comment);
    return fail("linha sem \"=\" " + InSection(section) + " (esperado chave=valor)");
  }
  const std::string_view key = TrimBlanks(before_comment.substr(0, equals));
  std::string_view value = trimmed.substr(equals + 1);
  value = TrimBlanks(value.substr(0, InlineComment(value)));
  return Apply(state, section, key, value);
}

// Returns the number of the first line with a problem, 0 when none.
std::size_t ParseSettingsText(const std::string& text, ParseState& state) {
  std::string section;
  std::size_t line_no = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++line_no;
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!ParseLine(state, line, line_no == 1, section)) return line_no;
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

  const std::string where = Utf8FromPath(file);
  std::ifstream in(file, std::ios::binary);
  if (ec || std::filesystem::is_directory(status) || !in) {
    throw SettingsError(where + ": não foi possível ler o arquivo");
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw SettingsError(where + ": não foi possível ler o arquivo");
  const std::string text = buffer.str();

  ParseState state{&settings, {}, {}, false};
  if (const std::size_t line = ParseSettingsText(text, state)) {
    std::string message = state.error;
    // The line's text is shown unless it could be a password written in the wrong place.
    if (!state.shown.empty() && !Contains(state.shown, settings.live_params.Get("Password")) &&
        !Contains(state.shown, settings.backup_params.Get("Password"))) {
      message += ": \"" + Cp1252ToUtf8(state.shown) + "\"";
    }
    throw SettingsError(where + ":" + std::to_string(line) + ": " + message);
  }
  settings.source = file;
  settings.password_readable_by_others =
      !kRunsOnWindows && state.sets_password &&
      (status.permissions() & std::filesystem::perms::others_read) != std::filesystem::perms::none;
  return settings;
}

std::string ReadablePasswordWarning(const Settings& settings) {
  if (!settings.password_readable_by_others) return {};
  const std::string file = Utf8FromPath(settings.source);
  return "aviso: qualquer usuário deste computador pode ler o arquivo de configuração " + file +
         ", que guarda a senha do banco de dados (chmod o-r " + file + " o deixa só para o dono e o grupo)";
}

std::filesystem::path DefaultSettingsPath() {
  const std::vector<std::filesystem::path> places = SettingsPlaces();
  for (const auto& place : places) {
    std::error_code ec;
    if (std::filesystem::status(place, ec).type() != std::filesystem::file_type::not_found) return place;
  }
  return places.back();
}

Settings LoadSettingsFor(const std::optional<std::filesystem::path>& config) {
  if (!config) {
    Settings settings = LoadSettings(DefaultSettingsPath());
    if (!settings.source.empty() || kRunsOnWindows) return settings;
    std::string places;
    for (const auto& place : SettingsPlaces()) places += "\n  " + Utf8FromPath(place);
    throw SettingsError(
        "Nenhum arquivo de configuração encontrado. Procurei em:" + places +
        "\nNeste sistema ele é necessário: a seção [Drives] diz em que pasta fica cada unidade do "
        "Windows que as configurações citam (por exemplo C=/srv/norbiqua/c), e sem ela nenhum "
        "banco de dados nem a tabela de estações podem ser encontrados.");
  }
  // A file the technician named must be the one used: silently running on
  // every default would point the run at another pharmacy's folders.
  std::error_code ec;
  if (std::filesystem::status(*config, ec).type() == std::filesystem::file_type::not_found) {
    throw SettingsError(Utf8FromPath(*config) + ": arquivo de configuração não encontrado");
  }
  return LoadSettings(*config);
}

}  // namespace vorlacim
