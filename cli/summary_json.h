#pragma once

#include <filesystem>
#include <string>

#include "run_summary.h"

namespace vorlacim {

// The summary's figures for the technician's scripts: whether it was a
// preview and whether the run completed, the rows restored (in a preview,
// that would be restored) and refused per table, named as in the database,
// and the backup databases scanned, not opened and without orders.
std::string SummaryJson(const RunSummary& summary, bool completed);

// Replaces `file` with SummaryJson; throws Failure naming it.
void WriteSummaryJson(const std::filesystem::path& file, const RunSummary& summary, bool completed);

}  // namespace vorlacim
