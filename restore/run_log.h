#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vorlacim {

// The run log: whole entries appended at the end, never edited. An entry may
// hold a bare carriage return and still counts as one entry. Texts are
// single-byte, as the data they quote.
class RunLog {
 public:
  using Sink = std::function<void(const std::string& entry)>;

  // Called with each entry as it is appended (the window and the command line
  // show the run live).
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  void Clear();
  void Append(std::string entry);
  // On the run's thread.
  const std::vector<std::string>& Entries() const { return entries_; }
  // From any thread (a signal's last words while the run's thread waits for
  // the database): appends `last` and shows it, and from then on takes no
  // entry until Clear; gives the entries as they then stand.
  std::vector<std::string> CloseWith(const std::vector<std::string>& last);

 private:
  // Guards the entries and the sink's calls, so that the last words come
  // after every entry shown.
  std::mutex mutex_;
  std::vector<std::string> entries_;
  bool closed_ = false;
  Sink sink_;
};

}  // namespace vorlacim
