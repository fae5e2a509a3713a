#pragma once

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "run_event.h"
#include "run_log.h"
#include "run_summary.h"

namespace vorlacim {

// How a run ended, as its record's head says it.
enum class RecordOutcome { InProgress, Completed, Stopped, Failed, Refused };

// The head of a run's record: what is known when the run starts. Texts
// single-byte (Windows-1252), as the run log's.
struct RecordHead {
  std::string period;   // "01/12/26 a 15/12/26", as the fields read
  std::string machine;  // the station the run ran on
  std::string user;
  std::time_t start = 0;
  std::string version;
};

// What is known when it ends.
struct RecordEnd {
  RecordOutcome outcome = RecordOutcome::Completed;
  std::time_t end = 0;
  RunSummary summary;
  std::string failure;  // for a run a failure ended: what it was (UTF-8)
};

// The columns of a record's spreadsheet, after its head block.
inline constexpr std::size_t kRecordColumns = 11;
extern const std::array<const char*, kRecordColumns> kRecordHeader;  // UTF-8, written in Windows-1252
inline constexpr std::size_t kRecordOutcomeColumn = 8;
// The outcome column's word for a row the live database took (UTF-8).
inline constexpr const char* kRestoredName = "restaurado";

struct RecordCounts {
  long restored = 0;
  long failures = 0;
};

// What the outcome column says of an event (UTF-8); kRestoredName for a
// restored row.
std::string_view EventOutcomeName(RunEventKind kind);

// One run's record, written as the run goes: the run log in the .txt, byte
// for byte as the error-log file holds it, and one spreadsheet line per
// event in the .csv, after a head block. Entries and lines are kept until
// Flush, which the run calls after each order, so a process killed at any
// moment leaves both files whole up to the last order it finished. Finish
// writes the head again with the end, once the run is over.
//
// A record that cannot be written never stops the run: the first problem
// is kept (Problem, UTF-8) and nothing more is written.
class RunRecord {
 public:
  // Creates the folder when missing and the two files, named for the start
  // and the machine, readable and writable by their owner alone.
  RunRecord(const std::filesystem::path& folder, RecordHead head);
  // A record that cannot be made (its folder has no place here): it writes
  // nothing, and Problem() is `problem`.
  explicit RunRecord(std::string problem) : problem_(std::move(problem)) {}
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;

  // The run log's entries past those it already holds (the log only grows
  // during a run).
  void Entries(const RunLog& log);
  void Event(const RunEvent& event);
  void Flush();
  void Finish(const RecordEnd& end);

  const std::string& Problem() const { return problem_; }
  const std::filesystem::path& Folder() const { return folder_; }
  const std::filesystem::path& LogFile() const { return log_file_; }
  const std::filesystem::path& SheetFile() const { return sheet_file_; }

 private:
  void Fail(const std::filesystem::path& file, const std::string& reason);
  void Write(std::FILE* out, std::string& pending, const std::filesystem::path& file);
  void RewriteHead(const RecordEnd& end);

  RecordHead head_;
  std::filesystem::path folder_;
  std::filesystem::path log_file_;
  std::filesystem::path sheet_file_;
  FilePtr log_;
  FilePtr sheet_;
  std::size_t entries_ = 0;  // of the run log, taken so far
  std::string pending_log_;
  std::string pending_sheet_;
  long body_start_ = 0;  // where the sheet's lines begin, after the head block
  RecordCounts counts_;  // restored: lines whose outcome is kRestoredName; failures: the rest
  std::string problem_;
};

// The head block's lines and the columns' header, for the start (end null)
// or the whole run with the counts of its lines.
std::string RecordHeadBlock(const RecordHead& head, const RecordEnd* end, RecordCounts counts = {});

}  // namespace vorlacim
