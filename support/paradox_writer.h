#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vorlacim {

// Writes a real (unkeyed, format 7.0) Paradox table through pxlib: stations
// tables for the tests, the demo and the benchmarks. The program itself
// never writes one.
// `alpha_fields` are (name, length) pairs; each row holds one value per field,
// written byte for byte. Throws std::invalid_argument for a value longer than
// its field or holding a NUL byte (pxlib would overrun or cut it), and
// std::runtime_error when pxlib fails.
void WriteParadoxTable(const std::filesystem::path& file,
                       const std::vector<std::pair<std::string, int>>& alpha_fields,
                       const std::vector<std::vector<std::string>>& rows);

}  // namespace vorlacim
