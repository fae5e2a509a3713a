#include <exception>

#include "insert_templates.h"
#include "restorer_steps.h"
#include "schema.h"
#include "sql_render.h"
#include "text_encoding.h"

namespace vorlacim {

void RestoreComponents(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  const ClientDataSet& formula = dm.cds_PediformBK;
  ClientDataSet& backup = dm.cds_CompedidBK;
  ClientDataSet& live = dm.cds_COMPEDID;

  try {
    // Two blanks before "from", as the statement has always been written.
    OpenOn(backup, "select " + SelectList(kCompedid) + "  from COMPEDID WHERE ESTACAO = '" +
                       AsSqlText(formula.AsText("ESTACAO")) + "' AND NPEDIDO = " + formula.AsText("NPEDIDO") +
                       " AND NFORMULA = " + formula.AsText("NFORMULA"));
  } catch (const std::exception&) {
    ctx.log.Append("Erro tentando abrir CompedidBK:");
    backup.Close();
    return;
  }

  static const std::string kOfFormula = Latin1(" da fórmula ");
  while (!backup.Eof()) {
    OpenOn(live, "select " + SelectList(kCompedid) + " from COMPEDID where ESTACAO = '" +
                     AsSqlText(backup.AsText("ESTACAO")) + "' AND NPEDIDO = " + backup.AsText("NPEDIDO") +
                     " AND NFORMULA = " + backup.AsText("NFORMULA") + " AND COMPONENTE = '" +
                     AsSqlText(backup.AsText("COMPONENTE")) + "'");
    if (!LiveHolds(ctx, live, backup, {"ESTACAO", "NPEDIDO", "NFORMULA", "COMPONENTE"})) {
      ctx.log.Append("  Restaurando o Componente " + backup.AsText("COMPONENTE") + kOfFormula +
                     backup.AsText("NFORMULA"));
      RunInsert(ctx, kCompedidInsert, backup, "Erro tentando inserir o seguinte registro em COMPEDID: ");
    }
    backup.Next();
  }
}

}  // namespace vorlacim
