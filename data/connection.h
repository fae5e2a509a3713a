#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "connection_options.h"
#include "param_list.h"
#include "path_map.h"
#include "result_set.h"
#include "sql_param.h"

namespace vorlacim {

class PreparedQuery;

// A connection of the data module with its parameter list. It connects on
// demand (Select, ExecuteDirect) with the list's User_Name, Password and
// RoleName, no connection character set unless ServerCharSet names one, and
// the database string of "DataBase" mapped through the drive map; the list's
// dialect and lock waiting are read once, as the connection is made, into
// its options. Move-only; the destructor disconnects and never throws.
class Connection {
 public:
  Connection(std::string name, ParamList params, DriveMap drives = {});
  ~Connection();
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& Name() const { return name_; }
  ParamList& Params() { return params_; }
  const ParamList& Params() const { return params_; }
  const ConnectionOptions& Options() const { return options_; }
  void SetDriveMap(DriveMap drives);
  const DriveMap& Drives() const;

  bool Connected() const;
  void Connect();     // throws DatabaseError or UnmappedPathError
  void Disconnect();  // never throws
  // Asks the server one question that runs no statement, so the trace stays
  // as it is; an attachment that does not answer is dropped, so that the next
  // call attaches anew. Never throws.
  void DropIfGone();

  // Runs a query and fetches every row, BLOBs whole. Read committed: one
  // read-only transaction of the attachment serves every query and sees
  // every statement committed before it.
  ResultSet Select(std::string_view sql);
  // Runs one statement, committed on its own as it ends (an autocommit
  // transaction of the attachment); a failing one leaves nothing behind.
  void ExecuteDirect(std::string_view sql);

  // Writes to the trace an execution whose rows another attachment of the
  // same database read, as if it had run here (connecting first, as it
  // would have).
  void TraceAsRun(std::string_view sql, std::span<const SqlParam> params);

  // Counts attachments: changes whenever the connection attaches anew, so
  // that what was learnt about one attachment is not taken for the next.
  std::uint64_t Attachment() const;

  // How long the statement in flight has been running (zero when none is),
  // for telling the operator that the database is keeping the run waiting.
  // Safe to call from any thread.
  std::chrono::steady_clock::duration StatementElapsed() const;

  // Gathers the connection's writes (ExecuteDirect, PreparedQuery::Execute) in one
  // transaction until Commit; rolls them back when it ends uncommitted. For
  // loading data, never for the restore, whose every statement takes effect
  // on its own.
  class WriteBatch {
   public:
    explicit WriteBatch(Connection& connection);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    void Commit();

   private:
    Connection& connection_;
    bool open_ = true;
  };

  // Called before every execution with its statement text and, for a
  // prepared statement, its parameter values (for --trace-sql).
  void SetTrace(std::function<void(std::string_view sql, std::span<const SqlParam> params)> trace);
  void SetTrace(std::function<void(std::string_view sql)> trace);

 private:
  friend class PreparedQuery;
  friend class QueryCursor;
  struct Impl;
  template <typename Run>
  auto Attached(std::string_view sql, std::span<const SqlParam> params, Run run);
  // When the statement in flight started, read from other threads; a move
  // takes the value along (no statement is in flight then).
  class StatementClock {
   public:
    StatementClock() = default;
    StatementClock(StatementClock&& other) noexcept : started_(other.started_.load()) {}
    StatementClock& operator=(StatementClock&& other) noexcept {
      started_ = other.started_.load();
      return *this;
    }
    void Start() { started_ = std::chrono::steady_clock::now().time_since_epoch().count(); }
    void Stop() { started_ = kIdle; }
    std::chrono::steady_clock::duration Elapsed() const;

   private:
    static constexpr std::chrono::steady_clock::rep kIdle = std::numeric_limits<std::chrono::steady_clock::rep>::min();
    std::atomic<std::chrono::steady_clock::rep> started_{kIdle};
  };

  std::string name_;
  ParamList params_;
  ConnectionOptions options_;
  std::unique_ptr<Impl> impl_;
  StatementClock clock_;
};

}  // namespace vorlacim
