#pragma once

#include <string_view>

namespace vorlacim {

// Key texts as the server compares them.

// A text without its trailing blanks: CHAR and VARCHAR compare equal
// whatever blanks end them.
std::string_view WithoutTrailingBlanks(std::string_view text);

// Digits that a number column gives back as themselves ("4711", not "04711"
// or " 4711"): only such a key finds among the rows of many keys exactly the
// rows its own query would.
bool PlainNumber(std::string_view text);

}  // namespace vorlacim
