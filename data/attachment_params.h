#pragma once

// Private to data/: the parameter blocks an attachment and its transactions
// are made with, from a connection's parameter list.

#include <string>

#include "connection_options.h"
#include "param_list.h"

namespace vorlacim::fb {

// User_Name, Password, RoleName, ServerCharSet and the dialect; with
// ProcessName (set by the program, never read from the settings file) also
// the process name and this process's id. Throws DatabaseError for a value
// longer than its 255-byte field.
std::string AttachmentParams(const ParamList& params, unsigned dialect);

// A read committed transaction that sees the latest committed version of a
// row, waiting for locks as the options say: a waiting statement fails with
// the server's lock error after the options' lock_timeout seconds.
// `autocommit`: the server commits (retaining the handle) after every
// statement that changed data, so each statement still takes effect on its
// own without a start and a commit of its own on the wire.
std::string TransactionParams(bool read_only, const ConnectionOptions& options, bool autocommit = false);

}  // namespace vorlacim::fb
