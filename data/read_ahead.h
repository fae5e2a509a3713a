#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "connection.h"
#include "sql_param.h"

namespace vorlacim {

// Prepared queries run ahead of their moment on a worker thread, on an
// attachment of its own to the source connection's database, and handed to
// the source connection's Select(sql, params) when it asks the same text
// with the same values. Only for a database nobody writes while it is read
// (a backup): a result read early must be the result read on time.
//
// The plan runs on the worker and asks its queries in the order the source
// will ask them; at most `depth` results wait to be taken. A query the worker
// could not run, or one it did not foresee, is run by the source itself at
// its own moment, as if there were no read ahead. Ends (stops the worker,
// joins it, detaches from the source) in its destructor, whatever the state.
class ReadAhead {
  struct Entry {
    std::string sql;
    std::vector<SqlParam> params;
    std::optional<ResultSet> result;  // nullopt: the worker's run failed
  };

 public:
  class Reader {
   public:
    // Runs the query and queues its result (or its failure) for the source.
    void Read(std::string_view sql, std::vector<SqlParam> params);
    // The same, and a copy of the result for the plan (nullopt: it failed).
    std::optional<ResultSet> ReadKept(std::string_view sql, std::vector<SqlParam> params);

   private:
    friend class ReadAhead;
    Reader(ReadAhead& owner, Connection& connection) : owner_(owner), connection_(connection) {}
    Entry Run(std::string_view sql, std::vector<SqlParam> params);
    ReadAhead& owner_;
    Connection& connection_;
  };

  ReadAhead(Connection& source, std::size_t depth, std::function<void(Reader&)> plan);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // For the source connection: the result read ahead for exactly this text
  // and these values, dropping the ones read for queries it went past.
  // nullopt: none (or it failed); the caller runs the query itself.
  std::optional<ResultSet> Take(std::string_view sql, std::span<const SqlParam> params);

  // How many results the source took instead of running the query.
  std::uint64_t Taken() const;

 private:
  struct Stopped {};

  void Work(std::string name, ParamList params, DriveMap drives, std::function<void(Reader&)> plan);
  void Push(Entry entry);  // waits for room; throws Stopped when ending

  Connection& source_;
  const std::size_t depth_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> ready_;
  bool stop_ = false;
  bool done_ = false;
  std::uint64_t taken_ = 0;
  std::thread worker_;
};

}  // namespace vorlacim
