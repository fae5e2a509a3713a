#pragma once

#include <filesystem>
#include <string>

namespace vorlacim::bench {

struct ScriptCounts {
  long selects = 0;
  long inserts = 0;
  long others = 0;
};

// Reads a --trace-sql file (entries "-- <connection> <bytes>\n<statement>\n")
// and writes, for the statements of `connection` in their order, the script
// a database administrator would replay with isql: each statement ended by
// ";", each INSERT followed by COMMIT. Statement bytes are copied unchanged.
ScriptCounts TraceToIsqlScript(const std::filesystem::path& trace, const std::string& connection,
                               const std::filesystem::path& script);

}  // namespace vorlacim::bench
