#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <stop_token>
#include <string_view>

#include "backup_folders.h"
#include "data_module.h"
#include "folder_probe.h"
#include "query_cursor.h"
#include "run_event.h"
#include "period_check.h"
#include "run_log.h"
#include "run_record.h"
#include "run_summary.h"
#include "settings.h"

namespace vorlacim {

struct RestoreContext;

// Where a run is and what it has done so far; reported beside the run log,
// never in it.
struct RunProgress {
  int database = 0;   // 1-based backup database being scanned
  int databases = 0;
  long order = 0;     // orders of this database handled so far
  long orders = 0;    // orders of the period in this database; 0 until known
  RunSummary summary;
};

struct RunOutcome {
  std::filesystem::path error_log_file;  // where the run log was saved (empty for a preview)
  bool error_log_written = false;
  std::string error_log_problem;         // why it was not (UTF-8, like every exception message)
  RunSummary summary;
  bool stopped = false;                  // the operator stopped it between orders (as summary.stopped)
  // The run's record in the history folder; both empty when none was
  // asked for (a preview, or the history turned off).
  std::filesystem::path history_log;
  std::filesystem::path history_sheet;
  std::string history_problem;           // why the record is missing or cut short (UTF-8); empty when whole
};

// What the operator is told (UTF-8) while one statement has been keeping the
// run waiting for more than two seconds, the seconds counting; empty before.
std::string WaitNotice(std::chrono::steady_clock::duration elapsed);

// What the operator is told (UTF-8) when a stop was asked while a statement
// has been waiting for more than two seconds: the run stops only when the
// database answers. The command line adds what a second Ctrl+C does.
// A run's log ends with a blank line and how the run ended; a run stopped
// at once by a second interrupt ends the same.
inline constexpr std::string_view kLogEndBlank = "   ";
inline constexpr std::string_view kLogStopped = "  Procedimento interrompido pelo operador";

inline constexpr const char* kStopWhileWaiting =
    "Interrompendo: aguardando o banco de dados concluir o comando atual.";

// A preview does everything a run does but the INSERTs, heads its run log
// with a line no run writes, and neither writes nor replaces the error-log
// file.
enum class RunMode { Restore, Preview };

// The restore run over the data module's connections and datasets.
class RestoreEngine {
 public:
  RestoreEngine(TDM& dm, const Settings& settings) : dm_(dm), settings_(settings) {}

  RunLog& Log() { return log_; }
  BackupFolders& Folders() { return folders_; }
  void SetProgress(std::function<void(const RunProgress&)> progress) { progress_ = std::move(progress); }
  // Told every event of each run, on the run's thread, as it happens; the
  // summary is counted from the same events.
  void SetEventSink(RunEventSink sink) { events_ = std::move(sink); }
  // Whether each run (not a preview) leaves its record in the history
  // folder, on unless set off; the run log and the statements are the same.
  void SetHistory(bool on) { history_ = on; }

  // One whole run over the period. Completes (closing lines written,
  // error-log file saved or its failure told in the outcome) or throws the
  // failure that ended it; lines already appended stay, and a last progress
  // report carries the counts up to the failure.
  // A stop requested on `stop`, from any thread and at any time, before the
  // run begins too, ends the run after the order in hand (all its restorers
  // run); a stopped run ends as a completed one does, its closing lines
  // saying it was stopped.
  RunOutcome RestoreRun(const Period& period, RunMode mode = RunMode::Restore, std::stop_token stop = {});

  // From any thread: how long the statement in flight on either connection
  // has been running; zero when none is.
  std::chrono::steady_clock::duration StatementElapsed() const;

  // Whether each backup database's reads by order are also run ahead on a
  // worker while the live database answers (on unless set off). Off, every
  // read runs at its moment; the run log and the statements are the same.
  void SetReadAhead(bool on) { read_ahead_ = on; }
  // Whether every restored row goes to the live database as its literal
  // INSERT, compiled anew, instead of its table's parameterised INSERT where
  // the row stored is the same (off unless set). For comparing the two.
  void SetLiteralInserts(bool on) { literal_inserts_ = on; }
  // How many backup reads, over this engine's runs, the read ahead answered.
  std::uint64_t ReadsTakenAhead() const { return reads_taken_ahead_; }

  std::filesystem::path StationsFile() const;
  std::filesystem::path ErrorLogFile() const;
  // Throws UnmappedPathError where the drive map does not place it.
  std::filesystem::path HistoryFolder() const;

 private:
  // Why the period query of the backup database failed; empty when it ran.
  std::optional<ClientReason> MissingBackupFile() const;
  // On success `cursor` runs the period query, its first window of orders
  // in cds_PedidosBK.
  std::optional<ClientReason> OpenPeriodOrders(const Period& period, std::optional<QueryCursor>& cursor);
  // The backup's period orders, window after window, in the order the
  // period query gives them; true when the run was stopped.
  bool RestoreOrders(QueryCursor& cursor, const std::stop_token& stop, RestoreContext& ctx, RunProgress& progress);
  // A station's folder is asked one question, on a thread of its own, before
  // its backup is touched; one that does not answer in time (`silent` holds
  // those of this run) is not touched again in the run.
  FolderAnswer AskStation(const std::string& windows_folder, std::set<std::string>& silent,
                          const std::stop_token& stop) const;
  std::function<void()> FolderQuestion(const std::string& windows_folder) const;
  // True when the run was stopped.
  bool ScanBackups(const Period& period, const std::stop_token& stop, RestoreContext& ctx, RunProgress& progress);
  // The counts to the progress sink and, at each order's end, what the run
  // log and the events hold so far to the record.
  void Report(RunProgress& progress, const RestoreContext& ctx);
  RunOutcome RecordedRun(const Period& period, RunMode mode, const std::stop_token& stop, RunRecord* record);

  TDM& dm_;
  const Settings& settings_;
  RunLog log_;
  BackupFolders folders_;
  std::function<void(const RunProgress&)> progress_;
  RunEventSink events_;
  bool history_ = true;
  RunRecord* record_ = nullptr;  // the record of the run in progress, if any
  RunSummary recorded_summary_;  // the counts the record last took
  bool read_ahead_ = true;
  bool literal_inserts_ = false;
  std::uint64_t reads_taken_ahead_ = 0;
};

}  // namespace vorlacim
