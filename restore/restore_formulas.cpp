/*
 * Walks the order's backup formulas, restoring each one's components and then the formula row if
 * the live PEDIFORM lacks it. The dataset's current row is shared with RestoreComponents, which
 * reads its key from there.
 */
#include <exception>

#include "insert_templates.h"
#include "restorer_steps.h"
#include "schema.h"

namespace vorlacim {

void RestoreFormulas(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  ClientDataSet& backup = dm.cds_PediformBK;
  ClientDataSet& live = dm.cds_PEDIFORM;

  // Thrown outside the try below, so it is not logged as a failed read here: it leaves through
  // RestoreOrder before the order header is reached, and ends the run.
  if (ctx.order->key.formulas_unreadable) std::rethrow_exception(ctx.order->key.formulas_unreadable);
  if (!ctx.order->formulas) {
    backup.Close();
    return;
  }

  try {
    OpenBackup(backup, *ctx.order->formulas);
  } catch (const std::exception& error) {
    ReadFailed(ctx, kPediform, error);
    ctx.log.Append("1.5) Erro tentando abrir PediformBK\r" + dm.SQLDS_PediFormBK.CommandText());
    backup.Close();
    return;
  }

  while (!backup.Eof()) {
    // A formula's components go in before the formula itself.
    RestoreComponents(ctx);

    // Only the formula's own insert depends on this test, so a formula already live can still gain
    // a missing component.
    if (!LiveHolds(ctx, kPediform, backup, live, [&] {
          return KeyQuery()
              .Sql("select " + SelectList(kPediform) + " from PEDIFORM where ESTACAO = ")
              .Quoted(backup.AsText("ESTACAO"))
              .Sql(" AND NPEDIDO = ")
              .Bare(backup.AsText("NPEDIDO"))
              .Sql(" AND NFORMULA = ")
              .Bare(backup.AsText("NFORMULA"));
        })) {
      ctx.log.Append("  Restaurando Formula " + backup.AsText("NFORMULA") + " do pedido " +
                     backup.AsText("Estacao") + "." + backup.AsText("NPedido") + ".");
      RunInsert(ctx, kPediformInsert, backup, "Erro tentando inserir o seguinte registro: ");
    }
    backup.Next();
  }
  backup.Close();
}

}  // namespace vorlacim
