#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>
#include <string>

#include "backup_order.h"
#include "backup_read_ahead.h"
#include "connection.h"
#include "dataset.h"

namespace vorlacim {

// The orders of one backup database, read whole for its scan on the backup
// connection, by sets of consecutive period orders (ReadSet). With the read
// ahead on, a worker (BackupReadAhead) reads them ahead the same way while
// the restorers wait for the live database, and what it read is handed over
// instead of run, traced on the backup connection at the moment it is asked,
// as if it ran then.
class BackupReader {
 public:
  BackupReader(Connection& backup, bool read_ahead);

  // Period orders the scan has fetched, in their order, for the read ahead
  // to read (whole sets but for the period's last); `all`: the period ends
  // with them.
  void Plan(ClientDataSet& orders, bool all);
  // The scan's next window of period orders, in `orders`, which it leaves
  // standing on its first row; planned already.
  void StartWindow(ClientDataSet& orders);
  // The order of the current row of `orders`, read whole; the window's
  // orders are asked in their order.
  BackupOrder Read(const ClientDataSet& orders);
  // The set of orders whose first is the one asked next, when one starts
  // there; empty otherwise.
  std::span<const PeriodOrder> SetStartingHere() const;
  // An order restored, and the rows its restorers held: the read ahead
  // frees them on its own thread (BackupReadAhead::Retire).
  void Retire(BackupOrder order, std::vector<ResultSet> rows);

  // How many reads the read ahead answered.
  std::uint64_t TakenAhead() const { return reader_.TakenAhead(); }

 private:
  Connection& backup_;
  BackupOrderReader reader_;
  std::optional<BackupReadAhead> ahead_;
  std::vector<PeriodOrder> window_;
  std::size_t next_ = 0;         // of window_, the order asked next
  std::deque<BackupOrder> set_;  // what the set in hand read of its orders not yet asked
};

}  // namespace vorlacim
