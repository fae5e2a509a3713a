#include "restore_run.h"

#include <exception>
#include <stdexcept>

#include "date_time.h"
#include "error_log_file.h"
#include "path_map.h"
#include "restorers.h"
#include "schema.h"
#include "sql_render.h"
#include "stations_table.h"
#include "text_encoding.h"

namespace vorlacim {
namespace {

const std::string kSeparator = "  " + std::string(93, '*');

DateTime FieldDate(std::string_view text) {
  const std::optional<DateTime> date = ParseFieldDate(text, CurrentYear());
  if (!date) throw std::invalid_argument("invalid date");
  return *date;
}

}  // namespace

std::filesystem::path RestoreEngine::StationsFile() const {
  return MapWindowsPath(settings_.alias_folder + "\\estacoes.DB", settings_.drives);
}

std::filesystem::path RestoreEngine::ErrorLogFile() const {
  return MapWindowsPath(kErrorLogFile, settings_.drives);
}

void RestoreEngine::Report(const RunProgress& progress) const {
  if (progress_) progress_(progress);
}

// The guarded period query of one backup database: any failure, an invalid
// period among them, means no orders here.
bool RestoreEngine::OpenPeriodOrders(std::string_view first, std::string_view last) {
  try {
    dm_.cds_PedidosBK.Close();
    dm_.SQLDS_PedidosBk.Close();
    const DateTime from = FieldDate(first);
    const DateTime to = FieldDate(last);
    dm_.SQLDS_PedidosBk.SetCommandText("select " + SelectList(kPedidos) +
                                       " from PEDIDOS WHERE DATAPEDIDO BETWEEN '" + AsSqlDate(from) +
                                       "' and '" + AsSqlDate(to) + "'");
    dm_.cds_PedidosBK.Open();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

RunOutcome RestoreEngine::RestoreRun(std::string_view first, std::string_view last) {
  log_.Clear();
  StationsTable stations(StationsFile());
  const int folders = DiscoverBackupFolders(log_, folders_, stations);

  RestoreContext ctx{dm_, log_};
  for (int slot = 1; slot <= folders; ++slot) {
    dm_.cds_PedidosBK.Close();
    dm_.cds_PediformBK.Close();
    dm_.cds_CompedidBK.Close();
    dm_.cds_EntregarBK.Close();
    dm_.cds_ItensBK.Close();
    Repoint(dm_.SQLConnection2, folders_[slot] + "\\norbiqua.bd");
    const std::string backup = dm_.SQLConnection2.Params().Get("DataBase");
    log_.Append("Rastreando o BD " + backup);

    RunProgress progress{slot, folders, 0, 0, ctx.restored_rows};
    Report(progress);

    bool found = OpenPeriodOrders(first, last);
    if (!found) {
      log_.Append(kSeparator);
      log_.Append("  ERRO AO TENTAR ABRIR A TABELA PEDIDOS EM " + backup);
      log_.Append(kSeparator);
    }
    if (dm_.cds_PedidosBK.AsText("ESTACAO").empty() || dm_.cds_PedidosBK.AsText("NPEDIDO").empty()) {
      found = false;
    }

    if (found) {
      dm_.cds_PEDIDOS.Close();
      Repoint(dm_.SQLConnection1, settings_.live_database);
      progress.orders = static_cast<long>(dm_.cds_PedidosBK.RecordCount());
      while (!dm_.cds_PedidosBK.Eof()) {
        ctx.presence.StartOrder(dm_.cds_PedidosBK);
        RestoreDelivery(ctx);
        RestoreItems(ctx);
        RestoreFormulas(ctx);
        RestoreOrderHeader(ctx);
        dm_.cds_PedidosBK.Next();
        ++progress.order;
        progress.restored_rows = ctx.restored_rows;
        Report(progress);
      }
      dm_.cds_PEDIDOS.Close();
    } else {
      log_.Append(Latin1("  Não encontrei pedidos em ") + backup + Latin1(" no período informado."));
    }
    dm_.cds_PEDIDOS.Close();
  }

  log_.Append("   ");
  log_.Append(Latin1("  Procedimento concluído"));

  RunOutcome outcome;
  try {
    outcome.error_log_file = ErrorLogFile();
    WriteErrorLogFile(outcome.error_log_file, log_.Entries());
    outcome.error_log_written = true;
  } catch (const std::exception& e) {
    outcome.error_log_problem = e.what();
  }
  return outcome;
}

}  // namespace vorlacim
