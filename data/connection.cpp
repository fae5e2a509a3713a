#include "connection.h"
#include "read_ahead.h"

#include <ibase.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "database_error.h"
#include "fb_status.h"

namespace vorlacim {
namespace {

// Room for this many columns before a describe has to follow the prepare;
// the widest table of the system has 62.
constexpr int kInitialColumns = 64;
// The statements the system prepares are a fixed few; a caller that prepared
// texts without end would only empty the cache now and then.
constexpr std::size_t kMaxPrepared = 256;
// What the length field of a VARCHAR parameter can hold.
constexpr std::size_t kMaxTextParam = 32765;

// An XSQLDA is a header followed by a variable number of XSQLVARs.
class Sqlda {
 public:
  explicit Sqlda(int columns) { Resize(columns); }
  void Resize(int columns) {
    const std::size_t bytes = XSQLDA_LENGTH(columns);
    storage_.assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t),
                    std::max_align_t{});
    get()->version = SQLDA_VERSION1;
    get()->sqln = static_cast<ISC_SHORT>(columns);
  }
  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(storage_.data()); }

 private:
  std::vector<std::max_align_t> storage_;
};

template <typename T>
T Load(const char* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

void SetTime(DateTime& out, ISC_TIME time) {
  std::tm parts{};
  isc_decode_sql_time(&time, &parts);
  out.hour = parts.tm_hour;
  out.minute = parts.tm_min;
  out.second = parts.tm_sec;
  out.fraction = static_cast<int>(time % 10000);
}

void SetDate(DateTime& out, ISC_DATE date) {
  std::tm parts{};
  isc_decode_sql_date(&date, &parts);
  out.year = parts.tm_year + 1900;
  out.month = parts.tm_mon + 1;
  out.day = parts.tm_mday;
}

std::string BuildDpb(const ParamList& params, unsigned dialect) {
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  auto add_text = [&](char tag, const std::string& value, const char* what) {
    if (value.empty()) return;
    if (value.size() > 255) {
      throw DatabaseError("isc_attach_database", {std::string(what) + " is longer than 255 bytes"},
                          0, 0);
    }
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
  };
  add_text(isc_dpb_user_name, params.Get("User_Name"), "User_Name");
  add_text(isc_dpb_password, params.Get("Password"), "Password");
  // A role the database does not define is accepted and ignored by the server.
  add_text(isc_dpb_sql_role_name, params.Get("RoleName"), "RoleName");
  // Without a connection character set the server hands texts over byte for
  // byte, which is what the restore copies.
  add_text(isc_dpb_lc_ctype, params.Get("ServerCharSet"), "ServerCharSet");
  dpb += static_cast<char>(isc_dpb_sql_dialect);
  dpb += static_cast<char>(4);
  for (int i = 0; i < 4; ++i) dpb += static_cast<char>((dialect >> (8 * i)) & 0xFF);
  return dpb;
}

unsigned DialectOf(const ParamList& params) {
  const std::string text = params.Get("SQLDialect");
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > 3) return 3;
  return value;
}

// `autocommit`: the server commits (retaining the handle) after every
// statement that changed data, so each statement still takes effect on its
// own without a start and a commit of its own on the wire.
// `lock_timeout`: seconds a waiting statement waits for a lock before it
// fails with the server's lock error; 0 waits as long as the lock is held.
std::string Tpb(bool read_only, bool wait, int lock_timeout, bool autocommit = false) {
  std::string tpb;
  tpb += static_cast<char>(isc_tpb_version3);
  tpb += static_cast<char>(read_only ? isc_tpb_read : isc_tpb_write);
  tpb += static_cast<char>(isc_tpb_read_committed);
  tpb += static_cast<char>(isc_tpb_rec_version);
  tpb += static_cast<char>(wait ? isc_tpb_wait : isc_tpb_nowait);
  if (wait && lock_timeout > 0) {
    tpb += static_cast<char>(isc_tpb_lock_timeout);
    tpb += static_cast<char>(4);
    for (int shift = 0; shift < 32; shift += 8) tpb += static_cast<char>((lock_timeout >> shift) & 0xff);
  }
  if (autocommit) tpb += static_cast<char>(isc_tpb_autocommit);
  return tpb;
}

