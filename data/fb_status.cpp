#include "fb_status.h"

#include <array>
#include <limits>
#include <vector>

namespace vorlacim {

bool IsConnectionLost(const DatabaseError& error) {
  switch (error.gdscode()) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_att_shutdown:
    case isc_shutdown:
      return true;
    default:
      return false;
  }
}

DatabaseFault FaultOf(const DatabaseError& error) {
  for (const std::intptr_t code : error.codes()) {
    if (code == isc_already_opened || code == isc_lock_dir_access) return DatabaseFault::OpenedByAnotherEngine;
  }
  switch (error.gdscode()) {
    case isc_network_error:
      // At attach nobody answered; later the link broke.
      return error.call() == "isc_attach_database" ? DatabaseFault::ServerUnreachable
                                                    : DatabaseFault::ConnectionLost;
    case isc_login:
      return DatabaseFault::LoginRefused;
    case isc_io_error:
    case isc_bad_db_format:
    case isc_no_priv:
      return DatabaseFault::FileUnavailable;
    case isc_already_opened:
    case isc_lock_dir_access:
      return DatabaseFault::OpenedByAnotherEngine;
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
      return DatabaseFault::ConnectionLost;
    case isc_lock_conflict:
    case isc_deadlock:
    case isc_update_conflict:
    case isc_lock_timeout:
      return DatabaseFault::LockConflict;
    default:
      return DatabaseFault::Other;
  }
}

}  // namespace vorlacim

namespace vorlacim::fb {

DatabaseError MakeError(const ISC_STATUS* status, std::string_view call,
                        std::string_view statement) {
  std::vector<std::string> lines;
  std::array<char, 1024> buffer{};
  const ISC_STATUS* cursor = status;
  while (fb_interpret(buffer.data(), static_cast<unsigned>(buffer.size()), &cursor) > 0) {
    lines.emplace_back(buffer.data());
  }
  const std::intptr_t gdscode = status[0] == isc_arg_gds ? status[1] : 0;
  const int sqlcode = static_cast<int>(isc_sqlcode(status));
  // Each cluster is a kind and its value; a string with its length takes two.
  std::vector<std::intptr_t> codes;
  for (const ISC_STATUS* at = status; *at != isc_arg_end;) {
    const ISC_STATUS kind = at[0];
    if (kind == isc_arg_gds) codes.push_back(at[1]);
    at += kind == isc_arg_cstring ? 3 : 2;
  }
  return DatabaseError(std::string(call), std::move(lines), gdscode, sqlcode,
                       std::string(statement), std::move(codes));
}

void Database::Detach() noexcept {
  if (handle_ == 0) return;
  Status status;
  isc_detach_database(status, &handle_);
  // A broken link leaves the handle set; the client still owns its memory,
  // and nothing more can be done with it.
  handle_ = 0;
}

Transaction::Transaction(Database& db, std::string_view tpb) {
  Status status;
  isc_start_transaction(status, &handle_, 1, db.get(), static_cast<unsigned short>(tpb.size()),
                        tpb.data());
  check(status, "isc_start_transaction");
}

void Transaction::Commit(std::string_view statement) {
  Status status;
  isc_commit_transaction(status, &handle_);
  check(status, "isc_commit_transaction", statement);
}

void Transaction::Rollback() noexcept {
  if (handle_ == 0) return;
  Status status;
  isc_rollback_transaction(status, &handle_);
  handle_ = 0;
}

Statement::Statement(Database& db) {
  Status status;
  isc_dsql_allocate_statement(status, db.get(), &handle_);
  check(status, "isc_dsql_allocate_statement");
}

void Statement::CloseCursor() noexcept {
  if (handle_ == 0) return;
  Status status;
  // Fails harmlessly when no cursor is open.
  isc_dsql_free_statement(status, &handle_, DSQL_close);
}

void Statement::Free() noexcept {
  if (handle_ == 0) return;
  Status status;
  isc_dsql_free_statement(status, &handle_, DSQL_drop);
  handle_ = 0;
}

Blob::Blob(Database& db, Transaction& tr, ISC_QUAD id) {
  Status status;
  isc_open_blob2(status, db.get(), tr.get(), &handle_, &id, 0, nullptr);
  check(status, "isc_open_blob2");
}

Blob::~Blob() {
  if (handle_ == 0) return;
  Status status;
  isc_close_blob(status, &handle_);
}

std::string Blob::ReadAll() {
  std::string out;
  // One segment buffer per thread: a fresh 64 KB per BLOB cost a clearing
  // of it for every formula row read.
  thread_local std::vector<char> segment(std::numeric_limits<unsigned short>::max());
  for (;;) {
    Status status;
    unsigned short got = 0;
    const ISC_STATUS rc = isc_get_segment(status, &handle_, &got,
                                          static_cast<unsigned short>(segment.size()),
                                          segment.data());
    // isc_segment: the segment was longer than the buffer; the rest follows.
    if (rc == isc_segstr_eof) break;
    if (rc != 0 && rc != isc_segment) check(status, "isc_get_segment");
    out.append(segment.data(), got);
  }
  Status status;
  isc_close_blob(status, &handle_);
  check(status, "isc_close_blob");
  handle_ = 0;
  return out;
}

void ExecuteImmediate(Database& db, Transaction* tr, const std::string& sql,
                      std::string_view shown_statement, unsigned dialect) {
  Status status;
  isc_tr_handle none = 0;
  const unsigned short length =
      sql.size() <= std::numeric_limits<unsigned short>::max()
          ? static_cast<unsigned short>(sql.size())
          : 0;  // 0: read up to the terminating zero
  isc_dsql_execute_immediate(status, db.get(), tr != nullptr ? tr->get() : &none, length,
                             sql.c_str(), static_cast<unsigned short>(dialect), nullptr);
  check(status, "isc_dsql_execute_immediate", shown_statement);
}

}  // namespace vorlacim::fb
