#include "connection.h"
#include "read_ahead.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "attachment_params.h"
#include "database_error.h"
#include "fb_handles.h"
#include "fb_statement.h"
#include "fb_status.h"

namespace vorlacim {
namespace {

// The statements the system prepares are a fixed few; a caller that prepared
// texts without end would only empty the cache now and then.
constexpr std::size_t kMaxPrepared = 256;

}  // namespace

struct Connection::Impl {
  DriveMap drives;
  unsigned dialect = 3;
  std::string read_tpb;
  std::string write_tpb;
  std::string batch_tpb;
  // Declared in this order so that the statements go first, then the
  // transactions, then the attachment.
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
  // Statements with parameters, prepared once per attachment.
  std::map<std::string, std::unique_ptr<fb::PreparedStatement>, std::less<>> prepared;
  std::uint64_t attachment = 0;
  std::function<void(std::string_view, std::span<const SqlParam>)> trace;
  ReadAhead* read_ahead = nullptr;

  // Nothing is pending in either transaction: the reads changed nothing and
  // every write was committed when it ended.
  void Drop() noexcept {
    prepared.clear();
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

  ResultSet RunPrepared(const std::string& sql, std::span<const SqlParam> params, bool select) {
    fb::Transaction& tr = select ? ReadTransaction() : WriteTransaction();
    return PreparedFor(tr, sql).Run(db, tr, params, select);
  }

  fb::PreparedStatement& PreparedFor(fb::Transaction& tr, const std::string& sql) {
    const auto known = prepared.find(sql);
    if (known != prepared.end()) return *known->second;
    if (prepared.size() >= kMaxPrepared) prepared.clear();
    auto fresh = std::make_unique<fb::PreparedStatement>(db, tr, sql, dialect);
    return *prepared.emplace(sql, std::move(fresh)).first->second;
  }
};

Connection::Connection(std::string name, ParamList params, DriveMap drives)
    : name_(std::move(name)), params_(std::move(params)), impl_(std::make_unique<Impl>()) {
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

void Connection::SetReadAhead(ReadAhead* read_ahead) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  impl_->read_ahead = read_ahead;
}

bool Connection::Connected() const { return impl_ && static_cast<bool>(impl_->db); }

void Connection::Connect() {
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->db) return;
  const unsigned dialect = fb::DialectOf(params_);
  const std::string database = MapDatabaseString(params_.Get("DataBase"), impl_->drives);
  const std::string dpb = fb::AttachmentParams(params_, dialect);

  fb::Database db;
  fb::Status status;
  isc_attach_database(status, static_cast<short>(database.size()), database.c_str(), db.get(),
                      static_cast<short>(dpb.size()), dpb.data());
  fb::check(status, "isc_attach_database");
  fb::Statement statement(db);

  const bool wait = !EqualsIgnoreCase(params_.Get("WaitOnLocks"), "False");
  impl_->dialect = dialect;
  const int lock_timeout = fb::LockTimeoutOf(params_);
  impl_->read_tpb = fb::TransactionParams(true, wait, lock_timeout);
  impl_->write_tpb = fb::TransactionParams(false, wait, lock_timeout, true);
  impl_->batch_tpb = fb::TransactionParams(false, wait, lock_timeout);
  impl_->db = std::move(db);
  impl_->statement = std::move(statement);
  ++impl_->attachment;
}

std::uint64_t Connection::Attachment() const { return impl_ ? impl_->attachment : 0; }

std::chrono::steady_clock::duration Connection::StatementElapsed() const { return clock_.Elapsed(); }

std::chrono::steady_clock::duration Connection::StatementClock::Elapsed() const {
  const std::chrono::steady_clock::rep started = started_.load();
  if (started == kIdle) return {};
  const auto elapsed =
      std::chrono::steady_clock::now().time_since_epoch() - std::chrono::steady_clock::duration(started);
  return std::max(elapsed, std::chrono::steady_clock::duration::zero());
}

void Connection::Disconnect() {
  if (impl_) impl_->Drop();
}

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
  } catch (const DatabaseError& error) {
    if (IsConnectionLost(error)) impl_->Drop();
    throw;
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

ResultSet Connection::Select(std::string_view sql, std::span<const SqlParam> params) {
  if (impl_ && impl_->read_ahead) {
    // Attached as for a query run here, so that only where the rows come from differs.
    Connect();
    if (std::optional<ResultSet> ready = impl_->read_ahead->Take(sql, params)) {
      impl_->Trace(sql, params);
      return std::move(*ready);
    }
  }
  return Attached(sql, params, [&](const std::string& text) { return impl_->RunPrepared(text, params, true); });
}

void Connection::Execute(std::string_view sql, std::span<const SqlParam> params) {
  Attached(sql, params, [&](const std::string& text) { impl_->RunPrepared(text, params, false); });
}

Connection::WriteBatch::WriteBatch(Connection& connection) : connection_(connection) {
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
  if (impl.batch_tr) impl.batch_tr.Commit();
}

void Connection::SetTrace(std::function<void(std::string_view, std::span<const SqlParam>)> trace) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  impl_->trace = std::move(trace);
}

void Connection::SetTrace(std::function<void(std::string_view)> trace) {
  if (!trace) return SetTrace(std::function<void(std::string_view, std::span<const SqlParam>)>());
  SetTrace([trace = std::move(trace)](std::string_view sql, std::span<const SqlParam>) { trace(sql); });
}

}  // namespace vorlacim
