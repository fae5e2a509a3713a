#pragma once

// The Firebird client library. Debian's programs link it; the Windows ones
// load it at run time, so that a machine without it gets told what is
// missing instead of a loader error before main.

#include <stdexcept>
#include <string>
#include <string_view>

#include "failure.h"

namespace vorlacim {

// Why the client could not be loaded, in Portuguese for the technician: the
// file, the folders looked in, what to install.
class ClientLibraryError : public Failure {
 public:
  using Failure::Failure;
};

// Loads the client once per process: `vendor_lib` when given (a file name
// or a path), else fbclient.dll and then gds32.dll, each from the program's
// folder first and then in the system's search order. A later call returns
// at once. Nothing to do where the client is linked. Throws
// ClientLibraryError.
void LoadClientLibrary(std::string_view vendor_lib = {});

}  // namespace vorlacim
