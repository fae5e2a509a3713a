#include "fb_statement.h"

#include <cstring>
#include <limits>

#include "database_error.h"
#include "fb_row.h"
#include "fb_status.h"

namespace vorlacim::fb {
namespace {

// Room for this many columns before a describe has to follow the prepare;
// the widest table of the system has 62.
constexpr int kInitialColumns = 64;
// Room for this many parameters before a second describe of them.
constexpr int kInitialParams = 8;

// A statement of 65535 bytes still gives its own length; one of 65536 gives 0, where a plain cast
// would wrap round.
unsigned short LengthField(const std::string& sql) {
  // 0 makes the client read up to the terminating zero, past 64 KB.
  return sql.size() <= std::numeric_limits<unsigned short>::max()
             ? static_cast<unsigned short>(sql.size())
             : 0;
}

}  // namespace

// Throws away the old description: the storage is zeroed and may move, so a pointer from an
// earlier get() is stale and the client has to describe again.
void Sqlda::Resize(int columns) {
  const std::size_t bytes = XSQLDA_LENGTH(columns);
  // Rounds up to whole max_align_t units, which gives the XSQLDA proper alignment: with units of
  // 16 bytes, 100 bytes take 7.
  storage_.assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t),
                  std::max_align_t{});
  get()->version = SQLDA_VERSION1;
  get()->sqln = static_cast<ISC_SHORT>(columns);
}

ResultBuffers::ResultBuffers() : out_(kInitialColumns) {}

void ResultBuffers::Describe(Statement& prepared, unsigned dialect, const std::string& sql) {
  XSQLDA* da = out_.get();
  // The client puts the full column count in sqld even when only sqln of them fit. A result of 70
  // columns in room for 64 comes back with sqld 70, and the columns past the 64th are not
  // described until the second call.
  if (da->sqld > da->sqln) {
    out_.Resize(da->sqld);
    da = out_.get();
    Status status;
    isc_dsql_describe(status, prepared.get(), static_cast<unsigned short>(dialect), da);
    check(status, "isc_dsql_describe", sql);
  }
  const int n = da->sqld;
  // Both vectors get their final size before the loop takes addresses inside them; growing
  // null_flags_ later would leave the sqlind pointers dangling.
  buffers_.resize(static_cast<std::size_t>(n));
  null_flags_.assign(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    XSQLVAR& var = da->sqlvar[i];
    // VARCHARs carry a two-byte length in front.
    const std::size_t bytes = static_cast<std::size_t>(var.sqllen) + sizeof(short);
    auto& buffer = buffers_[static_cast<std::size_t>(i)];
    // Elements of ISC_INT64 keep the buffer aligned for any number or date the client stores
    // there. A column with sqllen 10 needs 12 bytes with the length prefix, which rounds up to 2
    // elements.
    buffer.assign((bytes + sizeof(ISC_INT64) - 1) / sizeof(ISC_INT64), 0);
    var.sqldata = reinterpret_cast<char*>(buffer.data());
    var.sqlind = &null_flags_[static_cast<std::size_t>(i)];
    var.sqltype = static_cast<short>(var.sqltype | 1);  // always report NULL in sqlind
  }
}

ParamBuffers::ParamBuffers() : in_(kInitialParams) {}

void ParamBuffers::Describe(Statement& prepared, unsigned dialect, const std::string& sql) {
  Status status;
  XSQLDA* in = in_.get();
  isc_dsql_describe_bind(status, prepared.get(), static_cast<unsigned short>(dialect), in);
  check(status, "isc_dsql_describe_bind", sql);
  // As with result columns, sqld is the true count: a statement of 12 parameters overflows the
  // room for 8 and is described again.
  if (in->sqld > in->sqln) {
    in_.Resize(in->sqld);
    in = in_.get();
    isc_dsql_describe_bind(status, prepared.get(), static_cast<unsigned short>(dialect), in);
    check(status, "isc_dsql_describe_bind", sql);
  }
  // Sets the count that Bind checks its values against; the buffers themselves stay empty until
  // Bind fills them.
  buffers_.resize(static_cast<std::size_t>(in->sqld));
  null_flags_.assign(static_cast<std::size_t>(in->sqld), 0);
}

