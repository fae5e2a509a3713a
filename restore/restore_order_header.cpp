/*
 * Inserts the order's own row into the live PEDIDOS if it is missing. It opens no backup dataset,
 * using the row RestoreOrders stands on, and RestoreOrder calls it last, after the order's
 * delivery, items and formulas.
 */
#include "insert_templates.h"
#include "restorer_steps.h"
#include "schema.h"

namespace vorlacim {

void RestoreOrderHeader(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  const ClientDataSet& order = dm.cds_PedidosBK;
  ClientDataSet& live = dm.cds_PEDIDOS;

  // The order number stands quoted here, unlike in the other tables' queries.
  if (LiveHolds(ctx, kPedidos, order, live, [&] {
        return KeyQuery()
            .Sql("select " + SelectList(kPedidos) + " from PEDIDOS WHERE ESTACAO = ")
            .Quoted(order.AsText("ESTACAO"))
            .Sql(" and NPEDIDO = ")
            .Quoted(order.AsText("NPEDIDO"));
      })) {
    return;
  }

  // Logged before the insert is tried, so the line does not prove that the order went in.
  ctx.log.Append("  Restaurando o pedido " + order.AsText("Estacao") + "." + order.AsText("NPedido") + ".");
  RunInsert(ctx, kPedidosInsert, order, "Erro tentando inserir o seguinte registro: ");
}

}  // namespace vorlacim
