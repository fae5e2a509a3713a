#pragma once

// Private to data/: the parameter blocks an attachment and its transactions
// are made with, from a connection's parameter list.

#include <string>

#include "param_list.h"

namespace vorlacim::fb {

// The list's SQLDialect, 3 when it names none of 1, 2 and 3.
unsigned DialectOf(const ParamList& params);

// User_Name, Password, RoleName, ServerCharSet and the dialect. Throws
// DatabaseError for a value longer than its 255-byte field.
std::string AttachmentParams(const ParamList& params, unsigned dialect);

// LockTimeout: whole seconds, 1 to 32767 (the server's range); anything
// else takes the default of 10.
int LockTimeoutOf(const ParamList& params);

// A read committed transaction that sees the latest committed version of a
// row. `lock_timeout`: seconds a waiting statement waits for a lock before
// it fails with the server's lock error; 0 waits as long as the lock is held.
// `autocommit`: the server commits (retaining the handle) after every
// statement that changed data, so each statement still takes effect on its
// own without a start and a commit of its own on the wire.
std::string TransactionParams(bool read_only, bool wait, int lock_timeout, bool autocommit = false);

}  // namespace vorlacim::fb
