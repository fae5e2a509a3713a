#include "read_ahead.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace vorlacim {
namespace {

bool SameParams(std::span<const SqlParam> a, std::span<const SqlParam> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SqlParam& x, const SqlParam& y) {
    return x.kind == y.kind && x.text == y.text && x.integer == y.integer;
  });
}

}  // namespace

ReadAhead::Entry ReadAhead::Reader::Run(std::string_view sql, std::vector<SqlParam> params) {
  Entry entry{std::string(sql), std::move(params), std::nullopt};
  try {
    entry.result = connection_.Select(entry.sql, entry.params);
  } catch (const std::exception&) {
    // Left for the source to run and fail at its own moment, with its own report.
  }
  return entry;
}

void ReadAhead::Reader::Read(std::string_view sql, std::vector<SqlParam> params) {
  owner_.Push(Run(sql, std::move(params)));
}

std::optional<ResultSet> ReadAhead::Reader::ReadKept(std::string_view sql, std::vector<SqlParam> params) {
  Entry entry = Run(sql, std::move(params));
  std::optional<ResultSet> kept = entry.result;
  owner_.Push(std::move(entry));
  return kept;
}

ReadAhead::ReadAhead(Connection& source, std::size_t depth, std::function<void(Reader&)> plan)
    : source_(source), depth_(std::max<std::size_t>(depth, 1)) {
  try {
    worker_ = std::thread(&ReadAhead::Work, this, source.Name(), source.Params(), source.Drives(),
                          std::move(plan));
  } catch (const std::system_error&) {
    done_ = true;  // no worker: the source runs every query itself
  }
  source_.SetReadAhead(this);
}

ReadAhead::~ReadAhead() {
  source_.SetReadAhead(nullptr);
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void ReadAhead::Work(std::string name, ParamList params, DriveMap drives, std::function<void(Reader&)> plan) {
  try {
    // The worker's own attachment, made, used and closed on this thread only.
    Connection connection(std::move(name), std::move(params), std::move(drives));
    connection.Connect();
    Reader reader(*this, connection);
    plan(reader);
  } catch (const Stopped&) {
  } catch (const std::exception&) {
    // Whatever the worker did not read, the source reads itself.
  }
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
}

void ReadAhead::Push(Entry entry) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop_ || ready_.size() < depth_; });
  if (stop_) throw Stopped{};
  ready_.push_back(std::move(entry));
  lock.unlock();
  changed_.notify_all();
}

std::optional<ResultSet> ReadAhead::Take(std::string_view sql, std::span<const SqlParam> params) {
  std::unique_lock lock(mutex_);
  // The worker is normally ahead; when it is not, its next result is as a
  // rule the one asked for, and waiting for it costs less than reading twice.
  changed_.wait(lock, [&] { return done_ || !ready_.empty(); });
  const auto match = std::find_if(ready_.begin(), ready_.end(), [&](const Entry& entry) {
    return entry.sql == sql && SameParams(entry.params, params);
  });
  if (match == ready_.end()) return std::nullopt;
  std::optional<ResultSet> result = std::move(match->result);
  // The results before it were read for queries the source has gone past.
  ready_.erase(ready_.begin(), match + 1);
  if (result) ++taken_;
  lock.unlock();
  changed_.notify_all();
  return result;
}

std::uint64_t ReadAhead::Taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

}  // namespace vorlacim
