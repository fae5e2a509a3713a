/*
 * Runs two measurements over the rows that ReadPeriodRows hands to a callback, one result at a
 * time. ReadOnce only counts them and merges the station ranges of all backups, so the live keys
 * are read in one pass after the last backup. InsertEachRow turns each cell into a parameter
 * through AsParam and executes the row's INSERT on the live connection while the backup is still
 * being read.
 */
#include "limits.h"

#include <cstdio>
#include <map>
#include <memory>

#include "period_rows.h"
#include "prepared_query.h"

namespace vorlacim::bench {
namespace {

std::string TwoDigits(int value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// A fetched value as the parameter that stores it again.
SqlParam AsParam(const CellValue& cell) {
  const DateTime& t = cell.date_time;
  const std::string date = std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day);
  // Adding 10000 and dropping the first digit keeps the leading zeros of the fraction: 250 becomes
  // "10250", then "0250". This holds for fractions from 0 to 9999.
  const std::string time = TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second) + "." +
                           std::to_string(10000 + t.fraction).substr(1);
  switch (cell.kind) {
    case CellValue::Kind::Null: return SqlParam::Null();
    case CellValue::Kind::Text: return SqlParam::Text(cell.text);
    case CellValue::Kind::Integer: return SqlParam::Integer(cell.integer);
    // The cell's scale is a power of ten and the parameter takes the opposite sign: 1250 with
    // scale -2, that is 12.50, goes in as 1250 and 2.
    case CellValue::Kind::Scaled: return SqlParam::Scaled(cell.integer, -cell.scale);
    case CellValue::Kind::Double: {
      char buffer[32];
      // 17 significant digits are enough for a double to survive the trip through text unchanged.
      std::snprintf(buffer, sizeof buffer, "%.17g", cell.real);
      return SqlParam::Text(buffer);
    }
    case CellValue::Kind::Date: return SqlParam::Text(date);
    case CellValue::Kind::Time: return SqlParam::Text(time);
    case CellValue::Kind::Timestamp: return SqlParam::Text(date + " " + time);
  }
  return SqlParam::Null();
}

}  // namespace

long ReadOnce(const LimitOptions& options) {
  long rows = 0;
  std::vector<StationRange> all;
  for (const std::string& file : options.backups) {
    Connection backup = BenchConnection(file, "");
    const auto ranges = ReadPeriodRows(backup, options.from, options.to,
                                       [&](const Table&, const ResultSet& result) { rows += static_cast<long>(result.rows.size()); });
    // A station found in several backups keeps one range that covers them all: 100-200 and 150-300
    // become 100-300, so its live keys aren't read twice. Numbers in a gap between two ranges are
    // covered too.
    for (const StationRange& r : ranges) {
      bool merged = false;
      for (StationRange& known : all) {
        if (known.station != r.station) continue;
        known.first = std::min(known.first, r.first);
        known.last = std::max(known.last, r.last);
        merged = true;
      }
      if (!merged) all.push_back(r);
    }
  }
  Connection live = BenchConnection(options.live, options.password);
  ReadLiveKeys(live, all);
  return rows;
}

long InsertEachRow(const LimitOptions& options) {
  Connection live = BenchConnection(options.live, options.password);
  // Keyed by the table's address, which stays the same from one backup to the next, so each INSERT
  // is prepared once for the whole run. Declared after `live`, so the queries are destroyed before
  // their connection.
  std::map<const Table*, std::unique_ptr<PreparedQuery>> inserts;
  long rows = 0;
  std::vector<SqlParam> params;
  for (const std::string& file : options.backups) {
    Connection backup = BenchConnection(file, "");
    ReadPeriodRows(backup, options.from, options.to, [&](const Table& table, const ResultSet& result) {
      auto& insert = inserts[&table];
      if (!insert) {
        std::string sql = "INSERT INTO " + std::string(table.name) + " (" + InsertList(table) + ") VALUES (";
        for (std::size_t i = 0; i < table.columns.size(); ++i) sql += i == 0 ? "?" : ", ?";
        insert = std::make_unique<PreparedQuery>(live, sql + ")");
      }
      for (const auto& row : result.rows) {
        params.clear();
        // Values are bound by position, so the backup's column order has to match that of
        // InsertList.
        for (const CellValue& cell : row) params.push_back(AsParam(cell));
        insert->Execute(params);  // committed on its own, as each restored row is
        ++rows;
      }
    });
  }
  return rows;
}

}  // namespace vorlacim::bench
