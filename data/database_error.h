#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlacim {

// A failure reported by the database client: the interpreted message lines,
// the engine's gdscode and SQLCODE, the client call that failed and, when
// there was one, the statement text. Never carries a password.
class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(std::string call, std::vector<std::string> lines, std::intptr_t gdscode,
                int sqlcode, std::string statement = {});

  const std::string& call() const { return call_; }
  const std::vector<std::string>& lines() const { return lines_; }
  std::intptr_t gdscode() const { return gdscode_; }
  int sqlcode() const { return sqlcode_; }
  const std::string& statement() const { return statement_; }

 private:
  std::string call_;
  std::vector<std::string> lines_;
  std::intptr_t gdscode_;
  int sqlcode_;
  std::string statement_;
};

// The server went away or the link broke: the attachment is dead, and only
// a new one (the connection attaches again on its next use) can help.
bool IsConnectionLost(const DatabaseError& error);

// A dataset misuse or a result that does not fit the dataset's field list
// (missing column, other type), or a column name the dataset lacks.
class DatasetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vorlacim
