#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "backup_queries.h"
#include "connection.h"
#include "database_error.h"
#include "dataset.h"
#include "key_query.h"
#include "prepared_query.h"
#include "result_set.h"
#include "sql_param.h"

namespace vorlacim {

// One period order's key, and whether it has formulas to read, as its
// header row says: the one place where QdeFormulas is asked.
struct PeriodOrder {
  std::string station;
  std::string number;
  bool formulas = false;
  // The header's QdeFormulas could not be read: the formulas' restorer
  // ends the run with it at its moment.
  std::exception_ptr formulas_unreadable = nullptr;
};
PeriodOrder PeriodOrderOf(const ClientDataSet& orders);

// One read of a backup order's rows of one table: its query and what it
// gave, the rows or the failure.
struct BackupRows {
  BackupRead read = BackupRead::Delivery;
  KeyQuery query;
  std::optional<ResultSet> rows;
  std::exception_ptr failure;  // set exactly when `rows` is not
  // The failure says the backup is damaged or stopped answering (IsDamage),
  // and whether the attachment is gone with it (ConnectionLost).
  bool damaged = false;
  bool connection_lost = false;
  // The rows are this order's part of a set read (BackupOrderReader::ReadSet):
  // taking them runs and traces nothing more.
  bool from_set = false;
};

// A statement run for a set of orders, as the trace shows it.
struct SetRead {
  std::string sql;
  std::vector<SqlParam> params;
};

// A backup order read whole, before any of it is restored: its delivery,
// its items, its formulas (read only when the header says it has some) and
// each formula's components, in the order the formulas were fetched.
struct BackupOrder {
  PeriodOrder key;
  BackupRows delivery;
  BackupRows items;
  std::optional<BackupRows> formulas;
  std::vector<BackupRows> components;
  // On the first order of a set: the set reads run for the whole set.
  std::vector<SetRead> set_reads;

  // The components' read of the formula with these key texts; nullptr when
  // there was none.
  BackupRows* ComponentsOf(std::string_view station, std::string_view number, std::string_view formula);
  // The first read that failed because the backup is damaged or stopped
  // answering; nullptr when none did.
  const BackupRows* Damage() const;
};

// Reads backup orders whole on one backup connection, each kind of read a
// prepared query made at its first use and kept. Where the server refuses the prepared form
// for a key, the literal text decides (SelectByKey).
class BackupOrderReader {
 public:
  explicit BackupOrderReader(Connection& backup);

  // Where the reads given to Read were made.
  enum class Given { ReadAhead, Set };

  // Each read that `given` answered is taken from it: a read of the read
  // ahead (the same order read earlier on another attachment) is traced on
  // this connection as if run here, a set's part is not. The others are run
  // here, one order at a time.
  BackupOrder Read(const PeriodOrder& order, BackupOrder* given = nullptr, Given from = Given::ReadAhead);

  // The reads `partial` left unread, run here in the prepared form only: the
  // read ahead's way, leaving a failed read for the scan to run at its moment.
  BackupOrder ReadPrepared(const PeriodOrder& order, BackupOrder* partial = nullptr);

  // The orders (consecutive orders of the period, at most kSetOrders) read
  // by sets: each table once per station of the set, the rows then handed
  // to their orders. What a set read cannot give (it failed, or an order's
  // keys are not plain) stays unread, for Read or ReadPrepared to read one
  // order at a time, so that a failure is met order by order as without
  // sets. The set reads run are on the first order.
  std::vector<BackupOrder> ReadSet(std::span<const PeriodOrder> orders);

  // How many reads were taken from the read ahead.
  std::uint64_t TakenAhead() const { return taken_; }

 private:
  BackupRows Run(BackupRead kind, KeyQuery query, bool literal_decides);
  // The orders' reads from `given` where it holds them, else from `run`.
  BackupOrder ReadGiven(const PeriodOrder& order, BackupOrder* given,
                        const std::function<BackupRows(BackupRows&)>& take,
                        const std::function<BackupRows(BackupRead, KeyQuery)>& run);
  // A set read's rows, nullopt when it failed; recorded in `runs`.
  std::optional<ResultSet> RunSet(const KeyQuery& query, std::vector<SetRead>& runs);
  // The reads of one order in their order, each made by `run`.
  BackupOrder ReadWith(const PeriodOrder& order, const std::function<BackupRows(BackupRead, KeyQuery)>& run);

  Connection& backup_;
  std::array<std::optional<PreparedQuery>, kBackupReads> queries_;
  std::map<std::string, PreparedQuery> set_queries_;  // by their "?" text
  std::uint64_t taken_ = 0;
};

}  // namespace vorlacim
