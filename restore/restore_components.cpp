#include <exception>

#include "insert_templates.h"
#include "restorers.h"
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
    backup.Close();
    dm.SQLDS_CompedidBK.Close();
    // Two blanks before "from", as the statement has always been written.
    dm.SQLDS_CompedidBK.SetCommandText("select " + SelectList(kCompedid) +
                                       "  from COMPEDID WHERE ESTACAO = '" +
                                       AsSqlText(formula.AsText("ESTACAO")) + "' AND NPEDIDO = " +
                                       formula.AsText("NPEDIDO") + " AND NFORMULA = " +
                                       formula.AsText("NFORMULA"));
    backup.Open();
  } catch (const std::exception&) {
    ctx.log.Append("Erro tentando abrir CompedidBK:");
    backup.Close();
    return;
  }

  static const std::string kLine = Latin1(" da fórmula ");
  while (!backup.Eof()) {
    live.Close();
    dm.SQLDS_Compedid.Close();
    dm.SQLDS_Compedid.SetCommandText(
        "select " + SelectList(kCompedid) + " from COMPEDID where ESTACAO = '" +
        AsSqlText(backup.AsText("ESTACAO")) + "' AND NPEDIDO = " + backup.AsText("NPEDIDO") +
        " AND NFORMULA = " + backup.AsText("NFORMULA") + " AND COMPONENTE = '" +
        AsSqlText(backup.AsText("COMPONENTE")) + "'");
    live.Open();
    const bool present = live.AsText("ESTACAO") == backup.AsText("ESTACAO") &&
                         live.AsText("NPEDIDO") == backup.AsText("NPEDIDO") &&
                         live.AsText("NFORMULA") == backup.AsText("NFORMULA") &&
                         live.AsText("COMPONENTE") == backup.AsText("COMPONENTE");
    if (!present) {
      ctx.log.Append("  Restaurando o Componente " + backup.AsText("COMPONENTE") + kLine +
                     backup.AsText("NFORMULA"));
      const std::string statement = BuildInsert(kCompedidInsert, backup);
      try {
        dm.SQLConnection1.ExecuteDirect(statement);
        ++ctx.restored_rows;
      } catch (const std::exception&) {
        ctx.log.Append("Erro tentando inserir o seguinte registro em COMPEDID: ");
        ctx.log.Append(statement);
      }
    }
    backup.Next();
  }
}

}  // namespace vorlacim
