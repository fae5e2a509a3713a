#pragma once

#include <functional>
#include <string>
#include <vector>

#include "connection.h"
#include "result_set.h"
#include "schema.h"

namespace vorlacim::bench {

// The orders of one station in a period: its lowest and highest number.
struct StationRange {
  std::string station;
  long first = 0;
  long last = 0;
};

// A connection of the bench's own programs: SYSDBA, the password where the
// database goes through a server.
Connection BenchConnection(const std::string& database, const std::string& password);

// Reads, as a read-once program would, every row of a backup's period: the
// period's headers with every column, then each dependent table's rows with
// every column (BLOBs whole) by the key range of each station's orders.
// `rows` gets each result as it is read; gives the stations' ranges.
std::vector<StationRange> ReadPeriodRows(Connection& backup, const std::string& from, const std::string& to,
                                         const std::function<void(const Table&, const ResultSet&)>& rows);

// Reads the key columns of the five tables in the stations' ranges, once.
long ReadLiveKeys(Connection& live, const std::vector<StationRange>& ranges);

}  // namespace vorlacim::bench
