/*
 * Runs a query once at construction, then hands out its rows in batches through one statement and
 * its result buffers. The attachment number noted after that run ties the cursor to its
 * attachment, and both fetching and destruction compare it before using the handle. Once the rows
 * end or a fetch fails, later fetches return the columns alone.
 */
#include "query_cursor.h"

#include <utility>

#include "connection_impl.h"

namespace vorlacim {

struct QueryCursor::Handles {
  fb::Statement statement;
  fb::ResultBuffers result;
};

QueryCursor::QueryCursor(Connection& connection, std::string sql)
    : connection_(connection), sql_(std::move(sql)), handles_(std::make_unique<Handles>()) {
  connection_.Attached(sql_, {}, [&](const std::string& text) {
    Connection::Impl& impl = *connection_.impl_;
    fb::Transaction& tr = impl.ReadTransaction();
    handles_->statement = fb::Statement(impl.db);
    fb::Prepare(tr, handles_->statement, text, impl.dialect, handles_->result.get());
    handles_->result.Describe(handles_->statement, impl.dialect, text);
    fb::Execute(tr, handles_->statement, text, impl.dialect, nullptr);
  });
  // Read after the run, which may itself have attached anew.
  attachment_ = connection_.Attachment();
}

QueryCursor::~QueryCursor() {
  // A statement of an attachment that is gone has no handle left to free.
  if (!connection_.Connected() || connection_.Attachment() != attachment_) handles_->statement.Forget();
}

ResultSet QueryCursor::Fetch(std::size_t limit) {
  ResultSet rows = fb::Columns(handles_->result.get());
  if (ended_) return rows;
  // Being connected is not enough: a cursor opened on attachment 3 must fail once the connection
  // is on 4.
  if (!connection_.Connected() || connection_.Attachment() != attachment_) {
    ended_ = true;
    throw DatabaseError("isc_dsql_fetch", {"a conexão da consulta foi encerrada"}, 0, 0, sql_);
  }
  Connection::Impl& impl = *connection_.impl_;
  connection_.clock_.Start();
  // Stops the clock on return and on throw alike.
  struct Stopped {
    Connection& connection;
    ~Stopped() { connection.clock_.Stop(); }
  } stopped{connection_};
  try {
    if (!fb::FetchSome(impl.db, impl.ReadTransaction(), handles_->statement, handles_->result.get(), impl.dialect,
                       sql_, limit, rows)) {
      // Rows gathered before the end are still returned below.
      ended_ = true;
      handles_->statement.CloseCursor();
    }
  } catch (const ConnectionLost&) {
    ended_ = true;
    handles_->statement.Forget();
    impl.Drop();
    throw;
  } catch (...) {
    ended_ = true;
    throw;
  }
  return rows;
}

}  // namespace vorlacim
