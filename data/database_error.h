#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "failure.h"

namespace vorlacim {

// A failure reported by the database client: the interpreted message lines,
// the engine's gdscode and SQLCODE, the client call that failed and, when
// there was one, the statement text. Never carries a password.
class DatabaseError : public Failure {
 public:
  DatabaseError(std::string call, std::vector<std::string> lines, std::intptr_t gdscode,
                int sqlcode, std::string statement = {}, std::vector<std::intptr_t> codes = {});

  const std::string& call() const { return call_; }
  const std::vector<std::string>& lines() const { return lines_; }
  std::intptr_t gdscode() const { return gdscode_; }
  int sqlcode() const { return sqlcode_; }
  const std::string& statement() const { return statement_; }
  // Every engine code of the report, the gdscode first: the cause often
  // stands behind a general one ("I/O error" before "already opened").
  const std::vector<std::intptr_t>& codes() const { return codes_; }

 private:
  std::string call_;
  std::vector<std::string> lines_;
  std::intptr_t gdscode_;
  int sqlcode_;
  std::string statement_;
  std::vector<std::intptr_t> codes_;
};

// The server went away or the link broke: the attachment is dead, and only
// a new one (the connection attaches again on its next use) can help. The
// one check after every client call throws this kind for those codes.
class ConnectionLost final : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// A database named by its path alone is opened by the embedded engine inside
// this program; without that engine the client falls back to a server on
// this machine, and when none answers the attach fails as if a server were
// down. Connection::Connect throws this kind for that failure.
class EmbeddedEngineMissing final : public DatabaseError {
 public:
  explicit EmbeddedEngineMissing(const DatabaseError& failure)
      : DatabaseError(failure.call(), failure.lines(), failure.gdscode(), failure.sqlcode(), failure.statement(),
                      failure.codes()) {}
};

// A read failed because the database file is damaged or stopped answering:
// an I/O error, a corrupt file or page, a file changed under the attachment,
// or a lost connection. Any code of the report counts, as the cause often
// stands behind a general one. A statement the file's tables cannot answer
// (a column missing in an older schema) is not damage.
bool IsDamage(const DatabaseError& error);

// The failures an operator meets most, told apart by the client's code so
// that each can be explained in plain words.
enum class DatabaseFault {
  Other,
  ServerUnreachable,      // no server answers at the address
  LoginRefused,           // user name or password refused
  FileUnavailable,        // the database file is missing, unreadable or no database
  OpenedByAnotherEngine,  // the file is held by another engine (a server, or a program opening it directly)
  ConnectionLost,         // the link broke or the server shut the attachment down
  LockConflict,           // another attachment holds the rows or is changing them
  EmbeddedEngineMissing,  // a database named by its path, and no embedded engine to open it
  Damaged,                // opened, but a part of the file cannot be read (cut short, bad pages)
};
DatabaseFault FaultOf(const DatabaseError& error);

// A dataset misuse or a result that does not fit the dataset's field list
// (missing column, other type), or a column name the dataset lacks.
class DatasetError : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace vorlacim
