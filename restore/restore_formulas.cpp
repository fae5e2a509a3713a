#include <exception>

#include "insert_templates.h"
#include "restorers.h"
#include "schema.h"
#include "sql_render.h"

namespace vorlacim {

void RestoreFormulas(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  const ClientDataSet& order = dm.cds_PedidosBK;
  ClientDataSet& backup = dm.cds_PediformBK;
  ClientDataSet& live = dm.cds_PEDIFORM;

  // Only a gate: how many formulas there are is the backup's rows' business.
  if (order.AsInteger("QdeFormulas") <= 0) {
    backup.Close();
    return;
  }

  try {
    backup.Close();
    dm.SQLDS_PediFormBK.Close();
    dm.SQLDS_PediFormBK.SetCommandText("select " + SelectList(kPediform) +
                                       " from PEDIFORM WHERE ESTACAO = '" +
                                       AsSqlText(order.AsText("ESTACAO")) +
                                       "' AND NPEDIDO = " + order.AsText("NPEDIDO"));
    backup.Open();
  } catch (const std::exception&) {
    ctx.log.Append("1.5) Erro tentando abrir PediformBK\r" + dm.SQLDS_PediFormBK.CommandText());
    backup.Close();
    return;
  }

  while (!backup.Eof()) {
    RestoreComponents(ctx);

    live.Close();
    dm.SQLDS_Pediform.Close();
    dm.SQLDS_Pediform.SetCommandText("select " + SelectList(kPediform) +
                                     " from PEDIFORM where ESTACAO = '" +
                                     AsSqlText(backup.AsText("ESTACAO")) + "' AND NPEDIDO = " +
                                     backup.AsText("NPEDIDO") + " AND NFORMULA = " +
                                     backup.AsText("NFORMULA"));
    live.Open();
    const bool present = live.AsText("ESTACAO") == backup.AsText("ESTACAO") &&
                         live.AsText("NPEDIDO") == backup.AsText("NPEDIDO") &&
                         live.AsText("NFORMULA") == backup.AsText("NFORMULA");
    if (!present) {
      ctx.log.Append("  Restaurando Formula " + backup.AsText("NFORMULA") + " do pedido " +
                     backup.AsText("Estacao") + "." + backup.AsText("NPedido") + ".");
      const std::string statement = BuildInsert(kPediformInsert, backup);
      try {
        dm.SQLConnection1.ExecuteDirect(statement);
        ++ctx.restored_rows;
      } catch (const std::exception&) {
        ctx.log.Append("Erro tentando inserir o seguinte registro: ");
        ctx.log.Append(statement);
      }
    }
    backup.Next();
  }
  backup.Close();
}

}  // namespace vorlacim
