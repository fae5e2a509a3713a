#pragma once

// Private to data/: what a connection holds while attached, for the
// connection itself and for the prepared queries made on it.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "connection.h"
#include "database_error.h"
#include "fb_handles.h"
#include "fb_statement.h"

namespace vorlacim {

struct Connection::Impl {
  DriveMap drives;
  unsigned dialect = 3;
  std::string read_tpb;
  std::string write_tpb;
  std::string batch_tpb;
  // Declared in this order so that the statement goes first, then the
  // transactions, then the attachment. Prepared queries are their users';
  // they forget their handles once the attachment is gone.
  fb::Database db;
  // Read committed sees every insert committed before the query, so one
  // read-only transaction serves every Select of the attachment.
  fb::Transaction read_tr;
  // Autocommit: every statement is committed by the server as it ends.
  fb::Transaction write_tr;
  // While a WriteBatch is open: the writes, committed together.
  fb::Transaction batch_tr;
  bool batching = false;
  // Queries without parameters, one after the other.
  fb::Statement statement;
  fb::ResultBuffers result;
  std::uint64_t attachment = 0;
  std::function<void(std::string_view, std::span<const SqlParam>)> trace;

  // Nothing is pending in either transaction: the reads changed nothing and
  // every write was committed when it ended.
  void Drop() noexcept {
    statement.Free();
    batch_tr.Rollback();
    write_tr.Rollback();
    read_tr.Rollback();
    db.Detach();
  }

  fb::Transaction& ReadTransaction() {
    if (!read_tr) read_tr = fb::Transaction(db, read_tpb);
    return read_tr;
  }
  fb::Transaction& WriteTransaction() {
    if (batching) {
      if (!batch_tr) batch_tr = fb::Transaction(db, batch_tpb);
      return batch_tr;
    }
    if (!write_tr) write_tr = fb::Transaction(db, write_tpb);
    return write_tr;
  }

  void Trace(std::string_view sql, std::span<const SqlParam> params = {}) const {
    if (trace) trace(sql, params);
  }

  ResultSet RunSelect(const std::string& sql) {
    fb::Transaction& tr = ReadTransaction();
    fb::Prepare(tr, statement, sql, dialect, result.get());
    result.Describe(statement, dialect, sql);
    fb::Execute(tr, statement, sql, dialect, nullptr);
    return fb::Fetch(db, tr, statement, result.get(), dialect, sql);
  }
};


// Connects, traces and runs; a lost attachment is dropped, so that the next
// call attaches anew.
template <typename Run>
auto Connection::Attached(std::string_view sql, std::span<const SqlParam> params, Run run) {
  Connect();
  const std::string text(sql);
  impl_->Trace(text, params);
  clock_.Start();
  struct Stopped {
    StatementClock& clock;
    ~Stopped() { clock.Stop(); }
  } stopped{clock_};
  try {
    return run(text);
  } catch (const ConnectionLost&) {
    impl_->Drop();
    throw;
  }
}

}  // namespace vorlacim
