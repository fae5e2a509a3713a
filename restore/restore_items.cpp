#include <exception>

#include "insert_templates.h"
#include "restorers.h"
#include "schema.h"
#include "sql_render.h"

namespace vorlacim {

void RestoreItems(RestoreContext& ctx) {
  TDM& dm = ctx.dm;
  const ClientDataSet& order = dm.cds_PedidosBK;
  ClientDataSet& backup = dm.cds_ItensBK;
  ClientDataSet& live = dm.cds_ITENS;

  try {
    backup.Close();
    dm.SQLDS_ItensBK.Close();
    dm.SQLDS_ItensBK.SetCommandText("select " + SelectList(kItens) + " from Itens WHERE ESTACAO = '" +
                                    AsSqlText(order.AsText("ESTACAO")) +
                                    "' AND NPEDIDO = " + order.AsText("NPEDIDO"));
    backup.Open();
    const bool found = backup.AsText("ESTACAO") == order.AsText("ESTACAO") &&
                       backup.AsText("NPEDIDO") == order.AsText("NPEDIDO");
    if (!found) return;
  } catch (const std::exception&) {
    ctx.log.Append("Erro tentando abrir ItensBK\r" + dm.SQLDS_ItensBK.CommandText());
    backup.Close();
    return;
  }

  while (!backup.Eof()) {
    live.Close();
    dm.SQLDS_Itens.Close();
    dm.SQLDS_Itens.SetCommandText("select " + SelectList(kItens) + " from ITENS where ESTACAO = '" +
                                  AsSqlText(backup.AsText("ESTACAO")) + "' AND NPEDIDO = " +
                                  backup.AsText("NPEDIDO") + " AND CODPROD = '" +
                                  AsSqlText(backup.AsText("CODPROD")) + "'");
    live.Open();
    const bool present = live.AsText("ESTACAO") == backup.AsText("ESTACAO") &&
                         live.AsText("NPEDIDO") == backup.AsText("NPEDIDO") &&
                         live.AsText("CODPROD") == backup.AsText("CODPROD");
    if (!present) {
      ctx.log.Append("  Restaurando Item " + backup.AsText("DESCRICAO") + " do pedido " +
                     backup.AsText("Estacao") + "." + backup.AsText("NPedido") + ".");
      const std::string statement = BuildInsert(kItensInsert, backup);
      try {
        dm.SQLConnection1.ExecuteDirect(statement);
        ++ctx.restored_rows;
      } catch (const std::exception&) {
        ctx.log.Append("Erro carregando Item:");
        ctx.log.Append(statement);
      }
    }
    backup.Next();
  }
  backup.Close();
}

}  // namespace vorlacim