// Each value goes in a type of its own rather than the one described: a
// text longer than its column then compares or fails as the same text
// written as a literal would, never as a truncated copy of it.
void ParamBuffers::Bind(std::span<const SqlParam> params, const std::string& sql) {
  XSQLDA* in = in_.get();
  if (params.size() != static_cast<std::size_t>(in->sqld)) {
    throw DatabaseError("isc_dsql_execute",
                        {"o comando recebe " + std::to_string(in->sqld) + " parâmetros, mas " +
                         std::to_string(params.size()) + " foram dados"},
                        0, 0, sql);
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const SqlParam& param = params[i];
    XSQLVAR& var = in->sqlvar[i];
    auto& buffer = buffers_[i];
    short& null_flag = null_flags_[i];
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
                              {"o parâmetro " + std::to_string(i + 1) + " tem mais de " +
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
      case SqlParam::Kind::Integer:
      case SqlParam::Kind::Scaled:
        buffer.assign(1, static_cast<ISC_INT64>(param.integer));
        var.sqltype = SQL_INT64 | 1;
        var.sqllen = sizeof(ISC_INT64);
        var.sqlscale = static_cast<short>(-param.decimals);
        break;
    }
    var.sqldata = reinterpret_cast<char*>(buffer.data());
  }
}

// When `out` is given, the client also describes as many result columns as it has room for, and
// ResultBuffers::Describe starts from that.
void Prepare(Transaction& tr, Statement& statement, const std::string& sql, unsigned dialect, XSQLDA* out) {
  Status status;
  isc_dsql_prepare(status, tr.get(), statement.get(), LengthField(sql), sql.c_str(),
                   static_cast<unsigned short>(dialect), out);
  check(status, "isc_dsql_prepare", sql);
}

void Execute(Transaction& tr, Statement& statement, const std::string& sql, unsigned dialect, XSQLDA* in) {
  Status status;
  isc_dsql_execute(status, tr.get(), statement.get(), static_cast<unsigned short>(dialect), in);
  check(status, "isc_dsql_execute", sql);
}

ResultSet Columns(XSQLDA* da) {
  ResultSet result;
  result.columns.reserve(static_cast<std::size_t>(da->sqld));
  for (int i = 0; i < da->sqld; ++i) result.columns.push_back(DescribeColumn(da->sqlvar[i]));
  return result;
}

bool FetchSome(Database& db, Transaction& tr, Statement& executed, XSQLDA* da, unsigned dialect,
               const std::string& sql, std::size_t limit, ResultSet& into) {
  if (da->sqld == 0) return false;
  Status status;
  for (std::size_t fetched = 0; fetched < limit; ++fetched) {
    const ISC_STATUS rc = isc_dsql_fetch(status, executed.get(), static_cast<unsigned short>(dialect), da);
    if (rc == 100) return false;  // no more rows
    if (rc != 0) {
      check(status, "isc_dsql_fetch", sql);
      throw DatabaseError("isc_dsql_fetch", {"a leitura das linhas falhou"}, rc, 0, sql);
    }
    auto& row = into.rows.emplace_back();
    row.reserve(static_cast<std::size_t>(da->sqld));
    for (int i = 0; i < da->sqld; ++i) row.push_back(ReadCell(da->sqlvar[i], db, tr, sql));
  }
  return true;
}

ResultSet Fetch(Database& db, Transaction& tr, Statement& executed, XSQLDA* da, unsigned dialect,
                const std::string& sql) {
  ResultSet result = Columns(da);
  if (da->sqld == 0) return result;
  struct CursorGuard {
    Statement& statement;
    ~CursorGuard() { statement.CloseCursor(); }
  } guard{executed};
  FetchSome(db, tr, executed, da, dialect, sql, static_cast<std::size_t>(-1), result);
  return result;
}

// The order matters: the prepare fills result_'s XSQLDA, whose column count Describe reads, and
// both describes need a prepared handle.
PreparedStatement::PreparedStatement(Database& db, Transaction& tr, const std::string& sql, unsigned dialect)
    : sql_(sql), dialect_(dialect), statement_(db) {
  Prepare(tr, statement_, sql_, dialect_, result_.get());
  result_.Describe(statement_, dialect_, sql_);
  params_.Describe(statement_, dialect_, sql_);
}

// With `select` false nothing is fetched and the result has neither columns nor rows.
ResultSet PreparedStatement::Run(Database& db, Transaction& tr, std::span<const SqlParam> params, bool select) {
  params_.Bind(params, sql_);
  Execute(tr, statement_, sql_, dialect_, params_.get());
  if (!select) return {};
  return Fetch(db, tr, statement_, result_.get(), dialect_, sql_);
}

void ExecuteImmediate(Database& db, Transaction* tr, const std::string& sql,
                      std::string_view shown_statement, unsigned dialect) {
  Status status;
  // Without a transaction the client is handed the address of a zero handle, not a null pointer.
  isc_tr_handle none = 0;
  isc_dsql_execute_immediate(status, db.get(), tr != nullptr ? tr->get() : &none, LengthField(sql),
                             sql.c_str(), static_cast<unsigned short>(dialect), nullptr);
  // The error carries `shown_statement` in place of the text that was run, so the two may differ.
  check(status, "isc_dsql_execute_immediate", shown_statement);
}

}  // namespace vorlacim::fb
