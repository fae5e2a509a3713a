/*
 * Restores into the live ITENS the order's items that are missing there, testing each backup row
 * by station, order number and product code. A failed backup read is logged and ends only this
 * step, so RestoreOrder goes on to the formulas.
 */
#include <exception>

#include "insert_templates.h"
#include "restorer_steps.h"
#include "schema.h"

namespace vorlacim {

void RestoreItems(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  const ClientDataSet& order = dm.cds_PedidosBK;
  ClientDataSet& backup = dm.cds_ItensBK;
  ClientDataSet& live = dm.cds_ITENS;

  try {
    OpenBackup(backup, ctx.order->items);
    // The first row's key stands for the whole set; if it is not this order's, the function leaves
    // without logging.
    if (!SameKey(backup, order, {"ESTACAO", "NPEDIDO"})) return;
  } catch (const std::exception& error) {
    ReadFailed(ctx, kItens, error);
    ctx.log.Append("Erro tentando abrir ItensBK\r" + dm.SQLDS_ItensBK.CommandText());
    backup.Close();
    return;
  }

  while (!backup.Eof()) {
    if (!LiveHolds(ctx, kItens, backup, live, [&] {
          return KeyQuery()
              .Sql("select " + SelectList(kItens) + " from ITENS where ESTACAO = ")
              .Quoted(backup.AsText("ESTACAO"))
              .Sql(" AND NPEDIDO = ")
              .Bare(backup.AsText("NPEDIDO"))
              .Sql(" AND CODPROD = ")
              .Quoted(backup.AsText("CODPROD"));
        })) {
      ctx.log.Append("  Restaurando Item " + backup.AsText("DESCRICAO") + " do pedido " +
                     backup.AsText("Estacao") + "." + backup.AsText("NPedido") + ".");
      RunInsert(ctx, kItensInsert, backup, "Erro carregando Item:");
    }
    // Reached after an insert and after a skip alike, so one item already live does not end the
    // walk.
    backup.Next();
  }
  backup.Close();
}

}  // namespace vorlacim
