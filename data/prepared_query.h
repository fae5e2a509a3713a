#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "connection.h"
#include "result_set.h"
#include "sql_param.h"

namespace vorlacim {

namespace fb {
class PreparedStatement;
}

// A statement whose "?" take values, made once by whoever runs it and kept:
// it is prepared at its first run on an attachment of its connection and
// run again with new values until the connection attaches anew, when it is
// prepared again. Each run connects, is traced with its values and drops a
// lost attachment, as every execution of the connection does. The
// connection outlives it.
class PreparedQuery {
 public:
  PreparedQuery(Connection& connection, std::string sql);
  ~PreparedQuery();
  PreparedQuery(const PreparedQuery&) = delete;
  PreparedQuery& operator=(const PreparedQuery&) = delete;

  const std::string& Sql() const { return sql_; }
  Connection& GetConnection() const { return connection_; }

  // Runs the query in the connection's read-only transaction and fetches
  // every row, BLOBs whole.
  ResultSet Select(std::span<const SqlParam> params);
  // Runs the statement as ExecuteDirect runs one: committed on its own, or
  // gathered in the open WriteBatch.
  void Execute(std::span<const SqlParam> params);

 private:
  fb::PreparedStatement& Statement(bool select);
  void Release() noexcept;

  Connection& connection_;
  std::string sql_;
  std::uint64_t attachment_ = 0;  // the one `statement_` was prepared on
  std::unique_ptr<fb::PreparedStatement> statement_;
};

}  // namespace vorlacim
