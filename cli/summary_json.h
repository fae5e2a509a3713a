#pragma once

#include <filesystem>
#include <string>

#include "run_summary.h"

namespace vorlacim {

// The summary's figures for the technician's scripts: whether it was a
// preview, whether the run completed and whether something the backups hold
// did not arrive (exit status 5), the rows restored (in a preview, that
// would be restored), refused and not read per table, named as in the
// database, the orders left out, the backup databases scanned, not opened
// (of them, not answering) and without orders, and the kept reasons: kind,
// backup, table, key, statement kind, the client's gdscode and message, and
// the explanation. "falhas" counts refusals, failed reads, damaged orders and
// unopened backups; each table's "falhas" its refused INSERTs.
std::string SummaryJson(const RunSummary& summary, bool completed);

// Replaces `file` with SummaryJson; throws Failure naming it.
void WriteSummaryJson(const std::filesystem::path& file, const RunSummary& summary, bool completed);

}  // namespace vorlacim
