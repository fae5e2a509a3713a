#pragma once

// Private to data/: the Firebird client's status vector and the one check
// after every isc_* call.

#include <ibase.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "database_error.h"

namespace vorlacim::fb {

struct Status {
  ISC_STATUS_ARRAY vector{};
  ISC_STATUS* get() { return vector; }
  operator ISC_STATUS*() { return vector; }
  bool failed() const { return vector[0] == 1 && vector[1] != 0; }
};

// Throws the error the status vector describes, with the call and the
// statement: ConnectionLost for a dead attachment, else DatabaseError.
[[noreturn]] void ThrowError(const ISC_STATUS* status, std::string_view call, std::string_view statement = {});

// The SQLCODE the client gives a report of these engine codes.
int SqlCodeOf(const std::vector<std::intptr_t>& codes);

// The one check after every client call.
inline void check(const Status& status, std::string_view call, std::string_view statement = {}) {
  if (status.failed()) ThrowError(status.vector, call, statement);
}

}  // namespace vorlacim::fb
