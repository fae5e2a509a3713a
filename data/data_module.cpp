/*
 * Wires the two connections to ten chains of query, provider and client dataset, five on each
 * connection. Every query gets its select text during construction, built from its table
 * description, while the connections stay unattached until something is read. Repoint later moves
 * a connection to another database without touching the chains, which keep using the same
 * Connection object.
 */
#include "data_module.h"

#include <string>

namespace vorlacim {
namespace {

// Has no row limit and no where clause, so running it as it stands reads the whole table.
std::string SelectAll(const Table& table) {
  return "select " + SelectList(table) + " from " + std::string(table.name);
}

// "first 1" is Firebird's row limit. There is no order by, so which row comes back is not defined.
std::string SelectFirst(const Table& table) {
  return "select first 1 " + SelectList(table) + " from " + std::string(table.name);
}

// Returns the query itself so that the text can be set inside the initializer list, on the way to
// the provider's constructor.
SqlQuery& WithText(SqlQuery& query, std::string text) {
  query.SetCommandText(std::move(text));
  return query;
}

}  // namespace

// Members are initialized in the order data_module.h declares them, not in the order written here.
// Each connection must be declared before its queries and each query before its provider and
// client dataset, or WithText and the constructors would work on objects not yet built.
TDM::TDM(const Settings& settings)
    : SQLConnection1("NorbiquaDados", settings.live_params, settings.drives),
      SQLConnection2("BkpPed", settings.backup_params, settings.drives),
      SQLDS_Pedidos("SQLDS_Pedidos", SQLConnection1, kPedidos),
      DSetP_Pedidos("DSetP_Pedidos", WithText(SQLDS_Pedidos, SelectFirst(kPedidos))),
      cds_PEDIDOS("cds_PEDIDOS", DSetP_Pedidos),
      SQLDS_Pediform("SQLDS_Pediform", SQLConnection1, kPediform),
      DSetP_Pediform("DSetP_Pediform", WithText(SQLDS_Pediform, SelectAll(kPediform))),
      cds_PEDIFORM("cds_PEDIFORM", DSetP_Pediform, {"ESTACAO", "NPEDIDO"}),
      SQLDS_Compedid("SQLDS_Compedid", SQLConnection1, kCompedid),
      DSetP_Compedid("DSetP_Compedid", WithText(SQLDS_Compedid, SelectAll(kCompedid))),
      cds_COMPEDID("cds_COMPEDID", DSetP_Compedid),
      SQLDS_Entregar("SQLDS_Entregar", SQLConnection1, kEntregar),
      DSetP_Entregar("DSetP_Entregar", WithText(SQLDS_Entregar, SelectAll(kEntregar))),
      cds_ENTREGAR("cds_ENTREGAR", DSetP_Entregar),
      SQLDS_Itens("SQLDS_Itens", SQLConnection1, kItens),
      DSetP_Itens("DSetP_Itens", WithText(SQLDS_Itens, SelectAll(kItens))),
      cds_ITENS("cds_ITENS", DSetP_Itens),
      SQLDS_PedidosBk("SQLDS_PedidosBk", SQLConnection2, kPedidos),
      DSP_PedidosBK("DSP_PedidosBK", WithText(SQLDS_PedidosBk, SelectFirst(kPedidos))),
      cds_PedidosBK("cds_PedidosBK", DSP_PedidosBK),
      SQLDS_PediFormBK("SQLDS_PediFormBK", SQLConnection2, kPediform),
      DSP_PediformBK("DSP_PediformBK", WithText(SQLDS_PediFormBK, SelectFirst(kPediform))),
      cds_PediformBK("cds_PediformBK", DSP_PediformBK, {"ESTACAO", "NPEDIDO"}),
      SQLDS_CompedidBK("SQLDS_CompedidBK", SQLConnection2, kCompedid),
      DSP_CompedidBK("DSP_CompedidBK", WithText(SQLDS_CompedidBK, SelectFirst(kCompedid))),
      cds_CompedidBK("cds_CompedidBK", DSP_CompedidBK),
      SQLDS_EntregarBK("SQLDS_EntregarBK", SQLConnection2, kEntregar),
      DSP_EntregarBK("DSP_EntregarBK", WithText(SQLDS_EntregarBK, SelectAll(kEntregar))),
      cds_EntregarBK("cds_EntregarBK", DSP_EntregarBK),
      SQLDS_ItensBK("SQLDS_ItensBK", SQLConnection2, kItens),
      DSP_ItensBK("DSP_ItensBK", WithText(SQLDS_ItensBK, SelectAll(kItens))),
      cds_ItensBK("cds_ItensBK", DSP_ItensBK) {}

// The order of the two steps matters little to the parameter list, but the disconnect is
// essential: Connect returns at once while attached, so the old database would stay in use. The
// next statement attaches with the new name, mapped through the connection's unchanged drive map.
void Repoint(Connection& connection, std::string_view database) {
  connection.Disconnect();
  connection.Params().Set("DataBase", database);
}

}  // namespace vorlacim
