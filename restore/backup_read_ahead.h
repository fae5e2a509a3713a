#pragma once

#include <cstdint>

#include "connection.h"
#include "dataset.h"
#include "read_ahead.h"

namespace vorlacim {

// Reads a backup database's rows of the period's orders ahead of the
// restorers, on a worker of its own, while they wait for the live database:
// per order the delivery and the items, the formulas when the order says it
// has some, and each formula's components, asked as the restorers ask them.
// The restorers' reads take those results from the backup connection; what
// was not read ahead, or failed, they run themselves as before. Lives while
// one backup database is scanned; `orders` is that database's period orders,
// left standing on its first row.
class BackupReadAhead {
 public:
  BackupReadAhead(Connection& backup, ClientDataSet& orders);

  std::uint64_t Taken() const { return read_ahead_.Taken(); }

 private:
  ReadAhead read_ahead_;
};

}  // namespace vorlacim
