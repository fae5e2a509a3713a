#include "fb_status.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vorlacim {

namespace {

// The codes of a dead attachment.
bool IsConnectionLostCode(std::intptr_t gdscode) {
  switch (gdscode) {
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

}  // namespace

bool IsDamage(const DatabaseError& error) {
  static constexpr std::array<std::intptr_t, 16> kDamage = {
      // the file cannot be read where a page should be
      isc_io_error, isc_io_read_err, isc_io_open_err, isc_io_access_err,
      // what was read is not a sound page of this database
      isc_db_corrupt, isc_bug_check, isc_badpage, isc_page_type_err, isc_bad_checksum, isc_badblk,
      // the file under the attachment is no longer this database
      isc_bad_db_format, isc_wrong_ods, isc_badodsver,
      // the attachment or its server is gone
      isc_conn_lost, isc_lost_db_connection, isc_network_error,
  };
  if (IsConnectionLostCode(error.gdscode())) return true;
  for (const std::intptr_t code : error.codes()) {
    if (std::find(kDamage.begin(), kDamage.end(), code) != kDamage.end()) return true;
  }
  return std::find(kDamage.begin(), kDamage.end(), error.gdscode()) != kDamage.end();
}

DatabaseFault FaultOf(const DatabaseError& error) {
  if (dynamic_cast<const EmbeddedEngineMissing*>(&error) != nullptr) return DatabaseFault::EmbeddedEngineMissing;
  for (const std::intptr_t code : error.codes()) {
    if (code == isc_already_opened || code == isc_lock_dir_access) return DatabaseFault::OpenedByAnotherEngine;
  }
  if (IsConnectionLostCode(error.gdscode()) || error.gdscode() == isc_conn_lost) {
    // At attach nobody answered; later the link broke.
    return error.gdscode() == isc_network_error && error.call() == "isc_attach_database"
               ? DatabaseFault::ServerUnreachable
               : DatabaseFault::ConnectionLost;
  }
  // Once attached, an unreadable part is damage, not a missing file.
  if (error.call() != "isc_attach_database" && IsDamage(error)) return DatabaseFault::Damaged;
  switch (error.gdscode()) {
    case isc_login:
      return DatabaseFault::LoginRefused;
    case isc_io_error:
    case isc_bad_db_format:
    case isc_no_priv:
      return DatabaseFault::FileUnavailable;
    case isc_already_opened:
    case isc_lock_dir_access:
      return DatabaseFault::OpenedByAnotherEngine;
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

int SqlCodeOf(const std::vector<std::intptr_t>& codes) {
  std::vector<ISC_STATUS> status;
  for (const std::intptr_t code : codes) {
    status.push_back(isc_arg_gds);
    status.push_back(static_cast<ISC_STATUS>(code));
  }
  status.push_back(isc_arg_end);
  return static_cast<int>(isc_sqlcode(status.data()));
}

void ThrowError(const ISC_STATUS* status, std::string_view call, std::string_view statement) {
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
  if (IsConnectionLostCode(gdscode)) {
    throw ConnectionLost(std::string(call), std::move(lines), gdscode, sqlcode, std::string(statement),
                         std::move(codes));
  }
  throw DatabaseError(std::string(call), std::move(lines), gdscode, sqlcode, std::string(statement),
                      std::move(codes));
}

}  // namespace vorlacim::fb
