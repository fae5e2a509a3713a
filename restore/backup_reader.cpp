#include "backup_reader.h"


namespace vorlacim {
namespace {

// Enough orders ahead to cover the live side's waits, few enough that the
// rows held stay small.
constexpr std::size_t kOrdersAhead = 64;

}  // namespace

BackupReader::BackupReader(Connection& backup, const std::string& period_query, bool read_ahead) : reader_(backup) {
  if (read_ahead) ahead_.emplace(backup, period_query, kOrdersAhead);
}

BackupOrder BackupReader::Read(const ClientDataSet& orders) {
  const PeriodOrder order = PeriodOrderOf(orders);
  if (!ahead_) return reader_.Read(order);
  std::optional<BackupOrder> ready = ahead_->Take(order.station, order.number);
  return reader_.Read(order, ready ? &*ready : nullptr);
}

}  // namespace vorlacim
