#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "backup_queries.h"
#include "connection.h"
#include "result_set.h"
#include "sql_param.h"

namespace vorlacim {

// The keys of one period order, as the read ahead plans its reads.
struct PlannedOrder {
  std::string station;
  std::string number;
  bool formulas = false;  // the order says it has some
};

// A worker thread that runs a backup database's reads by order ahead of
// their moment, on an attachment of its own to the same database, and holds
// their results until they are taken. Only for a database nobody writes
// while it is read: a result read early must be the result read on time.
// For each order it reads what RestoreOrder asks, in the same order: the
// delivery, the items, the formulas when the order says it has some, then
// each formula's components in the order fetched. At most `depth` results
// wait to be taken. A read that failed is held as failed, so that the
// reader runs it itself. Stops, joins the worker and detaches when it ends.
class BackupReadAhead {
 public:
  BackupReadAhead(const Connection& backup, std::vector<PlannedOrder> orders, std::size_t depth);
  ~BackupReadAhead();
  BackupReadAhead(const BackupReadAhead&) = delete;
  BackupReadAhead& operator=(const BackupReadAhead&) = delete;

  // The result read for exactly this read with these values, dropping the
  // ones read for reads gone past; waits while the worker is still on its
  // way. nullopt: none, or it failed.
  std::optional<ResultSet> Take(BackupRead read, std::span<const SqlParam> params);

 private:
  struct Entry {
    BackupRead read;
    std::vector<SqlParam> params;
    std::optional<ResultSet> result;
  };
  struct Stopped {};

  void Work(std::string name, ParamList params, DriveMap drives, std::vector<PlannedOrder> orders);
  void Push(Entry entry);  // waits for room; throws Stopped when ending

  const std::size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> ready_;
  bool stop_ = false;
  bool done_ = false;
  std::thread worker_;
};

}  // namespace vorlacim
