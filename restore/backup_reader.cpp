#include "backup_reader.h"

#include <exception>
#include <utility>
#include <vector>

#include "key_read.h"

namespace vorlacim {
namespace {

// Enough orders ahead to cover the live side's waits, few enough that the
// results held stay small.
constexpr std::size_t kResultsAhead = 256;

std::vector<PlannedOrder> PeriodOrders(ClientDataSet& orders) {
  std::vector<PlannedOrder> planned;
  planned.reserve(orders.RecordCount());
  for (orders.First(); !orders.Eof(); orders.Next()) {
    PlannedOrder order{orders.AsText("ESTACAO"), orders.AsText("NPEDIDO")};
    try {
      order.formulas = orders.AsInteger("QdeFormulas") > 0;
    } catch (const std::exception&) {
      // The restorer's own read of it ends the run; nothing to read ahead.
    }
    planned.push_back(std::move(order));
  }
  orders.First();
  return planned;
}

}  // namespace

BackupReader::BackupReader(Connection& backup, ClientDataSet& orders, bool read_ahead) : backup_(backup) {
  if (read_ahead) ahead_.emplace(backup, PeriodOrders(orders), kResultsAhead);
}

ResultSet BackupReader::Rows(BackupRead read, const KeyQuery& query) {
  if (ahead_) {
    // Attached as for a query run here, so that only where the rows come from differs.
    backup_.Connect();
    if (std::optional<ResultSet> ready = ahead_->Take(read, query.Params())) {
      ++taken_;
      backup_.TraceAsRun(query.Prepared(), query.Params());
      return std::move(*ready);
    }
  }
  std::optional<PreparedQuery>& prepared = queries_[static_cast<std::size_t>(read)];
  if (!prepared) prepared.emplace(backup_, PreparedText(read));
  return SelectByKey(*prepared, query);
}

}  // namespace vorlacim
