#include "backup_read_ahead.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <system_error>
#include <utility>

#include "cell_values.h"
#include "param_list.h"
#include "prepared_query.h"

namespace vorlacim {
namespace {

bool SameParams(std::span<const SqlParam> a, std::span<const SqlParam> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SqlParam& x, const SqlParam& y) {
    return x.kind == y.kind && x.text == y.text && x.integer == y.integer;
  });
}

// The first result column of the name, letter case ignored, as a client
// dataset maps its fields; -1 when there is none.
int ColumnOf(const ResultSet& result, std::string_view name) {
  for (std::size_t i = 0; i < result.columns.size(); ++i) {
    if (EqualsIgnoreCase(result.columns[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

BackupReadAhead::BackupReadAhead(const Connection& backup, std::vector<PlannedOrder> orders, std::size_t depth)
    : depth_(std::max<std::size_t>(depth, 1)) {
  try {
    worker_ = std::thread(&BackupReadAhead::Work, this, backup.Name(), backup.Params(), backup.Drives(),
                          std::move(orders));
  } catch (const std::system_error&) {
    done_ = true;  // no worker: the reader runs every read itself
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

void BackupReadAhead::Work(std::string name, ParamList params, DriveMap drives, std::vector<PlannedOrder> orders) {
  try {
    // The worker's own attachment and queries, made, used and closed on this thread only.
    Connection connection(std::move(name), std::move(params), std::move(drives));
    connection.Connect();
    std::array<std::optional<PreparedQuery>, kBackupReads> queries;
    const auto read = [&](BackupRead kind, const KeyQuery& query) {
      std::optional<PreparedQuery>& prepared = queries[static_cast<std::size_t>(kind)];
      if (!prepared) prepared.emplace(connection, PreparedText(kind));
      Entry entry{kind, query.Params(), std::nullopt};
      try {
        entry.result = prepared->Select(entry.params);
      } catch (const std::exception&) {
        // Left for the reader to run and fail at its own moment, with its own report.
      }
      std::optional<ResultSet> kept = kind == BackupRead::Formulas ? entry.result : std::nullopt;
      Push(std::move(entry));
      return kept;
    };
    for (const PlannedOrder& order : orders) {
      read(BackupRead::Delivery, DeliveryQuery(order.station, order.number));
      read(BackupRead::Items, ItemsQuery(order.station, order.number));
      if (!order.formulas) continue;
      const std::optional<ResultSet> formulas = read(BackupRead::Formulas, FormulasQuery(order.station, order.number));
      if (!formulas) continue;
      const int station = ColumnOf(*formulas, "ESTACAO");
      const int number = ColumnOf(*formulas, "NPEDIDO");
      const int formula = ColumnOf(*formulas, "NFORMULA");
      if (station < 0 || number < 0 || formula < 0) continue;
      // In the order fetched; the formulas dataset keeps it, as every row
      // of one order has the same station and order number.
      for (const std::vector<CellValue>& row : formulas->rows) {
        read(BackupRead::Components, ComponentsQuery(CellText(row[static_cast<std::size_t>(station)]),
                                                     CellText(row[static_cast<std::size_t>(number)]),
                                                     CellText(row[static_cast<std::size_t>(formula)])));
      }
    }
  } catch (const Stopped&) {
  } catch (const std::exception&) {
    // Whatever the worker did not read, the reader reads itself.
  }
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
}

void BackupReadAhead::Push(Entry entry) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop_ || ready_.size() < depth_; });
  if (stop_) throw Stopped{};
  ready_.push_back(std::move(entry));
  lock.unlock();
  changed_.notify_all();
}

std::optional<ResultSet> BackupReadAhead::Take(BackupRead read, std::span<const SqlParam> params) {
  std::unique_lock lock(mutex_);
  // The worker is normally ahead; when it is not, its next result is as a
  // rule the one asked for, and waiting for it costs less than reading twice.
  changed_.wait(lock, [&] { return done_ || !ready_.empty(); });
  const auto match = std::find_if(ready_.begin(), ready_.end(), [&](const Entry& entry) {
    return entry.read == read && SameParams(entry.params, params);
  });
  if (match == ready_.end()) return std::nullopt;
  std::optional<ResultSet> result = std::move(match->result);
  ready_.erase(ready_.begin(), match + 1);
  lock.unlock();
  changed_.notify_all();
  return result;
}

}  // namespace vorlacim