// LockTimeout: whole seconds, 1 to 32767 (the server's range); anything
// else takes the default of 10.
int LockTimeoutOf(const ParamList& params) {
  const std::string text = params.Get("LockTimeout");
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > 32767) return 10;
  return value;
}

// What decides a query's result columns: its text before the WHERE clause
// (select list and FROM). Empty when that cannot be told safely, e.g. when a
// literal, a quoted name or a comment stands before the WHERE.
std::string_view ShapeKey(std::string_view sql) {
  for (std::size_t i = 0; i + 7 <= sql.size(); ++i) {
    const char c = sql[i];
    if (c == '\'' || c == '"') return {};
    if ((c == '-' || c == '/') && i + 1 < sql.size() && sql[i + 1] == (c == '-' ? '-' : '*')) return {};
    if (c == ' ' && (sql[i + 1] == 'w' || sql[i + 1] == 'W') && EqualsIgnoreCase(sql.substr(i, 7), " where ")) {
      return sql.substr(0, i);
    }
  }
  return {};
}

unsigned short LengthField(const std::string& sql) {
  // 0 makes the client read up to the terminating zero, past 64 KB.
  return sql.size() <= std::numeric_limits<unsigned short>::max()
             ? static_cast<unsigned short>(sql.size())
             : 0;
}

}  // namespace

struct Connection::Impl {
  DriveMap drives;
  unsigned dialect = 3;
  std::string read_tpb;
  std::string write_tpb;
  std::string batch_tpb;
  // Declared in this order so that the statement goes first, then the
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
  fb::Statement statement;
  // A described result: the descriptor and the output buffers bound to it.
  struct Shape {
    Sqlda out{kInitialColumns};
    std::vector<std::vector<ISC_INT64>> buffers;
    std::vector<short> null_flags;
  };
  // For queries without a fixed shape.
  Shape scratch;
  // Results of a fixed shape, described once per attachment (another
  // database may declare the same columns otherwise).
  std::map<std::string, std::unique_ptr<Shape>, std::less<>> shapes;
  // A statement with parameters, prepared once per attachment: its handle,
  // the parameters' descriptor with their buffers, and its described result.
  struct Prepared {
    fb::Statement statement;
    Sqlda in{8};
    std::vector<std::vector<ISC_INT64>> in_buffers;
    std::vector<short> in_nulls;
    Shape out;
  };
  std::map<std::string, std::unique_ptr<Prepared>, std::less<>> prepared;
  std::uint64_t attachment = 0;

