#include "path_map.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "param_list.h"
#include "platform.h"

namespace vorlacim {

namespace {

enum class Root { kRelative, kDrive, kUnc };

// A Windows path taken apart: its root and the non-empty components below
// it. For a UNC path the host and share are the first components.
struct WindowsPath {
  Root root = Root::kRelative;
  char drive = 0;
  std::vector<std::string> components;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::vector<std::string> SplitComponents(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsSeparator(text[i])) {
      if (i > start) out.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// nullopt for a path rooted on the current drive ("\x"), which no map entry
// can name.
std::optional<WindowsPath> ParseWindowsPath(std::string_view text) {
  WindowsPath path;
  if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
    path.root = Root::kUnc;
    path.components = SplitComponents(text.substr(2));
  } else if (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':') {
    // "C:a" is taken as "C:\a": the program has no per-drive current folder.
    path.root = Root::kDrive;
    path.drive = UpperAscii(text[0]);
    path.components = SplitComponents(text.substr(2));
  } else if (!text.empty() && IsSeparator(text[0])) {
    return std::nullopt;
  } else {
    path.components = SplitComponents(text);
  }
  return path;
}

// A map key is a drive letter ("C", "C:") or a prefix written as a path.
std::optional<WindowsPath> ParseMapKey(std::string_view key) {
  if (key.size() == 1 && IsAsciiLetter(key[0])) {
    WindowsPath path;
    path.root = Root::kDrive;
    path.drive = UpperAscii(key[0]);
    return path;
  }
  auto path = ParseWindowsPath(key);
  if (!path || path->root == Root::kRelative) return std::nullopt;
  if (path->root == Root::kUnc && path->components.empty()) return std::nullopt;
  return path;
}

bool IsPrefixOf(const WindowsPath& key, const WindowsPath& path) {
  if (key.root != path.root || key.drive != path.drive) return false;
  if (key.components.size() > path.components.size()) return false;
  for (std::size_t i = 0; i < key.components.size(); ++i) {
    if (!EqualsIgnoreCase(key.components[i], path.components[i])) return false;
  }
  return true;
}

// The name under `folder` that Windows would open for `component`: the exact
// name when present, else the first case-insensitive match by name.
std::optional<std::string> FindOnDisk(const std::filesystem::path& folder,
                                      const std::string& component) {
  std::error_code ec;
  if (std::filesystem::exists(folder / PathFromText(component), ec)) return component;
  std::optional<std::string> best;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  for (const auto& entry : it) {
    std::string name = TextFromPath(entry.path().filename());
    if (EqualsIgnoreCase(name, component) && (!best || name < *best)) best = std::move(name);
  }
  return best;
}

// Appends the components to `out`, resolving letter case against the disk
// from `disk_folder`; once one is missing the rest are kept as written.
void AppendResolved(std::filesystem::path& out, std::filesystem::path disk_folder,
                    const std::vector<std::string>& components, std::size_t from) {
  bool on_disk = true;
  for (std::size_t i = from; i < components.size(); ++i) {
    std::string name = components[i];
    if (on_disk) {
      if (auto found = FindOnDisk(disk_folder, name)) {
        name = *found;
        disk_folder /= name;
      } else {
        on_disk = false;
      }
    }
    out /= PathFromText(name);
  }
}

}  // namespace

UnmappedPathError::UnmappedPathError(const std::string& windows_path)
    : Failure("Unidade não mapeada: " + windows_path) {}

std::filesystem::path MapWindowsPath(std::string_view windows_path, const DriveMap& map) {
  if constexpr (kRunsOnWindows) {
    if (map.entries.empty()) return PathFromText(windows_path);
  } else if (!windows_path.empty() && windows_path[0] == '/' &&
             (windows_path.size() == 1 || windows_path[1] != '/')) {
    // Already a local absolute path (a test or a hand-written setting).
    return std::filesystem::path(windows_path);
  }
  const auto path = ParseWindowsPath(windows_path);
  if (!path) throw UnmappedPathError(std::string(windows_path));

  if (path->root == Root::kRelative) {
    std::filesystem::path out;
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    AppendResolved(out, cwd, path->components, 0);
    return out;
  }

  const std::filesystem::path* folder = nullptr;
  std::size_t matched = 0;
  for (const auto& [key_text, target] : map.entries) {
    const auto key = ParseMapKey(key_text);
    if (!key || !IsPrefixOf(*key, *path)) continue;
    if (!folder || key->components.size() > matched) {
      folder = &target;
      matched = key->components.size();
    }
  }
  if (!folder) throw UnmappedPathError(std::string(windows_path));

  std::filesystem::path out = *folder;
  AppendResolved(out, *folder, path->components, matched);
  return out;
}

namespace {

bool IsLoopbackHost(std::string_view host) {
  // A port or service after "/" is not part of the host name.
  if (host.front() != '[') host = host.substr(0, host.find('/'));
  else host = host.substr(0, host.find(']') + 1);
  return EqualsIgnoreCase(host, "localhost") || host.starts_with("127.") || host == "[::1]" ||
         host == "::1";
}

// The length of the "host" or "host/port" in front of the ':' that starts
// the path, or 0 for a plain path.
std::size_t HostLength(std::string_view database) {
  if (database.size() >= 2 && IsSeparator(database[0]) && IsSeparator(database[1])) return 0;
  std::size_t from = 0;
  if (database.starts_with('[')) {
    from = database.find(']');
    if (from == std::string_view::npos) return 0;
  } else if (database.starts_with("::1") && database.size() > 3 &&
             (database[3] == ':' || database[3] == '/')) {
    from = 3;
  }
  const std::size_t colon = database.find(':', from);
  if (colon == std::string_view::npos || colon == 0) return 0;
  if (colon == 1 && IsAsciiLetter(database[0])) return 0;  // a drive letter
  return colon;
}

}  // namespace

std::string MapDatabaseString(std::string_view database, const DriveMap& map) {
  // The client takes Windows paths as they are, in the system's own bytes.
  if (kRunsOnWindows && map.entries.empty()) return std::string(database);
  const std::size_t host_len = HostLength(database);
  if (host_len == 0) return TextFromPath(MapWindowsPath(database, map));
  const std::string_view host = database.substr(0, host_len);
  if (!IsLoopbackHost(host)) return std::string(database);
  return std::string(host) + ":" + TextFromPath(MapWindowsPath(database.substr(host_len + 1), map));
}

std::optional<std::filesystem::path> EmbeddedDatabaseFile(std::string_view database, const DriveMap& map) {
  if (database.empty() || HostLength(database) != 0) return std::nullopt;
  if (kRunsOnWindows && map.entries.empty()) return PathFromText(database);
  try {
    return MapWindowsPath(database, map);
  } catch (const UnmappedPathError&) {
    return std::nullopt;
  }
}

}  // namespace vorlacim
