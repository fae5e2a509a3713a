#pragma once

// Private to data/: one statement's way through the client. It is prepared
// on a transaction, its parameters are described and bound, it runs, and a
// query's rows are fetched through output buffers bound to its described
// columns.

#include <ibase.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fb_handles.h"
#include "result_set.h"
#include "sql_param.h"

namespace vorlacim::fb {

// An XSQLDA is a header followed by a variable number of XSQLVARs.
class Sqlda {
 public:
  explicit Sqlda(int columns) { Resize(columns); }
  void Resize(int columns);
  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(storage_.data()); }

 private:
  std::vector<std::max_align_t> storage_;
};

// A statement's result columns, described, with an output buffer and a NULL
// flag bound to each.
class ResultBuffers {
 public:
  ResultBuffers();
  // What isc_dsql_prepare fills in with the first columns.
  XSQLDA* get() { return out_.get(); }
  // Completes the description after the prepare (a result wider than the
  // room given is described again) and binds the buffers.
  void Describe(Statement& prepared, unsigned dialect, const std::string& sql);

 private:
  Sqlda out_;
  std::vector<std::vector<ISC_INT64>> buffers_;
  std::vector<short> null_flags_;
};

// A statement's parameters: how many it takes, and the values bound to them.
class ParamBuffers {
 public:
  ParamBuffers();
  XSQLDA* get() { return in_.get(); }
  void Describe(Statement& prepared, unsigned dialect, const std::string& sql);
  // Throws DatabaseError when the count differs from the statement's or a
  // text is too long for a parameter.
  void Bind(std::span<const SqlParam> params, const std::string& sql);

 private:
  Sqlda in_;
  std::vector<std::vector<ISC_INT64>> buffers_;
  std::vector<short> null_flags_;
};

// `out` may be nullptr when the result is described already.
void Prepare(Transaction& tr, Statement& statement, const std::string& sql, unsigned dialect, XSQLDA* out);
// `in`: the bound parameters, nullptr for none.
void Execute(Transaction& tr, Statement& statement, const std::string& sql, unsigned dialect, XSQLDA* in);
// Every row of the executed statement, BLOBs read whole; the cursor is
// closed however the fetch ends.
ResultSet Fetch(Database& db, Transaction& tr, Statement& executed, XSQLDA* da, unsigned dialect,
                const std::string& sql);
// The described columns of an executed statement, without rows.
ResultSet Columns(XSQLDA* da);
// Appends at most `limit` more rows of the executed statement to `into`,
// leaving its cursor open; false once the rows have ended.
bool FetchSome(Database& db, Transaction& tr, Statement& executed, XSQLDA* da, unsigned dialect,
               const std::string& sql, std::size_t limit, ResultSet& into);

// A statement with parameters, prepared and described once: it runs again
// and again with new values.
class PreparedStatement {
 public:
  PreparedStatement(Database& db, Transaction& tr, const std::string& sql, unsigned dialect);
  // Binds the values, runs and, for a query, fetches every row.
  ResultSet Run(Database& db, Transaction& tr, std::span<const SqlParam> params, bool select);
  // Its attachment is gone, and the handle with it.
  void Forget() noexcept { statement_.Forget(); }

 private:
  std::string sql_;
  unsigned dialect_;
  Statement statement_;
  ParamBuffers params_;
  ResultBuffers result_;
};

// Executes one statement on its own; `db` may be empty for CREATE DATABASE,
// which attaches it. A statement too long for the length field goes
// through as a terminated string.
void ExecuteImmediate(Database& db, Transaction* tr, const std::string& sql,
                      std::string_view shown_statement, unsigned dialect = 3);

}  // namespace vorlacim::fb
