#include "backup_read_ahead.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "param_list.h"

namespace vorlacim {

BackupReadAhead::BackupReadAhead(const Connection& backup, std::size_t depth)
    : depth_(std::max<std::size_t>(depth, 1)) {
  try {
    worker_ = std::thread(&BackupReadAhead::Work, this, backup.Name(), backup.Params(), backup.Drives());
  } catch (const std::system_error&) {
    done_ = true;  // no worker: the scan reads every order itself
  }
}

BackupReadAhead::~BackupReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void BackupReadAhead::Plan(std::vector<PeriodOrder> orders) {
  {
    std::lock_guard lock(mutex_);
    for (PeriodOrder& order : orders) planned_.push_back(std::move(order));
  }
  changed_.notify_all();
}

void BackupReadAhead::Finish() {
  {
    std::lock_guard lock(mutex_);
    planned_all_ = true;
  }
  changed_.notify_all();
}

std::vector<PeriodOrder> BackupReadAhead::NextSet() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop_ || planned_all_ || !planned_.empty(); });
  if (stop_) throw Stopped{};
  std::vector<PeriodOrder> set;
  while (!planned_.empty() && set.size() < kSetOrders) {
    set.push_back(std::move(planned_.front()));
    planned_.pop_front();
  }
  return set;
}

void BackupReadAhead::Work(std::string name, ParamList params, DriveMap drives) {
  try {
    // The worker's own attachment and queries, made, used and closed on
    // this thread only.
    Connection connection(std::move(name), std::move(params), std::move(drives));
    connection.Connect();
    BackupOrderReader reader(connection);
    bool lost = false;
    // By the scan's sets: kSetOrders consecutive period orders, as planned.
    while (!lost) {
      const std::vector<PeriodOrder> set = NextSet();
      if (set.empty()) break;
      FreeRetired();
      std::vector<BackupOrder> parts = reader.ReadSet(set);
      std::vector<BackupOrder> read;
      for (std::size_t i = 0; i < set.size() && !lost; ++i) {
        read.push_back(reader.ReadPrepared(set[i], &parts[i]));
        read.back().set_reads = std::move(parts[i].set_reads);
        // A lost attachment answers nothing more; the scan finds that out itself.
        lost = read.back().Damage() != nullptr && read.back().Damage()->connection_lost;
      }
      Push(std::move(read));
    }
  } catch (const Stopped&) {
  } catch (const std::exception&) {
    // Whatever the worker did not read, the scan reads itself.
  }
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
}

void BackupReadAhead::FreeRetired() {
  std::vector<BackupOrder> orders;
  std::vector<ResultSet> rows;
  {
    std::lock_guard lock(mutex_);
    orders.swap(retired_orders_);
    rows.swap(retired_rows_);
  }
}

void BackupReadAhead::Retire(BackupOrder order, std::vector<ResultSet> rows) {
  std::lock_guard lock(mutex_);
  // Once the worker has ended, whatever is retired is freed by the caller.
  if (done_) return;
  retired_orders_.push_back(std::move(order));
  for (ResultSet& set : rows) retired_rows_.push_back(std::move(set));
}

void BackupReadAhead::Push(std::vector<BackupOrder> set) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop_ || ready_.empty() || ready_.size() + set.size() <= depth_; });
  if (stop_) throw Stopped{};
  for (BackupOrder& order : set) ready_.push_back(std::move(order));
  lock.unlock();
  changed_.notify_all();
}

std::optional<BackupOrder> BackupReadAhead::Take(std::string_view station, std::string_view number) {
  std::unique_lock lock(mutex_);
  // The worker is normally ahead; when it is not, its next order is as a
  // rule the one asked for, and waiting for it costs less than reading twice.
  changed_.wait(lock, [&] { return done_ || !ready_.empty(); });
  const auto match = std::find_if(ready_.begin(), ready_.end(), [&](const BackupOrder& order) {
    return order.key.station == station && order.key.number == number;
  });
  if (match == ready_.end()) return std::nullopt;
  std::optional<BackupOrder> order = std::move(*match);
  ready_.erase(ready_.begin(), match + 1);
  // The worker waits for room for a whole set: waking it for less only
  // hands the processor back and forth.
  const bool room = ready_.size() + kSetOrders <= depth_;
  lock.unlock();
  if (room) changed_.notify_all();
  return order;
}

}  // namespace vorlacim
