#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorlacim {

// The system's texts are single-byte (Windows-1252). These convert only at
// the edges: our own messages written in UTF-8 source, and what a terminal
// or a window shows.

// UTF-8 text made of Latin-1 characters to single bytes; anything outside
// Latin-1 becomes "?".
std::string Latin1(std::string_view utf8);
// Windows-1252 bytes to UTF-8 for display; the five bytes that code page
// leaves undefined map to the C1 controls of the same value.
std::string Cp1252ToUtf8(std::string_view bytes);

// A path for our messages, which are UTF-8: on Windows its UTF-16 name in
// UTF-8 (std::filesystem's string() would give the C locale's bytes, or
// throw); elsewhere its bytes as they are.
std::string Utf8FromPath(const std::filesystem::path& path);
// The reverse, for a path given as UTF-8 (the command line on Windows);
// elsewhere the bytes as they are.
std::filesystem::path PathFromUtf8(std::string_view utf8);

}  // namespace vorlacim
