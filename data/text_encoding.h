#pragma once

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

}  // namespace vorlacim
