#include <windows.h>

#include <cstdio>
#include <string>

#include "file_system.h"

namespace vorlacim {

FilePtr OpenFile(const std::filesystem::path& file, const char* mode) {
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return FilePtr(_wfopen(file.c_str(), wide_mode.c_str()));
}

// A new file inherits its folder's rights; nothing here reads them.
AppendFile OpenPrivateForAppend(const std::filesystem::path& file) { return {OpenFile(file, "ab"), false}; }

// The C library's rename refuses an existing target on Windows.
std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {static_cast<int>(GetLastError()), std::system_category()};
  }
  return {};
}

}  // namespace vorlacim
