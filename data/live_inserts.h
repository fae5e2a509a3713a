#pragma once

#include <memory>
#include <span>
#include <vector>

#include "connection.h"
#include "prepared_query.h"
#include "statement_template.h"

namespace vorlacim {

// The restore's INSERTs on the live connection. Each row stays its own
// statement, committed on its own as it ends. A row goes through its
// template's parameterised INSERT, prepared once per attachment, when every
// value travels as a parameter (TravelsAsParameter); otherwise, or with the
// literal path chosen, its literal statement is compiled as it stands.
// Either way the live row holds the same values.
class LiveInserts {
 public:
  explicit LiveInserts(Connection& live) : live_(live) {}
  LiveInserts(const LiveInserts&) = delete;
  LiveInserts& operator=(const LiveInserts&) = delete;

  // Every row by its literal statement: to compare the two paths.
  void SetLiteralOnly(bool on) { literal_only_ = on; }

  // Runs the INSERT of `values`, rendered from a row by `tmpl`. Throws the
  // live database's refusal as DatabaseError, with the codes, lines and
  // literal statement that the literal's refusal carries.
  void Run(const InsertTemplate& tmpl, std::span<const InsertValue> values);

 private:
  struct Prepared {
    const InsertTemplate* tmpl;
    std::unique_ptr<PreparedQuery> insert;
  };
  PreparedQuery& InsertOf(const InsertTemplate& tmpl);

  Connection& live_;
  bool literal_only_ = false;
  std::vector<Prepared> prepared_;  // one per template run so far
  std::vector<SqlParam> params_;    // the row being bound, kept for its room
};

}  // namespace vorlacim
