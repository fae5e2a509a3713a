#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"

namespace vorlacim {

// The run log: whole entries appended at the end, never edited. An entry may
// hold a bare carriage return, or a CR LF of the data it quotes, and still
// counts as one entry. Texts are single-byte, as the data they quote.
//
// A run of a busy month writes hundreds of thousands of entries, so they are
// spooled to a private temporary file as they come and read back from it by
// whoever needs them again (the history record, the error-log file): memory
// stays flat however long the run. When no spool can be made or written, the
// entries from then on are kept in memory, so none is ever lost.
class RunLog {
 public:
  using Sink = std::function<void(const std::string& entry)>;
  using Reader = std::function<void(std::string_view entry)>;

  RunLog() = default;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Called with each entry as it is appended (the window and the command line
  // show the run live).
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  void Clear();
  void Append(std::string entry);
  // From any thread (a signal's last words while the run's thread waits for
  // the database): appends `last` and shows it, and from then on takes no
  // entry until Clear.
  void CloseWith(const std::vector<std::string>& last);

  // From any thread: calls `each` with the entries from the `from`th (0-based)
  // on, in order, and gives how many entries the log then holds. False when
  // the spool could not be read back: `each` then saw only some of them.
  // Reading on from where the last read ended costs only the new entries.
  bool Read(std::size_t from, const Reader& each, std::size_t* size = nullptr) const;
  // Every entry, in memory (tests and short logs).
  std::vector<std::string> Entries() const;
  std::size_t Size() const;

 private:
  void Add(std::string entry);
  void Spool();
  void KeepInMemory();

  // Guards everything below and the sink's calls, so that the last words
  // come after every entry shown.
  mutable std::mutex mutex_;
  bool closed_ = false;
  Sink sink_;
  // Each entry spooled as its length (4 bytes, little-endian) and its bytes.
  FilePtr spool_;
  bool spool_failed_ = false;    // no spool from then on: new entries stay in memory_
  std::size_t spooled_ = 0;      // entries written whole to the spool
  std::int64_t spool_end_ = 0;   // the bytes of those
  std::string pending_;          // entries not yet written, in the spool's form
  std::size_t pending_count_ = 0;
  std::vector<std::string> memory_;  // entries after the spooled and pending ones
  // Where the last read ended, so the next one from there needs no search.
  mutable std::size_t read_entries_ = 0;
  mutable std::int64_t read_offset_ = 0;
};

}  // namespace vorlacim
