#include "backup_reader.h"

#include <utility>
#include <vector>

namespace vorlacim {
namespace {

// Enough orders ahead to cover the live side's waits, few enough that the
// rows held stay small.
constexpr std::size_t kOrdersAhead = 64;

std::vector<PeriodOrder> PeriodOrders(ClientDataSet& orders) {
  std::vector<PeriodOrder> planned;
  planned.reserve(orders.RecordCount());
  for (orders.First(); !orders.Eof(); orders.Next()) planned.push_back(PeriodOrderOf(orders));
  orders.First();
  return planned;
}

}  // namespace

BackupReader::BackupReader(Connection& backup, ClientDataSet& orders, bool read_ahead)
    : reader_(backup) {
  if (read_ahead) ahead_.emplace(backup, PeriodOrders(orders), kOrdersAhead);
}

BackupOrder BackupReader::Read(const ClientDataSet& orders) {
  const PeriodOrder order = PeriodOrderOf(orders);
  if (!ahead_) return reader_.Read(order);
  std::optional<BackupOrder> ready = ahead_->Take(order.station, order.number);
  return reader_.Read(order, ready ? &*ready : nullptr);
}

}  // namespace vorlacim
