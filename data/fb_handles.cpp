#include "fb_handles.h"


#include "fb_status.h"

namespace vorlacim::fb {

// A broken link leaves the handle set; the client still owns its memory,
// and nothing more can be done with it.
void DetachDatabase(FB_API_HANDLE* handle) noexcept {
  Status status;
  isc_detach_database(status, handle);
}

void RollbackTransaction(FB_API_HANDLE* handle) noexcept {
  Status status;
  isc_rollback_transaction(status, handle);
}

void DropStatement(FB_API_HANDLE* handle) noexcept {
  Status status;
  isc_dsql_free_statement(status, handle, DSQL_drop);
}

void CloseBlob(FB_API_HANDLE* handle) noexcept {
  Status status;
  isc_close_blob(status, handle);
}

Transaction::Transaction(Database& db, std::string_view tpb) {
  Status status;
  isc_start_transaction(status, get(), 1, db.get(), static_cast<unsigned short>(tpb.size()),
                        tpb.data());
  check(status, "isc_start_transaction");
}

void Transaction::Commit(std::string_view statement) {
  Status status;
  isc_commit_transaction(status, get());
  check(status, "isc_commit_transaction", statement);
}

Statement::Statement(Database& db) {
  Status status;
  isc_dsql_allocate_statement(status, db.get(), get());
  check(status, "isc_dsql_allocate_statement");
}

void Statement::CloseCursor() noexcept {
  if (!*this) return;
  Status status;
  // Fails harmlessly when no cursor is open.
  isc_dsql_free_statement(status, get(), DSQL_close);
}

Blob::Blob(Database& db, Transaction& tr, ISC_QUAD id) {
  Status status;
  isc_open_blob2(status, db.get(), tr.get(), get(), &id, 0, nullptr);
  check(status, "isc_open_blob2");
}

std::string Blob::ReadAll() {
  std::string out;
  // On the stack: most blobs are a few bytes, and a heap block of a
  // segment's full size for each made every blob of a read cost an
  // allocation that also gathers the heap's small free blocks. Not a
  // thread_local: the 32-bit Windows runtime frees a thread_local's storage
  // before its destructor runs at thread exit.
  constexpr unsigned short kSegment = 8192;
  char segment[kSegment];
  for (;;) {
    Status status;
    unsigned short got = 0;
    const ISC_STATUS rc = isc_get_segment(status, get(), &got, kSegment, segment);
    // isc_segment: the segment was longer than the buffer; the rest follows.
    if (rc == isc_segstr_eof) break;
    if (rc != 0 && rc != isc_segment) check(status, "isc_get_segment");
    out.append(segment, got);
  }
  Status status;
  isc_close_blob(status, get());
  check(status, "isc_close_blob");
  *get() = FB_API_HANDLE{};
  return out;
}

}  // namespace vorlacim::fb
