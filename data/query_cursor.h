#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "connection.h"
#include "result_set.h"

namespace vorlacim {

// A query whose rows are fetched a few at a time, so that a long result
// never sits in memory whole. It runs, traced, as Connection::Select runs a
// query (in the attachment's read-only transaction), when it is made, and
// keeps its cursor open until its rows end or it goes. The connection
// outlives it and may run other statements meanwhile.
class QueryCursor {
 public:
  QueryCursor(Connection& connection, std::string sql);  // throws as Select does
  ~QueryCursor();
  QueryCursor(const QueryCursor&) = delete;
  QueryCursor& operator=(const QueryCursor&) = delete;

  // The next rows, at most `limit` of them, BLOBs whole, with the result's
  // columns; none once the rows have ended. A failure (a lost attachment
  // among them) ends the rows.
  ResultSet Fetch(std::size_t limit);
  bool Ended() const { return ended_; }

 private:
  struct Handles;

  Connection& connection_;
  std::string sql_;
  std::unique_ptr<Handles> handles_;
  std::uint64_t attachment_ = 0;
  bool ended_ = false;
};

}  // namespace vorlacim
