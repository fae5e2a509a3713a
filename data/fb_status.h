#pragma once

// Private to data/: the Firebird client's status vector, the one check after
// every isc_* call, and move-only owners of the client's handles.

#include <ibase.h>

#include <string>
#include <string_view>
#include <utility>

#include "database_error.h"

namespace vorlacim::fb {

struct Status {
  ISC_STATUS_ARRAY vector{};
  ISC_STATUS* get() { return vector; }
  operator ISC_STATUS*() { return vector; }
  bool failed() const { return vector[0] == 1 && vector[1] != 0; }
};

// The error the status vector describes, with the call and the statement.
DatabaseError MakeError(const ISC_STATUS* status, std::string_view call,
                        std::string_view statement = {});

// Throws MakeError(...) when the call reported a failure.
inline void check(const Status& status, std::string_view call, std::string_view statement = {}) {
  if (status.failed()) throw MakeError(status.vector, call, statement);
}

// One owner per client handle. Each releases its handle when it goes out of
// scope, reporting nothing; the explicit calls report through check().
class Database {
 public:
  Database() = default;
  ~Database() { Detach(); }
  Database(Database&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
  Database& operator=(Database&& other) noexcept {
    if (this != &other) {
      Detach();
      handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  isc_db_handle* get() { return &handle_; }
  explicit operator bool() const { return handle_ != 0; }
  void Detach() noexcept;  // drops the handle even when the server is gone

 private:
  isc_db_handle handle_ = 0;
};

class Transaction {
 public:
  Transaction() = default;
  // Starts one on `db` with the transaction parameter block `tpb`.
  Transaction(Database& db, std::string_view tpb);
  ~Transaction() { Rollback(); }
  Transaction(Transaction&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
  Transaction& operator=(Transaction&& other) noexcept {
    if (this != &other) {
      Rollback();
      handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  isc_tr_handle* get() { return &handle_; }
  explicit operator bool() const { return handle_ != 0; }
  void Commit(std::string_view statement = {});
  void Rollback() noexcept;

 private:
  isc_tr_handle handle_ = 0;
};

class Statement {
 public:
  Statement() = default;
  explicit Statement(Database& db);
  ~Statement() { Free(); }
  Statement(Statement&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
  Statement& operator=(Statement&& other) noexcept {
    if (this != &other) {
      Free();
      handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  isc_stmt_handle* get() { return &handle_; }
  explicit operator bool() const { return handle_ != 0; }
  void CloseCursor() noexcept;  // keeps the handle for the next statement
  void Free() noexcept;

 private:
  isc_stmt_handle handle_ = 0;
};

class Blob {
 public:
  Blob(Database& db, Transaction& tr, ISC_QUAD id);
  ~Blob();
  Blob(Blob&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
  Blob& operator=(Blob&&) = delete;
  Blob(const Blob&) = delete;
  Blob& operator=(const Blob&) = delete;

  std::string ReadAll();

 private:
  isc_blob_handle handle_ = 0;
};

// Executes one statement on its own; `db` may be empty for CREATE DATABASE,
// which attaches it. A statement too long for the length field goes
// through as a terminated string.
void ExecuteImmediate(Database& db, Transaction* tr, const std::string& sql,
                      std::string_view shown_statement, unsigned dialect = 3);

}  // namespace vorlacim::fb
