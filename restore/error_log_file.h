#pragma once

#include <filesystem>

#include "run_log.h"

namespace vorlacim {

inline constexpr const char* kErrorLogFile = "c:\\norbiqua\\ErrosDoVorlacim.txt";

// Writes the log's entries, each followed by CR LF, byte for byte, replacing any
// previous file. The new text goes to a temporary file beside it first, so a
// failed write never leaves half a log. Throws Failure with a
// Portuguese message naming the file. Exception messages are UTF-8; only
// the run log is single-byte.
void WriteErrorLogFile(const std::filesystem::path& file, const RunLog& log);

}  // namespace vorlacim
