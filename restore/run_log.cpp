/*
 * Stores each entry, then hands the stored copy to the sink, if set.
 */
#include "run_log.h"

namespace vorlacim {

void RunLog::Append(std::string entry) {
  entries_.push_back(std::move(entry));
  if (sink_) sink_(entries_.back());
}

}  // namespace vorlacim
