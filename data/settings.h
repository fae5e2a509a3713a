#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "failure.h"
#include "param_list.h"
#include "path_map.h"

namespace vorlacim {

inline constexpr const char* kDefaultLiveDatabase = "127.0.0.1:C:\\norbiqua\\dados\\norbiqua.bd";
inline constexpr const char* kDefaultAliasFolder = "C:\\norbiqua\\dados";
inline constexpr const char* kDefaultHistoryFolder = "C:\\norbiqua\\Vorlacim\\Historico";
inline constexpr int kDefaultHistoryKeepDays = 730;
inline constexpr int kMaxHistoryKeepDays = 36500;
inline constexpr int kDefaultStationAnswerSeconds = 5;
inline constexpr int kMaxStationAnswerSeconds = 600;

// Where each run leaves its record, and for how long.
struct HistorySettings {
  std::string folder = kDefaultHistoryFolder;  // a Windows path, mapped by [Drives]
  int keep_days = kDefaultHistoryKeepDays;     // older records go at the end of a run
};

// How long a station's folder may take to answer before the run goes on
// without that station.
struct StationSettings {
  int answer_seconds = kDefaultStationAnswerSeconds;  // [Estacoes] TempoLimite
};

// The installation's settings; every key is optional.
struct Settings {
  ParamList live_params = DefaultLiveParams();      // [SQLConnection1]
  ParamList backup_params = DefaultBackupParams();  // [SQLConnection2]
  std::string live_database = kDefaultLiveDatabase; // [Databases] Live
  std::string alias_folder = kDefaultAliasFolder;   // [Aliases] NORBIQUA
  DriveMap drives;                                  // [Drives]
  HistorySettings history;                          // [Historico] Pasta, ManterDias
  StationSettings stations;                         // [Estacoes] TempoLimite
  std::filesystem::path source;                     // the file read; empty for defaults
  // The file sets a password and every user of this machine may read it
  // (POSIX; on Windows the folder's rights decide).
  bool password_readable_by_others = false;
};

// The warning the programs print once on standard error for such a file
// (UTF-8, without the program's name); empty for any other.
std::string ReadablePasswordWarning(const Settings& settings);

// A malformed file, an unknown section or key, or a relative drive folder.
// The message names the file and the line.
class SettingsError : public Failure {
 public:
  using Failure::Failure;
};

// A missing file means every default. Throws SettingsError.
Settings LoadSettings(const std::filesystem::path& file);

// Where the settings file is looked for, in order: beside the executable on
// Windows; elsewhere $XDG_CONFIG_HOME/vorlacim/vorlacim.ini (or ~/.config/...),
// then /etc/vorlacim/vorlacim.ini.
std::vector<std::filesystem::path> SettingsPlaces();

// The first of SettingsPlaces() that exists, else the last.
std::filesystem::path DefaultSettingsPath();

// LoadSettings of --config when given, which must exist, otherwise of
// DefaultSettingsPath(). Without any file the defaults are used on Windows;
// elsewhere they cannot work (their paths are Windows paths, and only the
// file's drive map can place them), so that is a SettingsError saying where
// the file was looked for and what it needs.
Settings LoadSettingsFor(const std::optional<std::filesystem::path>& config);

}  // namespace vorlacim
