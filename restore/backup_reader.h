#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backup_order.h"
#include "backup_read_ahead.h"
#include "connection.h"
#include "dataset.h"

namespace vorlacim {

// The orders of one backup database, read whole for its scan on the backup
// connection. With the read ahead on, a worker (BackupReadAhead) reads them
// ahead while the restorers wait for the live database, and what it read is
// handed over instead of run, traced on the backup connection at the moment
// it is asked, as if it ran then. `period_query` gives the database's
// period orders, as the scan reads them.
class BackupReader {
 public:
  BackupReader(Connection& backup, const std::string& period_query, bool read_ahead);

  // The order of the current row of `orders`, read whole.
  BackupOrder Read(const ClientDataSet& orders);

  // How many reads the read ahead answered.
  std::uint64_t TakenAhead() const { return reader_.TakenAhead(); }

 private:
  BackupOrderReader reader_;
  std::optional<BackupReadAhead> ahead_;
};

}  // namespace vorlacim
