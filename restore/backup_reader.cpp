#include "backup_reader.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>


namespace vorlacim {
namespace {

// Enough orders ahead to cover the live side's waits, few enough that the
// rows held stay small.
constexpr std::size_t kOrdersAhead = 64;

}  // namespace

namespace {

std::vector<PeriodOrder> OrdersOf(ClientDataSet& orders) {
  std::vector<PeriodOrder> read;
  for (orders.First(); !orders.Eof(); orders.Next()) read.push_back(PeriodOrderOf(orders));
  orders.First();
  return read;
}

}  // namespace

BackupReader::BackupReader(Connection& backup, bool read_ahead) : backup_(backup), reader_(backup) {
  if (read_ahead) ahead_.emplace(backup, kOrdersAhead);
}

void BackupReader::Plan(ClientDataSet& orders, bool all) {
  if (!ahead_) return;
  ahead_->Plan(OrdersOf(orders));
  if (all) ahead_->Finish();
}

void BackupReader::StartWindow(ClientDataSet& orders) {
  window_ = OrdersOf(orders);
  next_ = 0;
  set_.clear();
}

std::span<const PeriodOrder> BackupReader::SetStartingHere() const {
  if (next_ >= window_.size() || next_ % kSetOrders != 0) return {};
  return std::span(window_).subspan(next_, std::min(kSetOrders, window_.size() - next_));
}

void BackupReader::Retire(BackupOrder order, std::vector<ResultSet> rows) {
  if (ahead_) ahead_->Retire(std::move(order), std::move(rows));
}

BackupOrder BackupReader::Read(const ClientDataSet& orders) {
  const PeriodOrder order = PeriodOrderOf(orders);
  const std::size_t index = next_++;
  if (ahead_) {
    if (std::optional<BackupOrder> ready = ahead_->Take(order.station, order.number)) {
      for (const SetRead& set_read : ready->set_reads) {
        backup_.Connect();
        backup_.TraceAsRun(set_read.sql, set_read.params);
      }
      BackupOrder read = reader_.Read(order, &*ready);
      // Retired with the order, to be freed on the worker's thread that
      // allocated them, as the rows are.
      read.set_reads = std::move(ready->set_reads);
      return read;
    }
  }
  // A set begins where the read ahead's do, every kSetOrders orders of the
  // period, or where the reads of the read ahead ran out.
  if (index < window_.size() && (index % kSetOrders == 0 || set_.empty())) {
    const std::size_t end = std::min(window_.size(), index - index % kSetOrders + kSetOrders);
    std::vector<BackupOrder> read = reader_.ReadSet(std::span(window_).subspan(index, end - index));
    set_.assign(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  }
  if (!set_.empty() && set_.front().key.station == order.station && set_.front().key.number == order.number) {
    BackupOrder partial = std::move(set_.front());
    set_.pop_front();
    return reader_.Read(order, &partial, BackupOrderReader::Given::Set);
  }
  set_.clear();
  return reader_.Read(order);
}

}  // namespace vorlacim
