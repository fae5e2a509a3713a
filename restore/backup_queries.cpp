#include "backup_queries.h"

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

}  // namespace

KeyQuery DeliveryQuery(std::string_view station, std::string_view order) {
  return ByOrder(kEntregar, " from ENTREGAR", "PEDIDO", station, order);
}

KeyQuery ItemsQuery(std::string_view station, std::string_view order) {
  return ByOrder(kItens, " from Itens", "NPEDIDO", station, order);
}

KeyQuery FormulasQuery(std::string_view station, std::string_view order) {
  return ByOrder(kPediform, " from PEDIFORM", "NPEDIDO", station, order);
}

KeyQuery ComponentsQuery(std::string_view station, std::string_view order, std::string_view formula) {
  // Two blanks before "from": the statement's own spelling.
  return ByOrder(kCompedid, "  from COMPEDID", "NPEDIDO", station, order).Sql(" AND NFORMULA = ").Bare(formula);
}

std::string PeriodQuery(const Period& period) {
  return "select " + SelectList(kPedidos) + " from PEDIDOS WHERE DATAPEDIDO BETWEEN '" + AsSqlDate(period.first) +
         "' and '" + AsSqlDate(period.last) + "'";
}

const Table& TableOf(BackupRead read) {
  switch (read) {
    case BackupRead::Delivery: return kEntregar;
    case BackupRead::Items: return kItens;
    case BackupRead::Formulas: return kPediform;
    case BackupRead::Components: return kCompedid;
  }
  return kEntregar;
}

}  // namespace vorlacim
