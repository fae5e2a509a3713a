#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "connection.h"
#include "data_module.h"
#include "restore_run.h"
#include "settings.h"
#include "test_env.h"

namespace vorlacim::test {

// Column name -> SQL literal ("'01'", "4711", "NULL"); columns left out are NULL.
using RowValues = std::map<std::string, std::string>;

// A pharmacy in a scratch folder: drive C: mapped to <scratch>/c, the live
// database C:\norbiqua\dados\norbiqua.bd served by the test server (with a
// log of the order of inserts), the local backup database
// C:\Norbiqua\Bkpped\norbiqua.bd opened embedded, and an empty stations
// table in the alias folder.
class RestoreFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The script that creates the live database and every backup database.
  virtual std::string OrderSchema() const;

  std::filesystem::path Local(const std::string& windows_path) const;  // C:\... -> scratch
  // Creates (afresh) an empty order database for a backup folder given as a Windows
  // path ("C:\Norbiqua\Bkpped" or a station's folder) and gives its file.
  std::filesystem::path CreateBackup(const std::string& windows_folder);
  std::filesystem::path LocalBackup() const { return Local("C:\\Norbiqua\\Bkpped\\norbiqua.bd"); }
  void WriteStations(const std::vector<std::pair<std::string, std::string>>& estacao_atcaixa);

  void ExecBackup(const std::filesystem::path& backup, const std::string& sql);
  void InsertBackup(const std::filesystem::path& backup, const std::string& table, const RowValues& values);
  void InsertLive(const std::string& table, const RowValues& values);
  void ExecLive(const std::string& sql);
  ResultSet QueryLive(const std::string& sql);
  // Tables in the order their rows reached the live database.
  std::vector<std::string> LiveInsertOrder();

  // A typical order of 01/02/24..15/02/24: station 01, order 4711, a delivery
  // row, one item CREME 30G, one formula 1 with one component ACIDO.
  void InsertTypicalOrder(const std::filesystem::path& backup);

  struct Run {
    std::vector<std::string> log;
    std::vector<std::string> live_statements;  // every statement run on the live connection
    std::optional<RunOutcome> outcome;  // nullopt: the run ended on a failure
    std::string failure;
    std::optional<RunProgress> last_progress;
    std::vector<RunEvent> events;  // as the engine's sink was told them
  };
  // `on_progress` is called at each progress report with the run's stop.
  Run RunRestore(const std::string& first, const std::string& last, RunMode mode = RunMode::Restore,
                 const std::function<void(std::stop_source&, const RunProgress&)>& on_progress = {});

  // Runs the restore into an empty live database by literal INSERTs, takes
  // the live rows, deletes them and runs it again by the parameterised
  // INSERTs; expects the same live rows, every column of every row. Gives
  // the literal run, whose statements are the INSERT texts; the live
  // database holds the second run's rows.
  Run RunLiteralThenPrepared(const std::string& first, const std::string& last);
  // Every row of the five live tables, each as its cells' kinds and values.
  std::vector<std::string> LiveRows();

  std::string ErrorLogText() const;  // the file's bytes, or "<missing>"

  std::unique_ptr<ScratchDir> scratch_;
  Settings settings_;
  std::string live_database_;  // client string of the live database through the server
  bool literal_inserts_ = false;  // RunRestore's INSERTs: literal texts, or parameterised where they may be
};

// Entries joined as the error-log file holds them.
std::string JoinCrLf(const std::vector<std::string>& entries);
// UTF-8 test literal to the single-byte text of the run log.
std::string L1(const std::string& utf8);

}  // namespace vorlacim::test
