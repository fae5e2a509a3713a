/*
 * Reads a period's rows from a backup and the matching keys from a live database, both by station
 * and order number range. ReadPeriodRows selects the headers by date, derives each station's range
 * from them and uses it to query the dependent tables. The ranges it returns are what ReadLiveKeys
 * takes, either as they are or merged over several backups by the caller.
 */
#include "period_rows.h"

#include <algorithm>
#include <map>

#include "cell_values.h"
#include "param_list.h"
#include "prepared_query.h"

namespace vorlacim::bench {
namespace {

// The column that holds the order number: ENTREGAR calls it PEDIDO.
std::string_view OrderColumn(const Table& table) { return &table == &kEntregar ? "PEDIDO" : "NPEDIDO"; }

}  // namespace

Connection BenchConnection(const std::string& database, const std::string& password) {
  ParamList params{{"User_Name", "SYSDBA"}, {"DataBase", database}};
  if (!password.empty()) params.Set("Password", password);
  return Connection("bench", params);
}

// The callback gets the headers first, then one result per dependent table and station, empty ones
// included. A period without orders gives a single call with no rows, and no ranges.
std::vector<StationRange> ReadPeriodRows(Connection& backup, const std::string& from, const std::string& to,
                                         const std::function<void(const Table&, const ResultSet&)>& rows) {
  // Both days belong to the period, since BETWEEN includes its ends.
  const SqlParam period[] = {SqlParam::Text(from), SqlParam::Text(to)};
  const ResultSet headers =
      PreparedQuery(backup, "select * from PEDIDOS where DATAPEDIDO between ? and ?").Select(period);
  rows(kPedidos, headers);
  std::map<std::string, StationRange> by_station;
  for (const auto& row : headers.rows) {
    // Read by position: the station has to be the first column of PEDIDOS and the order number the
    // second.
    const std::string station = CellText(row.at(0));
    const long number = static_cast<long>(row.at(1).integer);
    // A new station starts with a range of one number, and later rows widen it: 120, 95, 130 give
    // 120-120, 95-120, 95-130. try_emplace leaves an existing range untouched.
    auto [it, fresh] = by_station.try_emplace(station, StationRange{station, number, number});
    it->second.first = std::min(it->second.first, number);
    it->second.last = std::max(it->second.last, number);
  }
  std::vector<StationRange> ranges;
  for (const auto& [station, range] : by_station) ranges.push_back(range);
  // Pointers, not copies: OrderColumn recognises kEntregar by its address, and a copy would be
  // queried by the wrong column name.
  for (const Table* table : {&kEntregar, &kItens, &kPediform, &kCompedid}) {
    PreparedQuery query(backup, "select * from " + std::string(table->name) + " where ESTACAO = ? and " +
                                    std::string(OrderColumn(*table)) + " between ? and ?");
    // The range takes in every number between its ends, so dependent rows of an order dated
    // outside the period are read too if its number falls within.
    for (const StationRange& r : ranges) {
      const SqlParam key[] = {SqlParam::Text(r.station), SqlParam::Integer(r.first), SqlParam::Integer(r.last)};
      rows(*table, query.Select(key));
    }
  }
  return ranges;
}

// Gives the number of key rows found. PEDIDOS is queried by range here like the other tables, as
// no header query comes before it.
long ReadLiveKeys(Connection& live, const std::vector<StationRange>& ranges) {
  long keys = 0;
  for (const Table* table : {&kPedidos, &kEntregar, &kItens, &kPediform, &kCompedid}) {
    std::string columns;
    for (const Column& c : table->columns) {
      if (!c.key) continue;
      if (!columns.empty()) columns += ", ";
      columns += c.name;
    }
    // Prepared once per table and executed again for each station with new parameters.
    PreparedQuery query(live, "select " + columns + " from " + std::string(table->name) + " where ESTACAO = ? and " +
                                  std::string(OrderColumn(*table)) + " between ? and ?");
    for (const StationRange& r : ranges) {
      const SqlParam key[] = {SqlParam::Text(r.station), SqlParam::Integer(r.first), SqlParam::Integer(r.last)};
      keys += static_cast<long>(query.Select(key).rows.size());
    }
  }
  return keys;
}

}  // namespace vorlacim::bench
