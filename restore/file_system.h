#pragma once

// The few file operations whose spelling differs between POSIX and Windows.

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

// Puts `from` in place of `to` in one step, replacing an existing `to`.
std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vorlacim
