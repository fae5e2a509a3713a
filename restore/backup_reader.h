#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "backup_queries.h"
#include "backup_read_ahead.h"
#include "connection.h"
#include "dataset.h"
#include "key_query.h"
#include "prepared_query.h"
#include "result_set.h"

namespace vorlacim {

// The reads by order of one backup database, made for its scan: each read
// a prepared query of the backup connection. With the read ahead on, a
// worker (BackupReadAhead) runs them ahead over the period's orders while the
// restorers wait for the live database, and a read it has done is handed
// over instead of run, traced on the backup connection at the moment it is
// asked, as if it ran then. `orders` is the database's period orders,
// left standing on its first row.
class BackupReader {
 public:
  BackupReader(Connection& backup, ClientDataSet& orders, bool read_ahead);

  // The rows of `query`, a read of kind `read`: the read ahead's result
  // when it has one, or else the query run here (SelectByKey).
  ResultSet Rows(BackupRead read, const KeyQuery& query);

  // How many reads the read ahead answered.
  std::uint64_t TakenAhead() const { return taken_; }

 private:
  Connection& backup_;
  std::array<std::optional<PreparedQuery>, kBackupReads> queries_;
  std::optional<BackupReadAhead> ahead_;
  std::uint64_t taken_ = 0;
};

}  // namespace vorlacim
