/*
 * The POSIX side of the file operations, built on descriptors where creation mode or flags matter.
 * Failures reach the caller through errno or an error_code, so cleanup must not disturb errno.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "file_system.h"

namespace vorlacim {

FilePtr OpenFile(const std::filesystem::path& file, const char* mode) {
  return FilePtr(std::fopen(file.c_str(), mode));
}

namespace {

// The descriptor as a stream, closed when that fails.
FilePtr StreamOf(int fd, const char* mode) {
  std::FILE* fp = ::fdopen(fd, mode);
  if (fp == nullptr) {
    // close may set errno itself and hide why fdopen failed.
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return FilePtr(fp);
}

}  // namespace

AppendFile OpenPrivateForAppend(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return {};
  struct stat st {};
  // An existing file with mode 0640 gives true through its group bit, and 0600 gives false; a
  // failed fstat also gives false.
  const bool others = ::fstat(fd, &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
  FilePtr fp = StreamOf(fd, "a");
  if (!fp) return {};
  return {std::move(fp), others};
}

FilePtr OpenSpoolFile() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) {
    errno = ENOENT;
    return {};
  }
  std::string name = (folder / "vorlacim-XXXXXX").string();
  // mkostemp writes the chosen name over the six X's, so it needs a modifiable string.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return {};
  // Unlinked at once: the file lives on only through its descriptor.
  ::unlink(name.c_str());
  return StreamOf(fd, "w+b");
}

bool SeekFromStart(std::FILE* file, std::int64_t offset) {
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The generic category lets FileErrorText treat the value as an errno number.
  if (std::rename(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
  return {};
}

}  // namespace vorlacim
