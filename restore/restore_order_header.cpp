#include <exception>

#include "insert_templates.h"
#include "restorers.h"
#include "schema.h"
#include "sql_render.h"

namespace vorlacim {

void RestoreOrderHeader(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  const ClientDataSet& order = dm.cds_PedidosBK;
  ClientDataSet& live = dm.cds_PEDIDOS;

  // The order number stands quoted here, unlike in the other tables' queries.
  live.Close();
  dm.SQLDS_Pedidos.SetCommandText("select " + SelectList(kPedidos) +
                                  " from PEDIDOS WHERE ESTACAO = '" +
                                  AsSqlText(order.AsText("ESTACAO")) + "' and NPEDIDO = '" +
                                  AsSqlText(order.AsText("NPEDIDO")) + "'");
  live.Open();
  if (live.AsText("ESTACAO") == order.AsText("ESTACAO") &&
      live.AsText("NPEDIDO") == order.AsText("NPEDIDO")) {
    return;
  }

  ctx.log.Append("  Restaurando o pedido " + order.AsText("Estacao") + "." +
                 order.AsText("NPedido") + ".");
  const std::string statement = BuildInsert(kPedidosInsert, order);
  try {
    dm.SQLConnection1.ExecuteDirect(statement);
    ++ctx.restored_rows;
  } catch (const std::exception&) {
    ctx.log.Append("Erro tentando inserir o seguinte registro: ");
    ctx.log.Append(statement);
  }
}

}  // namespace vorlacim
