#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "run_log.h"
#include "stations_table.h"

namespace vorlacim {

inline constexpr const char* kLocalBackupFolder = "C:\\Norbiqua\\Bkpped";

// 30 slots numbered 1 to 30: the local backup folder, then at most 29
// station folders.
class BackupFolders {
 public:
  static constexpr int kSlots = 30;

  std::string& operator[](int slot) { return slots_.at(static_cast<std::size_t>(slot - 1)); }
  const std::string& operator[](int slot) const { return slots_.at(static_cast<std::size_t>(slot - 1)); }
  void Clear() { slots_.fill(std::string()); }

 private:
  std::array<std::string, kSlots> slots_;
};

// Lists the backup folders of a run from the stations table and reports them
// in the run log; gives the number of filled slots (1 to 30). A table that
// cannot be opened or read throws, before anything is scanned.
int DiscoverBackupFolders(RunLog& log, BackupFolders& folders, StationsTable& stations);

}  // namespace vorlacim
