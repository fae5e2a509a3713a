/*
 * Copies into the live COMPEDID those components of one formula that LiveHolds does not find
 * there. The formula is the row cds_PediformBK stands on, so RestoreFormulas calls this once per
 * row, before moving to the next.
 */
#include <exception>

#include "database_error.h"
#include "insert_templates.h"
#include "restorer_steps.h"
#include "schema.h"
#include "text_encoding.h"

namespace vorlacim {

void RestoreComponents(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  const ClientDataSet& formula = dm.cds_PediformBK;
  ClientDataSet& backup = dm.cds_CompedidBK;
  ClientDataSet& live = dm.cds_COMPEDID;

  try {
    BackupRows* read =
        ctx.order->ComponentsOf(formula.AsText("ESTACAO"), formula.AsText("NPEDIDO"), formula.AsText("NFORMULA"));
    // A missing read is thrown so that it takes the same logged path as a failed open; the caller
    // then carries on with the formula itself.
    if (read == nullptr) throw DatasetError("cds_CompedidBK: no read for formula " + formula.AsText("NFORMULA"));
    OpenBackup(backup, *read);
  } catch (const std::exception& error) {
    ReadFailed(ctx, kCompedid, error, formula.AsText("NFORMULA"));
    ctx.log.Append("Erro tentando abrir CompedidBK:");
    backup.Close();
    return;
  }

  static const std::string kOfFormula = Latin1(" da fórmula ");
  // The loop stands outside the try: an exception from the live side is not taken for a backup
  // read failure and goes up to the caller.
  while (!backup.Eof()) {
    if (!LiveHolds(ctx, kCompedid, backup, live, [&] {
          return KeyQuery()
              .Sql("select " + SelectList(kCompedid) + " from COMPEDID where ESTACAO = ")
              .Quoted(backup.AsText("ESTACAO"))
              .Sql(" AND NPEDIDO = ")
              .Bare(backup.AsText("NPEDIDO"))
              .Sql(" AND NFORMULA = ")
              .Bare(backup.AsText("NFORMULA"))
              .Sql(" AND COMPONENTE = ")
              .Quoted(backup.AsText("COMPONENTE"));
        })) {
      ctx.log.Append("  Restaurando o Componente " + backup.AsText("COMPONENTE") + kOfFormula +
                     backup.AsText("NFORMULA"));
      RunInsert(ctx, kCompedidInsert, backup, "Erro tentando inserir o seguinte registro em COMPEDID: ");
    }
    backup.Next();
  }
}

}  // namespace vorlacim
