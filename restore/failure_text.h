#pragma once

#include <exception>
#include <string>
#include <system_error>

namespace vorlacim {

// A failure that ended a run or kept it from starting, told to the operator:
// a short explanation in Portuguese of what happened and what to check, and
// the client's own message as the detail (empty when the explanation is all
// there is). Both UTF-8.
struct FailureText {
  std::string explanation;
  std::string detail;
  // The run was refused before it read or wrote anything (another restore
  // run is going on): the explanation is all the operator is told.
  bool refused = false;
};

FailureText ExplainFailure(const std::exception& error);

// Why a file could not be opened or written, from errno, in Portuguese for
// the common causes; the system's own text, with the number, otherwise.
std::string FileErrorText(int error);
// The same for a file operation's error code: a system error's number, or
// the code's own message.
std::string FileErrorText(const std::error_code& error);

}  // namespace vorlacim
