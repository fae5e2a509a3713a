#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backup_order.h"
#include "connection.h"

namespace vorlacim {

// A worker thread that reads a backup database's period orders whole ahead
// of their moment (BackupOrderReader::ReadSet and ReadPrepared), on an
// attachment of its own to the same database, and holds them until they
// are taken. The scan plans the orders as it fetches them, so that the
// period query runs once. Its own
// attachment, because the scan's connection traces what it runs and times
// its statements on the scan's thread, and the scan keeps using it for what
// the worker could not read. Only for a database nobody writes while it is
// read: an order read early must be the order read on time. At most
// `depth` orders wait to be taken (or one set, when it is larger), handed
// over a set at a time. Stops, joins the worker and detaches
// when it ends.
class BackupReadAhead {
 public:
  BackupReadAhead(const Connection& backup, std::size_t depth);
  ~BackupReadAhead();
  BackupReadAhead(const BackupReadAhead&) = delete;
  BackupReadAhead& operator=(const BackupReadAhead&) = delete;

  // The next period orders to read, in their order (whole sets, but for
  // the period's last).
  void Plan(std::vector<PeriodOrder> orders);
  // Every order is planned: the worker ends once they are read.
  void Finish();

  // The order of these keys as read ahead, dropping the ones read before it;
  // waits while the worker is still on its way. nullopt: it was not read.
  std::optional<BackupOrder> Take(std::string_view station, std::string_view number);

  // What the scan is done with, an order taken and the rows its restorers
  // held, for the worker to free: memory allocated on one thread and freed
  // on another makes both wait for the allocator's lock.
  void Retire(BackupOrder order, std::vector<ResultSet> rows);

 private:
  struct Stopped {};

  void Work(std::string name, ParamList params, DriveMap drives);
  // Waits for planned orders; empty once all are read.
  std::vector<PeriodOrder> NextSet();
  void Push(std::vector<BackupOrder> set);  // waits for room; throws Stopped when ending
  void FreeRetired();

  const std::size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<BackupOrder> ready_;
  std::deque<PeriodOrder> planned_;
  std::vector<BackupOrder> retired_orders_;
  std::vector<ResultSet> retired_rows_;
  bool planned_all_ = false;
  bool stop_ = false;
  bool done_ = false;
  std::thread worker_;
};

}  // namespace vorlacim
