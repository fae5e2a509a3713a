#pragma once

#include <optional>
#include <string_view>

#include "param_list.h"

namespace vorlacim {

// What a connection's parameter list says as values rather than text: read
// once, when the connection is made, and used by every attachment and
// transaction it opens.
struct ConnectionOptions {
  static constexpr int kDefaultLockTimeout = 10;

  unsigned dialect = 3;                    // SQLDialect
  bool wait_on_locks = true;               // WaitOnLocks
  int lock_timeout = kDefaultLockTimeout;  // LockTimeout, seconds a waiting statement waits
};

// A LockTimeout value: whole seconds in the server's range, 1 to 32767;
// nullopt for anything else.
std::optional<int> LockTimeoutSeconds(std::string_view text);
// An SQLDialect value: 1, 2 or 3; nullopt for anything else.
std::optional<unsigned> DialectNumber(std::string_view text);

// The options of a list. The settings file refuses a value out of its range;
// a list made in code with one takes that option's default. WaitOnLocks is
// off only when it says False (in any case).
ConnectionOptions ReadConnectionOptions(const ParamList& params);

}  // namespace vorlacim
