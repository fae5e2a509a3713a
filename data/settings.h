#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "param_list.h"
#include "path_map.h"

namespace vorlacim {

inline constexpr const char* kDefaultLiveDatabase = "127.0.0.1:C:\\norbiqua\\dados\\norbiqua.bd";
inline constexpr const char* kDefaultAliasFolder = "C:\\norbiqua\\dados";

// The installation's settings; every key is optional.
struct Settings {
  ParamList live_params = DefaultLiveParams();      // [SQLConnection1]
  ParamList backup_params = DefaultBackupParams();  // [SQLConnection2]
  std::string live_database = kDefaultLiveDatabase; // [Databases] Live
  std::string alias_folder = kDefaultAliasFolder;   // [Aliases] NORBIQUA
  DriveMap drives;                                  // [Drives]
  std::filesystem::path source;                     // the file read; empty for defaults
};

// A malformed file, an unknown section or key, or a relative drive folder.
// The message names the file and the line.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A missing file means every default. Throws SettingsError.
Settings LoadSettings(const std::filesystem::path& file);

// Beside the executable on Windows; elsewhere $XDG_CONFIG_HOME/vorlacim/vorlacim.ini
// (or ~/.config/...) when it exists, then /etc/vorlacim/vorlacim.ini.
std::filesystem::path DefaultSettingsPath();

// LoadSettings of --config when given, which must exist, otherwise of
// DefaultSettingsPath(), which may not.
Settings LoadSettingsFor(const std::optional<std::filesystem::path>& config);

}  // namespace vorlacim
