#pragma once

#include <cstdint>
#include <optional>

#include "backup_order.h"
#include "backup_read_ahead.h"
#include "connection.h"
#include "dataset.h"

namespace vorlacim {

// The orders of one backup database, read whole for its scan on the backup
// connection. With the read ahead on, a worker (BackupReadAhead) reads them
// ahead while the restorers wait for the live database, and what it read is
// handed over instead of run, traced on the backup connection at the moment
// it is asked, as if it ran then. `orders` is the database's period orders,
// left standing on its first row.
class BackupReader {
 public:
  BackupReader(Connection& backup, ClientDataSet& orders, bool read_ahead);

  // The order of the current row of `orders`, read whole.
  BackupOrder Read(const ClientDataSet& orders);

  // How many reads the read ahead answered.
  std::uint64_t TakenAhead() const { return reader_.TakenAhead(); }

 private:
  BackupOrderReader reader_;
  std::optional<BackupReadAhead> ahead_;
};

}  // namespace vorlacim
