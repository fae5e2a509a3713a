/*
 * File operations on POSIX calls, with failures reported through errno or an error_code built from
 * it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "file_system.h"

namespace vorlacim {

FilePtr OpenFile(const std::filesystem::path& file, const char* mode) {
  return FilePtr(std::fopen(file.c_str(), mode));
}

AppendFile OpenPrivateForAppend(const std::filesystem::path& file) {
  // The mode applies only when O_CREAT makes the file, and the umask can only narrow it.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return {};
  struct stat st {};
  // Either read bit counts: 0640 gives true, 0600 false.
  const bool others = ::fstat(fd, &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
  std::FILE* fp = ::fdopen(fd, "a");
  if (fp == nullptr) {
    // close may change errno, which the caller reads when the file is null.
    const int error = errno;
    ::close(fd);
    errno = error;
    return {};
  }
  return {FilePtr(fp), others};
}

std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
  return {};
}

}  // namespace vorlacim
