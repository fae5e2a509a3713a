#pragma once

#include "connection.h"
#include "dataset.h"
#include "settings.h"

namespace vorlacim {

// The data module: both connections and the ten dataset triplets, alive for
// the whole program. Created with both connections disconnected and every
// dataset closed.
class TDM {
 public:
  explicit TDM(const Settings& settings);
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  Connection SQLConnection1;  // live database, "NorbiquaDados"
  Connection SQLConnection2;  // backup database being scanned, "BkpPed"

  SqlQuery SQLDS_Pedidos;
  DataSetProvider DSetP_Pedidos;
  ClientDataSet cds_PEDIDOS;

  SqlQuery SQLDS_Pediform;
  DataSetProvider DSetP_Pediform;
  ClientDataSet cds_PEDIFORM;

  SqlQuery SQLDS_Compedid;
  DataSetProvider DSetP_Compedid;
  ClientDataSet cds_COMPEDID;

  SqlQuery SQLDS_Entregar;
  DataSetProvider DSetP_Entregar;
  ClientDataSet cds_ENTREGAR;

  SqlQuery SQLDS_Itens;
  DataSetProvider DSetP_Itens;
  ClientDataSet cds_ITENS;

  SqlQuery SQLDS_PedidosBk;
  DataSetProvider DSP_PedidosBK;
  ClientDataSet cds_PedidosBK;

  SqlQuery SQLDS_PediFormBK;
  DataSetProvider DSP_PediformBK;
  ClientDataSet cds_PediformBK;

  SqlQuery SQLDS_CompedidBK;
  DataSetProvider DSP_CompedidBK;
  ClientDataSet cds_CompedidBK;

  SqlQuery SQLDS_EntregarBK;
  DataSetProvider DSP_EntregarBK;
  ClientDataSet cds_EntregarBK;

  SqlQuery SQLDS_ItensBK;
  DataSetProvider DSP_ItensBK;
  ClientDataSet cds_ItensBK;
};

// Points a connection at another database: disconnect, then set "DataBase".
void Repoint(Connection& connection, std::string_view database);

}  // namespace vorlacim