  // Nothing is pending in either transaction: the reads changed nothing and
  // every write was committed when it ended.
  void Drop() noexcept {
    shapes.clear();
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

  ResultSet RunSelect(const std::string& sql, std::string_view shape_name);
  ResultSet RunPrepared(const std::string& sql, std::span<const SqlParam> params, bool select);
  // Prepares the statement and gives the described output of its shape.
  XSQLDA* Prepare(fb::Transaction& tr, const std::string& sql, std::string_view shape_name);
  Prepared& PreparedFor(fb::Transaction& tr, const std::string& sql);
  static void BindParams(Prepared& p, std::span<const SqlParam> params, const std::string& sql);
  XSQLDA* Describe(fb::Statement& described, Shape& shape, const std::string& sql);
  static void Bind(Shape& shape);
  ResultSet Fetch(fb::Statement& executed, XSQLDA* da, fb::Transaction& tr, const std::string& sql);
  CellValue Read(const XSQLVAR& var, fb::Transaction& tr, const std::string& sql);

  std::function<void(std::string_view, std::span<const SqlParam>)> trace;
  ReadAhead* read_ahead = nullptr;
};

void Connection::Impl::Bind(Shape& shape) {
  XSQLDA* da = shape.out.get();
  const int n = da->sqld;
  shape.buffers.resize(static_cast<std::size_t>(n));
  shape.null_flags.assign(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    XSQLVAR& var = da->sqlvar[i];
    // VARCHARs carry a two-byte length in front.
    const std::size_t bytes = static_cast<std::size_t>(var.sqllen) + sizeof(short);
    auto& buffer = shape.buffers[static_cast<std::size_t>(i)];
    buffer.assign((bytes + sizeof(ISC_INT64) - 1) / sizeof(ISC_INT64), 0);
    var.sqldata = reinterpret_cast<char*>(buffer.data());
    var.sqlind = &shape.null_flags[static_cast<std::size_t>(i)];
    var.sqltype = static_cast<short>(var.sqltype | 1);  // always report NULL in sqlind
  }
}

XSQLDA* Connection::Impl::Describe(fb::Statement& described, Shape& shape, const std::string& sql) {
  XSQLDA* da = shape.out.get();
  if (da->sqld > da->sqln) {
    shape.out.Resize(da->sqld);
    da = shape.out.get();
    fb::Status status;
    isc_dsql_describe(status, described.get(), static_cast<unsigned short>(dialect), da);
    fb::check(status, "isc_dsql_describe", sql);
  }
  Bind(shape);
  return da;
}

XSQLDA* Connection::Impl::Prepare(fb::Transaction& tr, const std::string& sql,
                                  std::string_view shape_name) {
  fb::Status status;
  const auto known = shape_name.empty() ? shapes.end() : shapes.find(shape_name);
  if (known != shapes.end()) {
    isc_dsql_prepare(status, tr.get(), statement.get(), LengthField(sql), sql.c_str(),
                     static_cast<unsigned short>(dialect), nullptr);
    fb::check(status, "isc_dsql_prepare", sql);
    return known->second->out.get();
  }
  auto fresh = std::make_unique<Shape>();
  Shape& shape = shape_name.empty() ? scratch : *fresh;
  isc_dsql_prepare(status, tr.get(), statement.get(), LengthField(sql), sql.c_str(),
                   static_cast<unsigned short>(dialect), shape.out.get());
  fb::check(status, "isc_dsql_prepare", sql);
  XSQLDA* da = Describe(statement, shape, sql);
  if (!shape_name.empty()) shapes.emplace(std::string(shape_name), std::move(fresh));
  return da;
}

CellValue Connection::Impl::Read(const XSQLVAR& var, fb::Transaction& tr, const std::string& sql) {
  CellValue cell;
  if (*var.sqlind < 0) return cell;
  const char* data = var.sqldata;
  auto integer = [&](std::int64_t value) {
    cell.integer = value;
    cell.scale = var.sqlscale;
    cell.kind = var.sqlscale == 0 ? CellValue::Kind::Integer : CellValue::Kind::Scaled;
  };
  switch (var.sqltype & ~1) {
    case SQL_TEXT:
      cell.kind = CellValue::Kind::Text;
      cell.text.assign(data, static_cast<std::size_t>(var.sqllen));
      break;
    case SQL_VARYING: {
      const auto length = Load<unsigned short>(data);
      cell.kind = CellValue::Kind::Text;
      cell.text.assign(data + sizeof(short), length);
      break;
    }
    case SQL_SHORT: integer(Load<ISC_SHORT>(data)); break;
    case SQL_LONG: integer(Load<ISC_LONG>(data)); break;
    case SQL_INT64: integer(Load<ISC_INT64>(data)); break;
    case SQL_BOOLEAN:
      cell.kind = CellValue::Kind::Integer;
      cell.integer = Load<unsigned char>(data) != 0 ? 1 : 0;
      break;
    case SQL_FLOAT:
      cell.kind = CellValue::Kind::Double;
      cell.real = Load<float>(data);
      break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      cell.kind = CellValue::Kind::Double;
      cell.real = Load<double>(data);
      break;
    case SQL_TYPE_DATE:
      cell.kind = CellValue::Kind::Date;
      SetDate(cell.date_time, Load<ISC_DATE>(data));
      break;
    case SQL_TYPE_TIME:
      cell.kind = CellValue::Kind::Time;
      SetTime(cell.date_time, Load<ISC_TIME>(data));
      break;
    case SQL_TIMESTAMP: {
      const auto stamp = Load<ISC_TIMESTAMP>(data);
      cell.kind = CellValue::Kind::Timestamp;
      SetDate(cell.date_time, stamp.timestamp_date);
      SetTime(cell.date_time, stamp.timestamp_time);
      break;
    }
    case SQL_BLOB: {
      fb::Blob blob(db, tr, Load<ISC_QUAD>(data));
      cell.kind = CellValue::Kind::Text;
      cell.text = blob.ReadAll();
      break;
    }
    case SQL_NULL:
      break;
    default:
      throw DatabaseError("isc_dsql_fetch",
                          {"column " + std::string(var.aliasname, static_cast<std::size_t>(var.aliasname_length)) +
                           " has a type this program cannot read (" + std::to_string(var.sqltype & ~1) + ")"},
                          0, 0, sql);
  }
  return cell;
}

Connection::Impl::Prepared& Connection::Impl::PreparedFor(fb::Transaction& tr, const std::string& sql) {
  const auto known = prepared.find(sql);
  if (known != prepared.end()) return *known->second;
  if (prepared.size() >= kMaxPrepared) prepared.clear();

  auto fresh = std::make_unique<Prepared>();
  fresh->statement = fb::Statement(db);
  fb::Status status;
  isc_dsql_prepare(status, tr.get(), fresh->statement.get(), LengthField(sql), sql.c_str(),
                   static_cast<unsigned short>(dialect), fresh->out.out.get());
  fb::check(status, "isc_dsql_prepare", sql);
  Describe(fresh->statement, fresh->out, sql);
  XSQLDA* in = fresh->in.get();
  isc_dsql_describe_bind(status, fresh->statement.get(), static_cast<unsigned short>(dialect), in);
  fb::check(status, "isc_dsql_describe_bind", sql);
  if (in->sqld > in->sqln) {
    fresh->in.Resize(in->sqld);
    in = fresh->in.get();
    isc_dsql_describe_bind(status, fresh->statement.get(), static_cast<unsigned short>(dialect), in);
    fb::check(status, "isc_dsql_describe_bind", sql);
  }
  fresh->in_buffers.resize(static_cast<std::size_t>(in->sqld));
  fresh->in_nulls.assign(static_cast<std::size_t>(in->sqld), 0);
  return *prepared.emplace(sql, std::move(fresh)).first->second;
}

// Each value goes in a type of its own rather than the one described: a
// text longer than its column then compares or fails as the same text
// written as a literal would, never as a truncated copy of it.
void Connection::Impl::BindParams(Prepared& p, std::span<const SqlParam> params, const std::string& sql) {
  XSQLDA* in = p.in.get();
  if (params.size() != static_cast<std::size_t>(in->sqld)) {
    throw DatabaseError("isc_dsql_execute",
                        {"the statement takes " + std::to_string(in->sqld) + " parameters, " +
                         std::to_string(params.size()) + " were given"},
                        0, 0, sql);
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const SqlParam& param = params[i];
    XSQLVAR& var = in->sqlvar[i];
    auto& buffer = p.in_buffers[i];
    short& null_flag = p.in_nulls[i];
    var.sqlind = &null_flag;
    var.sqlscale = 0;
    var.sqlsubtype = 0;  // no character set: the bytes as given, like a literal's
    null_flag = 0;
    switch (param.kind) {
      case SqlParam::Kind::Null:
        buffer.assign(1, 0);
        var.sqltype = SQL_VARYING | 1;
        var.sqllen = 0;
        null_flag = -1;
        break;
      case SqlParam::Kind::Text: {
        if (param.text.size() > kMaxTextParam) {
          throw DatabaseError("isc_dsql_execute",
                              {"parameter " + std::to_string(i + 1) + " is longer than " +
                               std::to_string(kMaxTextParam) + " bytes"},
                              0, 0, sql);
        }
        const auto length = static_cast<unsigned short>(param.text.size());
        buffer.assign((sizeof length + param.text.size() + sizeof(ISC_INT64) - 1) / sizeof(ISC_INT64), 0);
        char* bytes = reinterpret_cast<char*>(buffer.data());
        std::memcpy(bytes, &length, sizeof length);
        if (length > 0) std::memcpy(bytes + sizeof length, param.text.data(), param.text.size());
        var.sqltype = SQL_VARYING | 1;
        var.sqllen = static_cast<ISC_SHORT>(length);
        break;
      }
      case SqlParam::Kind::Integer: {
        buffer.assign(1, static_cast<ISC_INT64>(param.integer));
        var.sqltype = SQL_INT64 | 1;
        var.sqllen = sizeof(ISC_INT64);
        break;
      }
    }
    var.sqldata = reinterpret_cast<char*>(buffer.data());
  }
}

ResultSet Connection::Impl::RunPrepared(const std::string& sql, std::span<const SqlParam> params, bool select) {
  fb::Transaction& tr = select ? ReadTransaction() : WriteTransaction();
  Prepared& p = PreparedFor(tr, sql);
  BindParams(p, params, sql);
  fb::Status status;
  isc_dsql_execute(status, tr.get(), p.statement.get(), static_cast<unsigned short>(dialect), p.in.get());
  fb::check(status, "isc_dsql_execute", sql);
  if (!select) return {};
  return Fetch(p.statement, p.out.out.get(), tr, sql);
}

ResultSet Connection::Impl::RunSelect(const std::string& sql, std::string_view shape_name) {
  fb::Transaction& tr = ReadTransaction();
  fb::Status status;
  XSQLDA* da = Prepare(tr, sql, shape_name);
  isc_dsql_execute(status, tr.get(), statement.get(), static_cast<unsigned short>(dialect),
                   nullptr);
  fb::check(status, "isc_dsql_execute", sql);
  return Fetch(statement, da, tr, sql);
}

ResultSet Connection::Impl::Fetch(fb::Statement& executed, XSQLDA* da, fb::Transaction& tr,
                                  const std::string& sql) {
  fb::Status status;
  ResultSet result;
  result.columns.reserve(static_cast<std::size_t>(da->sqld));
  for (int i = 0; i < da->sqld; ++i) {
    const XSQLVAR& var = da->sqlvar[i];
    result.columns.push_back(ResultColumn{
        std::string(var.aliasname, static_cast<std::size_t>(var.aliasname_length)),
        var.sqltype & ~1, var.sqlsubtype, var.sqlscale});
  }
  if (da->sqld > 0) {
    // Closes the cursor however the fetch ends, before the transaction goes.
    struct CursorGuard {
      fb::Statement& statement;
      ~CursorGuard() { statement.CloseCursor(); }
    } guard{executed};
    for (;;) {
      const ISC_STATUS rc =
          isc_dsql_fetch(status, executed.get(), static_cast<unsigned short>(dialect), da);
      if (rc == 100) break;
      if (rc != 0) {
        fb::check(status, "isc_dsql_fetch", sql);
        throw DatabaseError("isc_dsql_fetch", {"fetch failed"}, rc, 0, sql);
      }
      auto& row = result.rows.emplace_back();
      row.reserve(static_cast<std::size_t>(da->sqld));
      for (int i = 0; i < da->sqld; ++i) row.push_back(Read(da->sqlvar[i], tr, sql));
    }
  }
  return result;
}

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
  const unsigned dialect = DialectOf(params_);
  const std::string database = MapDatabaseString(params_.Get("DataBase"), impl_->drives);
  const std::string dpb = BuildDpb(params_, dialect);

  fb::Database db;
  fb::Status status;
  isc_attach_database(status, static_cast<short>(database.size()), database.c_str(), db.get(),
                      static_cast<short>(dpb.size()), dpb.data());
  fb::check(status, "isc_attach_database");
  fb::Statement statement(db);

  const bool wait = !EqualsIgnoreCase(params_.Get("WaitOnLocks"), "False");
  impl_->dialect = dialect;
  const int lock_timeout = LockTimeoutOf(params_);
  impl_->read_tpb = Tpb(true, wait, lock_timeout);
  impl_->write_tpb = Tpb(false, wait, lock_timeout, true);
  impl_->batch_tpb = Tpb(false, wait, lock_timeout);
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
  return Attached(sql, {}, [&](const std::string& text) { return impl_->RunSelect(text, ShapeKey(text)); });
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
