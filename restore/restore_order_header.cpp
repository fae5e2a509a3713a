#include "insert_templates.h"
#include "restorer_steps.h"
#include "schema.h"
#include "sql_render.h"

namespace vorlacim {

void RestoreOrderHeader(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  const ClientDataSet& order = dm.cds_PedidosBK;
  ClientDataSet& live = dm.cds_PEDIDOS;

  // The order number stands quoted here, unlike in the other tables' queries.
  OpenOn(live, "select " + SelectList(kPedidos) + " from PEDIDOS WHERE ESTACAO = '" +
                   AsSqlText(order.AsText("ESTACAO")) + "' and NPEDIDO = '" +
                   AsSqlText(order.AsText("NPEDIDO")) + "'");
  if (LiveHolds(ctx, live, order, {"ESTACAO", "NPEDIDO"})) return;

  ctx.log.Append("  Restaurando o pedido " + order.AsText("Estacao") + "." + order.AsText("NPedido") + ".");
  RunInsert(ctx, kPedidosInsert, order, "Erro tentando inserir o seguinte registro: ");
}

}  // namespace vorlacim
