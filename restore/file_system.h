#pragma once

// The few file operations whose spelling differs between POSIX and Windows.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace vorlacim {

struct CloseFile {
  void operator()(std::FILE* fp) const noexcept { std::fclose(fp); }
};
using FilePtr = std::unique_ptr<std::FILE, CloseFile>;

// std::fopen with the path in the platform's own spelling (UTF-16 on
// Windows, so a folder named in Windows-1252 opens as named). Null with
// errno set on failure.
FilePtr OpenFile(const std::filesystem::path& file, const char* mode);

// Opens a file to append to it, made readable and writable by its owner
// alone when it is new: mode 0600 on POSIX; on Windows it takes its folder's
// rights, which for the user's own folders are the user's. An existing file
// keeps its mode, and `readable_by_others` tells whether anyone but its owner
// may read it (POSIX only; on Windows the folder's rights decide).
struct AppendFile {
  FilePtr file;  // null with errno set on failure
  bool readable_by_others = false;
};
AppendFile OpenPrivateForAppend(const std::filesystem::path& file);

// A temporary file for this process alone, opened for reading and writing,
// that vanishes when it is closed or the process ends: no name of it stays
// in any folder. Null with errno set on failure.
FilePtr OpenSpoolFile();

// std::fseek from the start with an offset past 2 GB on every platform.
bool SeekFromStart(std::FILE* file, std::int64_t offset);

// Puts `from` in place of `to` in one step, replacing an existing `to`.
std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file if it is there, whatever stands in the way: what is left
// of a file that could not be finished.
inline void RemoveQuietly(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

}  // namespace vorlacim
