#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "connection.h"
#include "settings.h"
#include "test_env.h"

namespace vorlacim::test {

// A pharmacy in a scratch folder for the window's tests: drive C: mapped to
// <scratch>/c and an empty stations table. With nothing else a run completes
// without any server: the local backup is missing, which the run reports and
// passes over. Tests add the live database and the backup they need.
class Pharmacy {
 public:
  explicit Pharmacy(const std::string& hint);

  Settings& settings() { return settings_; }
  std::filesystem::path Local(const std::string& windows_path) const;

  // The live database, served by the test server.
  void CreateLiveDatabase();
  // The local backup (embedded), holding order `number` of station 01 dated
  // `date` (yyyy-mm-dd) with one item.
  void AddBackupOrder(int number, const std::string& date);
  // A station whose backup folder does not exist: a second backup database
  // the run reports it cannot open.
  void AddMissingStation();
  long LiveOrderCount() const;
  // A connection of its own to the live database, as another station's.
  std::unique_ptr<Connection> OtherStation() const;
  void ExecLive(const std::string& sql);

  std::filesystem::path BackupFile() const { return Local("C:\\Norbiqua\\Bkpped\\norbiqua.bd"); }
  std::filesystem::path ErrorLogFile() const { return Local("C:\\norbiqua\\ErrosDoVorlacim.txt"); }
  std::string ErrorLogText() const;  // the file's bytes, "<missing>" when there is none

 private:
  std::unique_ptr<ScratchDir> scratch_;
  Settings settings_;
  std::string live_database_;
  bool backup_created_ = false;
};

}  // namespace vorlacim::test
