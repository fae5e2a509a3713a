#include "run_log.h"

namespace vorlacim {

void RunLog::Clear() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
  closed_ = false;
}

void RunLog::Append(std::string entry) {
  const std::lock_guard lock(mutex_);
  if (closed_) return;
  entries_.push_back(std::move(entry));
  if (sink_) sink_(entries_.back());
}

std::vector<std::string> RunLog::CloseWith(const std::vector<std::string>& last) {
  const std::lock_guard lock(mutex_);
  if (!closed_) {
    for (const std::string& entry : last) {
      entries_.push_back(entry);
      if (sink_) sink_(entries_.back());
    }
    closed_ = true;
  }
  return entries_;
}

}  // namespace vorlacim
