#pragma once

// What the reader asks of the platform (paradox_platform_posix.cpp,
// paradox_platform_win.cpp): its converter from a code page to Unicode
// (iconv, MultiByteToWideChar) and a file opened by its own name.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorlacim::paradox {

// The Unicode characters of `bytes` in Windows code page `code_page`, a
// byte or sequence the code page leaves undefined as U+FFFD; nullopt when
// the platform has no converter for that code page.
std::optional<std::u32string> DecodeCodePage(std::string_view bytes, int code_page);

struct CloseFile {
  void operator()(std::FILE* fp) const noexcept { std::fclose(fp); }
};
using FilePtr = std::unique_ptr<std::FILE, CloseFile>;

// `file` opened to read bytes, named in the platform's own spelling (UTF-16
// on Windows); null with errno set on failure.
FilePtr OpenForReading(const std::filesystem::path& file);

}  // namespace vorlacim::paradox
