#pragma once

#include <stdexcept>

namespace vorlacim {

// The one base of this program's exceptions. what() is UTF-8 and, for the
// failures the program words itself, Portuguese: it may reach the operator
// as it is. The database client's own lines (DatabaseError) stay as the
// client wrote them.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vorlacim
