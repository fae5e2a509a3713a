#pragma once

// Private to data/: one owner per kind of client handle. Each releases its
// handle when it goes out of scope, reporting nothing; the explicit calls
// report through check().

#include <ibase.h>

#include <string>
#include <string_view>

#include "fb_handle.h"

namespace vorlacim::fb {

void DetachDatabase(FB_API_HANDLE* handle) noexcept;
void RollbackTransaction(FB_API_HANDLE* handle) noexcept;
void DropStatement(FB_API_HANDLE* handle) noexcept;
void CloseBlob(FB_API_HANDLE* handle) noexcept;

class Database : public Handle<DetachDatabase> {
 public:
  void Detach() noexcept { Reset(); }  // drops the handle even when the server is gone
};

class Transaction : public Handle<RollbackTransaction> {
 public:
  Transaction() = default;
  // Starts one on `db` with the transaction parameter block `tpb`.
  Transaction(Database& db, std::string_view tpb);
  void Commit(std::string_view statement = {});
  void Rollback() noexcept { Reset(); }
};

class Statement : public Handle<DropStatement> {
 public:
  Statement() = default;
  explicit Statement(Database& db);
  void CloseCursor() noexcept;  // keeps the handle for the next statement
  void Free() noexcept { Reset(); }
};

class Blob : public Handle<CloseBlob> {
 public:
  Blob(Database& db, Transaction& tr, ISC_QUAD id);
  std::string ReadAll();
};

}  // namespace vorlacim::fb
