#include <exception>

#include "insert_templates.h"
#include "restorers.h"
#include "schema.h"
#include "sql_render.h"

namespace vorlacim {

void RestoreDelivery(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  const ClientDataSet& order = dm.cds_PedidosBK;
  ClientDataSet& backup = dm.cds_EntregarBK;
  ClientDataSet& live = dm.cds_ENTREGAR;

  try {
    backup.Close();
    dm.SQLDS_EntregarBK.Close();
    dm.SQLDS_EntregarBK.SetCommandText("select " + SelectList(kEntregar) +
                                       " from ENTREGAR WHERE ESTACAO = '" +
                                       AsSqlText(order.AsText("ESTACAO")) +
                                       "' AND PEDIDO = " + order.AsText("NPEDIDO"));
    backup.Open();
    const bool found = backup.AsText("ESTACAO") == order.AsText("ESTACAO") &&
                       backup.AsText("PEDIDO") == order.AsText("NPEDIDO");
    if (!found) return;
  } catch (const std::exception&) {
    ctx.log.Append("Erro tentando abrir EntregarBK:");
    ctx.log.Append(dm.SQLDS_EntregarBK.CommandText());
    backup.Close();
    return;
  }

  // Presence test: a failure here ends the run.
  live.Close();
  dm.SQLDS_Entregar.Close();
  dm.SQLDS_Entregar.SetCommandText("select " + SelectList(kEntregar) +
                                   " from ENTREGAR where ESTACAO = '" +
                                   AsSqlText(backup.AsText("ESTACAO")) +
                                   "' AND PEDIDO = " + backup.AsText("PEDIDO"));
  live.Open();
  if (live.AsText("ESTACAO") == backup.AsText("ESTACAO") &&
      live.AsText("PEDIDO") == backup.AsText("PEDIDO")) {
    return;
  }

  const std::string statement = BuildInsert(kEntregarInsert, backup);
  try {
    dm.SQLConnection1.ExecuteDirect(statement);
    ++ctx.restored_rows;
  } catch (const std::exception&) {
    ctx.log.Append("Erro no SQL:");
    ctx.log.Append(statement);
  }
}

}  // namespace vorlacim
