#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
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

FilePtr OpenSpoolFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"vor", 0, name) == 0) {
    errno = EACCES;
    return {};
  }
  // Deleted by the system when its last handle closes, however the process ends.
  const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    errno = EACCES;
    return {};
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return {};
  }
  std::FILE* fp = _fdopen(fd, "w+b");
  if (fp == nullptr) _close(fd);
  return FilePtr(fp);
}

bool SeekFromStart(std::FILE* file, std::int64_t offset) { return _fseeki64(file, offset, SEEK_SET) == 0; }

// The C library's rename refuses an existing target on Windows.
std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {static_cast<int>(GetLastError()), std::system_category()};
  }
  return {};
}

}  // namespace vorlacim
