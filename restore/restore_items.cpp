#include <exception>

#include "insert_templates.h"
#include "restorer_steps.h"
#include "schema.h"
#include "sql_render.h"

namespace vorlacim {

void RestoreItems(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  const ClientDataSet& order = dm.cds_PedidosBK;
  ClientDataSet& backup = dm.cds_ItensBK;
  ClientDataSet& live = dm.cds_ITENS;

  try {
    OpenOn(backup, "select " + SelectList(kItens) + " from Itens WHERE ESTACAO = '" +
                       AsSqlText(order.AsText("ESTACAO")) + "' AND NPEDIDO = " + order.AsText("NPEDIDO"));
    if (!SameKey(backup, order, {"ESTACAO", "NPEDIDO"})) return;
  } catch (const std::exception&) {
    ctx.log.Append("Erro tentando abrir ItensBK\r" + dm.SQLDS_ItensBK.CommandText());
    backup.Close();
    return;
  }

  while (!backup.Eof()) {
    OpenOn(live, "select " + SelectList(kItens) + " from ITENS where ESTACAO = '" +
                     AsSqlText(backup.AsText("ESTACAO")) + "' AND NPEDIDO = " + backup.AsText("NPEDIDO") +
                     " AND CODPROD = '" + AsSqlText(backup.AsText("CODPROD")) + "'");
    if (!LiveHolds(ctx, live, backup, {"ESTACAO", "NPEDIDO", "CODPROD"})) {
      ctx.log.Append("  Restaurando Item " + backup.AsText("DESCRICAO") + " do pedido " +
                     backup.AsText("Estacao") + "." + backup.AsText("NPedido") + ".");
      RunInsert(ctx, kItensInsert, backup, "Erro carregando Item:");
    }
    backup.Next();
  }
  backup.Close();
}

}  // namespace vorlacim
