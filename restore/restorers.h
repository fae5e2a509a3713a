#pragma once

#include "data_module.h"
#include "live_presence.h"
#include "run_log.h"

namespace vorlacim {

// What the restorers of one run share: the data module with both connections
// pointed, the run log, the presence test of the live database, and the
// count of rows restored so far (shown as progress, never in the run log).
struct RestoreContext {
  TDM& dm;
  RunLog& log;
  LivePresence presence{dm.SQLConnection1};
  long restored_rows = 0;
};

// Each works on the current row of dm.cds_PedidosBK (RestoreComponents on
// the current row of dm.cds_PediformBK), reports only through the run log,
// and handles its own failed backup reads and failed inserts. A failed
// presence query, or an unguarded read that fails, leaves it as an exception
// and ends the run.
void RestoreDelivery(RestoreContext& ctx);
void RestoreItems(RestoreContext& ctx);
void RestoreFormulas(RestoreContext& ctx);
void RestoreComponents(RestoreContext& ctx);
void RestoreOrderHeader(RestoreContext& ctx);

}  // namespace vorlacim
