#include "attachment_params.h"

#include <ibase.h>

#include "database_error.h"
#include "platform.h"

namespace vorlacim::fb {

std::string AttachmentParams(const ParamList& params, unsigned dialect) {
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  auto add_text = [&](char tag, const std::string& value, const char* what) {
    if (value.empty()) return;
    if (value.size() > 255) {
      throw DatabaseError("isc_attach_database", {std::string(what) + " tem mais de 255 bytes"},
                          0, 0);
    }
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
  };
  add_text(isc_dpb_user_name, params.Get("User_Name"), "User_Name");
  add_text(isc_dpb_password, params.Get("Password"), "Password");
  // A role the database does not define is accepted and ignored by the server.
  add_text(isc_dpb_sql_role_name, params.Get("RoleName"), "RoleName");
  // Without a connection character set the server hands texts over byte for
  // byte, which is what the restore copies.
  add_text(isc_dpb_lc_ctype, params.Get("ServerCharSet"), "ServerCharSet");
  auto add_int = [&](char tag, unsigned long value) {
    dpb += tag;
    dpb += static_cast<char>(4);
    for (int i = 0; i < 4; ++i) dpb += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  add_int(isc_dpb_sql_dialect, dialect);
  // Shown in the server's monitoring tables, where other programs can find
  // the attachment by its process name; without one the client sends its own.
  const std::string process = params.Get("ProcessName");
  if (!process.empty()) {
    add_text(isc_dpb_process_name, process, "ProcessName");
    add_int(isc_dpb_process_id, ProcessId());
  }
  return dpb;
}

std::string TransactionParams(bool read_only, const ConnectionOptions& options, bool autocommit) {
  const bool wait = options.wait_on_locks;
  const int lock_timeout = options.lock_timeout;
  std::string tpb;
  tpb += static_cast<char>(isc_tpb_version3);
  tpb += static_cast<char>(read_only ? isc_tpb_read : isc_tpb_write);
  tpb += static_cast<char>(isc_tpb_read_committed);
  tpb += static_cast<char>(isc_tpb_rec_version);
  tpb += static_cast<char>(wait ? isc_tpb_wait : isc_tpb_nowait);
  if (wait && lock_timeout > 0) {
    tpb += static_cast<char>(isc_tpb_lock_timeout);
    tpb += static_cast<char>(4);
    for (int shift = 0; shift < 32; shift += 8) tpb += static_cast<char>((lock_timeout >> shift) & 0xff);
  }
  if (autocommit) tpb += static_cast<char>(isc_tpb_autocommit);
  return tpb;
}

}  // namespace vorlacim::fb
