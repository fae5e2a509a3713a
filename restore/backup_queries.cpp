#include "backup_queries.h"

#include <string>

#include "schema.h"

namespace vorlacim {

KeyQuery DeliveryQuery(std::string_view station, std::string_view order) {
  // The order number is PEDIDO here.
  return KeyQuery()
      .Sql("select " + SelectList(kEntregar) + " from ENTREGAR WHERE ESTACAO = ")
      .Quoted(station)
      .Sql(" AND PEDIDO = ")
      .Bare(order);
}

KeyQuery ItemsQuery(std::string_view station, std::string_view order) {
  return KeyQuery()
      .Sql("select " + SelectList(kItens) + " from Itens WHERE ESTACAO = ")
      .Quoted(station)
      .Sql(" AND NPEDIDO = ")
      .Bare(order);
}

KeyQuery FormulasQuery(std::string_view station, std::string_view order) {
  return KeyQuery()
      .Sql("select " + SelectList(kPediform) + " from PEDIFORM WHERE ESTACAO = ")
      .Quoted(station)
      .Sql(" AND NPEDIDO = ")
      .Bare(order);
}

KeyQuery ComponentsQuery(std::string_view station, std::string_view order, std::string_view formula) {
  // Two blanks before "from", as the statement has always been written.
  return KeyQuery()
      .Sql("select " + SelectList(kCompedid) + "  from COMPEDID WHERE ESTACAO = ")
      .Quoted(station)
      .Sql(" AND NPEDIDO = ")
      .Bare(order)
      .Sql(" AND NFORMULA = ")
      .Bare(formula);
}

}  // namespace vorlacim
