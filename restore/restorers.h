#pragma once

#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "backup_reader.h"
#include "data_module.h"
#include "live_inserts.h"
#include "live_presence.h"
#include "run_event.h"
#include "run_log.h"
#include "run_summary.h"

namespace vorlacim {

// What the restorers of one run share: the data module with both connections
// pointed, the run log, the backup database's reads, the presence test of
// the live database, and the
// counts so far (shown beside the run log, never in it). summary.preview
// marks a preview, which runs no INSERT.
struct RestoreContext {
  RestoreContext(TDM& data_module, RunLog& run_log) : dm(data_module), log(run_log) {}

  TDM& dm;
  RunLog& log;
  // The reads of the backup database being scanned, and its backup string.
  BackupReader* backup = nullptr;
  std::string backup_string;
  // The current backup order as read whole before its restorers run; they
  // take its rows from here.
  BackupOrder* order = nullptr;
  LivePresence presence{dm.SQLConnection1};
  LiveInserts inserts{dm.SQLConnection1};
  RunSummary summary;
  RunEventSink events;  // may be empty
  // A preview's rows that it would have inserted, as the table's name and
  // the key texts the live database would then hold; they count as present
  // for the rest of the preview, in later backup databases too.
  std::set<std::vector<std::string>> simulated_keys;
  // A preview's order headers that it would have inserted, by station and
  // order number, for the reused-number check of later backup databases.
  std::map<std::pair<std::string, std::string>, LiveOrderHeader> simulated_headers;
  // Whether the current backup order was compared with the live header of
  // its number yet, and found to be another order, or could not be read
  // whole: then none of its rows is restored.
  enum class OrderCheck { Pending, Same, Divergent, Damaged } order_check = OrderCheck::Pending;

  // Counts the event in the summary and tells it to the sink.
  void Emit(const RunEvent& event) {
    summary.Count(event);
    if (events) events(event);
  }
};

// Each works on the current row of dm.cds_PedidosBK (RestoreComponents on
// the current row of dm.cds_PediformBK) and on the rows of ctx.order, reports
// only through the run log, and handles its own failed backup reads and
// failed inserts. A failed
// presence query, or an unguarded read that fails, leaves it as an exception
// and ends the run.
void RestoreDelivery(RestoreContext& ctx);
void RestoreItems(RestoreContext& ctx);
void RestoreFormulas(RestoreContext& ctx);
void RestoreComponents(RestoreContext& ctx);
void RestoreOrderHeader(RestoreContext& ctx);

// The current backup order whole: read first (BackupReader), then restored:
// delivery, items, formulas (each with its components first), then the
// header, so that every dependent row reaches the live database before the
// order header. An order whose backup could not be read whole because it is
// damaged is left out whole: its failed reads are told where they stand,
// then that nothing of it was restored. True when the backup's attachment
// was lost on the way: nothing more of this backup can be read.
bool RestoreOrder(RestoreContext& ctx);

}  // namespace vorlacim
