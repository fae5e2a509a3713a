#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "param_list.h"

namespace vorlacim {

// Creates a database (page size 8192, default character set WIN1252) at a
// client database string, with the list's user and password, and runs each
// statement of `script` on it (statements end with ";" at the end of a
// line), each committed. Used by the tests, the demo and the benchmarks.
void CreateDatabase(std::string_view client_database, const ParamList& params,
                    std::string_view script);

// Sets whether every commit of a database waits for the disk (forced
// writes), attaching with the list's user and password.
void SetForcedWrites(std::string_view client_database, const ParamList& params, bool on);

// The statements of such a script, without their ";" and surrounding blanks.
std::vector<std::string> SplitScript(std::string_view script);

}  // namespace vorlacim
