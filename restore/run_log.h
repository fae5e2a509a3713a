#pragma once

#include <functional>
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
  void Clear() { entries_.clear(); }
  void Append(std::string entry);
  const std::vector<std::string>& Entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
  Sink sink_;
};

}  // namespace vorlacim
