/*
 * Opens and closes the attachment to a Firebird database and sends statements through it. Connect
 * builds the attachment from the parameter list and the drive map and stores it in Impl; Select
 * and ExecuteDirect go through Attached, which connects first, traces, runs the clock and drops a
 * lost attachment. Writes use the autocommit transaction, or one shared transaction while a
 * WriteBatch has set the batching flag in Impl. A moved-from connection has no Impl, so several
 * methods test for it or create it anew.
 */
#include "connection.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "attachment_params.h"
#include "connection_impl.h"
#include "database_error.h"
#include "fb_status.h"
#include "path_map.h"

namespace vorlacim {

// options_ is read from params_, which works because the class declares params_ first. Later edits
// through Params() do not reach the options, while Connect reads the list again for the database
// string.
Connection::Connection(std::string name, ParamList params, DriveMap drives)
    : name_(std::move(name)),
      params_(std::move(params)),
      options_(ReadConnectionOptions(params_)),
      impl_(std::make_unique<Impl>()) {
  impl_->drives = std::move(drives);
}

Connection::~Connection() = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

void Connection::SetDriveMap(DriveMap drives) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  impl_->drives = std::move(drives);
}

const DriveMap& Connection::Drives() const {
  static const DriveMap kNone;
  return impl_ ? impl_->drives : kNone;
}

bool Connection::Connected() const { return impl_ && static_cast<bool>(impl_->db); }

void Connection::Connect() {
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->db) return;
  const std::string database = MapDatabaseString(params_.Get("DataBase"), impl_->drives);
  const std::string dpb = fb::AttachmentParams(params_, options_.dialect);

  fb::Database db;
  fb::Status status;
  isc_attach_database(status, static_cast<short>(database.size()), database.c_str(), db.get(),
                      static_cast<short>(dpb.size()), dpb.data());
  try {
    fb::check(status, "isc_attach_database");
  } catch (const DatabaseError& failure) {
    // A path alone names no server: a network failure there means the
    // client had no embedded engine to open it and tried a local server.
    if (failure.gdscode() == isc_network_error && EmbeddedDatabaseFile(params_.Get("DataBase"), impl_->drives)) {
      throw EmbeddedEngineMissing(failure);
    }
    throw;
  }
  // Attaching and allocating work on locals, and impl_->db is filled after the last of them, so a
  // throw up to here leaves the connection unconnected.
  fb::Statement statement(db);

  impl_->dialect = options_.dialect;
  impl_->read_tpb = fb::TransactionParams(true, options_);
  impl_->write_tpb = fb::TransactionParams(false, options_, true);
  impl_->batch_tpb = fb::TransactionParams(false, options_);
  impl_->db = std::move(db);
  impl_->statement = std::move(statement);
  ++impl_->attachment;
}

std::uint64_t Connection::Attachment() const { return impl_ ? impl_->attachment : 0; }

std::chrono::steady_clock::duration Connection::StatementElapsed() const { return clock_.Elapsed(); }

std::chrono::steady_clock::duration Connection::StatementClock::Elapsed() const {
  // A single load, so that a Stop() on the thread running the statement cannot turn the value into
  // kIdle between the test and the subtraction.
  const std::chrono::steady_clock::rep started = started_.load();
  if (started == kIdle) return {};
  const auto elapsed =
      std::chrono::steady_clock::now().time_since_epoch() - std::chrono::steady_clock::duration(started);
  return std::max(elapsed, std::chrono::steady_clock::duration::zero());
}

void Connection::Disconnect() {
  if (impl_) impl_->Drop();
}

void Connection::DropIfGone() {
  if (!Connected()) return;
  // Starting a transaction is a round trip to the server, and a client call
  // every client library offers.
  try {
    fb::Transaction probe(impl_->db, impl_->read_tpb);
  } catch (const DatabaseError&) {
    // Any DatabaseError from the probe counts as gone, not just ConnectionLost.
    impl_->Drop();
  }
}

ResultSet Connection::Select(std::string_view sql) {
  return Attached(sql, {}, [&](const std::string& text) { return impl_->RunSelect(text); });
}

void Connection::ExecuteDirect(std::string_view sql) {
  Attached(sql, {}, [&](const std::string& text) {
    fb::ExecuteImmediate(impl_->db, &impl_->WriteTransaction(), text, text, impl_->dialect);
  });
}

void Connection::TraceAsRun(std::string_view sql, std::span<const SqlParam> params) {
  Connect();
  impl_->Trace(sql, params);
}

Connection::WriteBatch::WriteBatch(Connection& connection) : connection_(connection) {
  // Connect comes before the flag: if it throws, no destructor runs to clear batching again.
  connection_.Connect();
  connection_.impl_->batching = true;
}

Connection::WriteBatch::~WriteBatch() {
  if (!open_ || !connection_.impl_) return;
  connection_.impl_->batching = false;
  connection_.impl_->batch_tr.Rollback();
}

void Connection::WriteBatch::Commit() {
  Impl& impl = *connection_.impl_;
  open_ = false;
  impl.batching = false;
  // The batch transaction starts with the first write, so a batch without writes has none to
  // commit.
  if (impl.batch_tr) impl.batch_tr.Commit();
}

void Connection::SetTrace(std::function<void(std::string_view, std::span<const SqlParam>)> trace) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  impl_->trace = std::move(trace);
}

void Connection::SetTrace(std::function<void(std::string_view)> trace) {
  // An empty function wrapped in the lambda would look set to Impl::Trace and throw when called,
  // so it is passed on as empty.
  if (!trace) return SetTrace(std::function<void(std::string_view, std::span<const SqlParam>)>());
  SetTrace([trace = std::move(trace)](std::string_view sql, std::span<const SqlParam>) { trace(sql); });
}

}  // namespace vorlacim
