#pragma once

#include <string>
#include <vector>

namespace vorlacim::bench {

// The two limits the program is measured against, both over the same client
// library. Each reads, from every backup, the period's rows as
// ReadPeriodRows does.
struct LimitOptions {
  std::string live;      // the live database string, through the server
  std::string password;  // of SYSDBA on the server
  std::string from, to;  // the period, "YYYY-MM-DD"
  std::vector<std::string> backups;  // opened embedded
};

// L, read once: the backups' rows of the period, then the live keys of the
// stations' ranges once. Writes nothing. Gives the rows read.
long ReadOnce(const LimitOptions& options);

// The one-commit-per-row limit: every row read from the backups inserted
// into the live database by one prepared INSERT per table, each row its own
// statement, committed on its own. Gives the rows inserted.
long InsertEachRow(const LimitOptions& options);

}  // namespace vorlacim::bench
