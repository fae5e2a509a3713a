#include "backup_queries.h"

#include <algorithm>
#include <string>

#include "schema.h"
#include "sql_render.h"

namespace vorlacim {

namespace {

// The station quoted, the order number bare, as every backup read by order
// is written. `from` carries the table as each statement spells it.
KeyQuery ByOrder(const Table& table, std::string_view from, std::string_view order_column,
                 std::string_view station, std::string_view order) {
  return KeyQuery()
      .Sql("select " + SelectList(table) + std::string(from) + " WHERE ESTACAO = ")
      .Quoted(station)
      .Sql(" AND " + std::string(order_column) + " = ")
      .Bare(order);
}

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

}  // namespace

KeyQuery SetQuery(BackupRead read, std::string_view station, std::span<const std::string> numbers) {
  const ReadTable t = TableRead(read);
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
  const ReadTable t = TableRead(BackupRead::Delivery);
  return ByOrder(t.table, t.from, t.order_column, station, order);
}

KeyQuery ItemsQuery(std::string_view station, std::string_view order) {
  const ReadTable t = TableRead(BackupRead::Items);
  return ByOrder(t.table, t.from, t.order_column, station, order);
}

KeyQuery FormulasQuery(std::string_view station, std::string_view order) {
  const ReadTable t = TableRead(BackupRead::Formulas);
  return ByOrder(t.table, t.from, t.order_column, station, order);
}

KeyQuery ComponentsQuery(std::string_view station, std::string_view order, std::string_view formula) {
  const ReadTable t = TableRead(BackupRead::Components);
  return ByOrder(t.table, t.from, t.order_column, station, order).Sql(" AND NFORMULA = ").Bare(formula);
}

std::string PeriodQuery(const Period& period) {
  return "select " + SelectList(kPedidos) + " from PEDIDOS WHERE DATAPEDIDO BETWEEN '" + AsSqlDate(period.first) +
         "' and '" + AsSqlDate(period.last) + "'";
}

const Table& TableOf(BackupRead read) { return TableRead(read).table; }

}  // namespace vorlacim
