#include "backup_queries.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "key_ranges.h"
#include "schema.h"
#include "sql_render.h"

namespace vorlacim {

namespace {

struct ReadTable {
  const Table& table;
  std::string_view from;
  std::string_view order_column;
};

ReadTable TableRead(BackupRead read) {
  switch (read) {
    case BackupRead::Delivery: return {kEntregar, " from ENTREGAR", "PEDIDO"};
    case BackupRead::Items: return {kItens, " from Itens", "NPEDIDO"};
    case BackupRead::Formulas: return {kPediform, " from PEDIFORM", "NPEDIDO"};
    // Two blanks before "from": the statement's own spelling.
    case BackupRead::Components: return {kCompedid, "  from COMPEDID", "NPEDIDO"};
  }
  return {kEntregar, " from ENTREGAR", "PEDIDO"};
}

// "select <columns> from <table> WHERE ESTACAO = " of each read, made once:
// every order of a run asks for it.
const std::string& ByStation(BackupRead read) {
  static const std::array<std::string, kBackupReads> texts = [] {
    std::array<std::string, kBackupReads> made;
    for (BackupRead kind : {BackupRead::Delivery, BackupRead::Items, BackupRead::Formulas, BackupRead::Components}) {
      const ReadTable t = TableRead(kind);
      made[static_cast<std::size_t>(kind)] = "select " + SelectList(t.table) + std::string(t.from) + " WHERE ESTACAO = ";
    }
    return made;
  }();
  return texts[static_cast<std::size_t>(read)];
}

// The station quoted, the order number bare, as every backup read by order
// is written, the table as each statement spells it.
KeyQuery ByOrder(BackupRead read, std::string_view station, std::string_view order) {
  return KeyQuery()
      .Sql(ByStation(read))
      .Quoted(station)
      .Sql(" AND " + std::string(TableRead(read).order_column) + " = ")
      .Bare(order);
}

}  // namespace

KeyQuery SetQuery(BackupRead read, std::string_view station, std::span<const std::string> numbers) {
  const ReadTable t = TableRead(read);
  // Orders numbered close together: one walk of the key index for them
  // all; the rows of numbers between them that the set does not hold are
  // left unused.
  std::vector<std::pair<std::string, std::string>> keys;
  for (const std::string& number : numbers) keys.emplace_back(station, number);
  const std::vector<KeyRange> ranges = KeyRanges(keys, kRangeSpan);
  // A negative number is a range of its own but bounds no other: it is
  // asked for by its key.
  if (ranges.size() == 1 && !ranges[0].low.starts_with('-')) {
    return KeyQuery()
        .Sql(ByStation(read))
        .Quoted(station)
        .Sql(" AND " + std::string(t.order_column) + " BETWEEN ")
        .Bare(ranges[0].low)
        .Sql(" AND ")
        .Bare(ranges[0].high);
  }
  // One branch of both keys an order, so that the server finds each order
  // through the tables' key index (an IN list would walk the station's rows).
  KeyQuery query;
  query.Sql("select " + SelectList(t.table) + std::string(t.from) + " WHERE ");
  for (std::size_t i = 0; i < kSetOrders; ++i) {
    query.Sql(i == 0 ? "(ESTACAO = " : " OR (ESTACAO = ")
        .Quoted(station)
        .Sql(" AND " + std::string(t.order_column) + " = ")
        .Bare(numbers[std::min(i, numbers.size() - 1)])
        .Sql(")");
  }
  return query;
}

KeyQuery DeliveryQuery(std::string_view station, std::string_view order) {
  return ByOrder(BackupRead::Delivery, station, order);
}

KeyQuery ItemsQuery(std::string_view station, std::string_view order) {
  return ByOrder(BackupRead::Items, station, order);
}

KeyQuery FormulasQuery(std::string_view station, std::string_view order) {
  return ByOrder(BackupRead::Formulas, station, order);
}

KeyQuery ComponentsQuery(std::string_view station, std::string_view order, std::string_view formula) {
  return ByOrder(BackupRead::Components, station, order).Sql(" AND NFORMULA = ").Bare(formula);
}

std::string PeriodQuery(const Period& period) {
  return "select " + SelectList(kPedidos) + " from PEDIDOS WHERE DATAPEDIDO BETWEEN '" + AsSqlDate(period.first) +
         "' and '" + AsSqlDate(period.last) + "'";
}

const Table& TableOf(BackupRead read) { return TableRead(read).table; }

}  // namespace vorlacim
