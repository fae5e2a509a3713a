#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlacim::paradox {

// A Paradox table's text as the Windows database engine hands it to a
// program running in Windows-1252: a table in DOS code page 437 or 850 is
// translated (a character that Windows-1252 lacks, such as a box-drawing
// line, becomes "?"); a table in 1252, or one that records no code page
// (0), passes unchanged. Plain ASCII is the same in every code page; text
// with other bytes in any other code page gives nullopt, since guessing
// would put wrong letters into a folder name.
std::optional<std::string> TableTextToWindows1252(std::string_view bytes, int code_page);

}  // namespace vorlacim::paradox
