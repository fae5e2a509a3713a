#pragma once

// isc_start_transaction's variable arguments as data/ passes them: the count,
// then one (database, length, parameter block) triple. Shared by the client
// forwarders and the tests' bridge, which both pass the triple on.

#include <ibase.h>

#include <cstdarg>

namespace vorlacim::client {

struct OneDatabase {
  isc_db_handle* db = nullptr;
  int tpb_length = 0;  // an unsigned short, promoted
  const char* tpb = nullptr;
};

// False, with the client's own error in `status`, for any count but one.
inline bool TakeOneDatabase(ISC_STATUS* status, short count, va_list args, OneDatabase& out) {
  if (count != 1) {
    status[0] = isc_arg_gds;
    status[1] = isc_bad_teb_form;
    status[2] = isc_arg_end;
    return false;
  }
  out.db = va_arg(args, isc_db_handle*);
  out.tpb_length = va_arg(args, int);
  out.tpb = va_arg(args, const char*);
  return true;
}

}  // namespace vorlacim::client
