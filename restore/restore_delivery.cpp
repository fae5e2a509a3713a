/*
 * Restores an order's delivery row into the live ENTREGAR when the backup has one and the live
 * table does not. There is no loop: only the row the dataset stands on after opening is
 * considered.
 */
#include <exception>

#include "insert_templates.h"
#include "restorer_steps.h"
#include "schema.h"

namespace vorlacim {

void RestoreDelivery(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  const ClientDataSet& order = dm.cds_PedidosBK;
  ClientDataSet& backup = dm.cds_EntregarBK;
  ClientDataSet& live = dm.cds_ENTREGAR;

  try {
    OpenBackup(backup, ctx.order->delivery);
    // The order number is PEDIDO here.
    const bool found = backup.AsText("ESTACAO") == order.AsText("ESTACAO") &&
                       backup.AsText("PEDIDO") == order.AsText("NPEDIDO");
    // A key that differs from the order's is no error, so nothing is logged. SameKey cannot make
    // this comparison, as the order number's column is named differently on each side.
    if (!found) return;
  } catch (const std::exception& error) {
    ReadFailed(ctx, kEntregar, error);
    ctx.log.Append("Erro tentando abrir EntregarBK:");
    ctx.log.Append(dm.SQLDS_EntregarBK.CommandText());
    backup.Close();
    return;
  }

  // The presence test is not guarded: a live database that cannot answer ends the run.
  if (LiveHolds(ctx, kEntregar, backup, live, [&] {
        return KeyQuery()
            .Sql("select " + SelectList(kEntregar) + " from ENTREGAR where ESTACAO = ")
            .Quoted(backup.AsText("ESTACAO"))
            .Sql(" AND PEDIDO = ")
            .Bare(backup.AsText("PEDIDO"));
      })) {
    return;
  }

  RunInsert(ctx, kEntregarInsert, backup, "Erro no SQL:");
}

}  // namespace vorlacim
