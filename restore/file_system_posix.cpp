#include <cerrno>
#include <cstdio>

#include "file_system.h"

namespace vorlacim {

FilePtr OpenFile(const std::filesystem::path& file, const char* mode) {
  return FilePtr(std::fopen(file.c_str(), mode));
}

std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
  return {};
}

}  // namespace vorlacim
