#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlacim::paradox {

// A Paradox table's text as the Windows database engine hands it to a
// program running in Windows-1252. A table that records no code page (0) or
// records 1252 passes unchanged; any other code page is converted by the
// platform's own converter, so every code page a header can name is read,
// and a character that Windows-1252 lacks (a box-drawing line, a Cyrillic
// letter) becomes "?", as does a byte the code page leaves undefined. Plain
// ASCII is the same in every code page; text with other bytes in a code
// page the platform does not know gives nullopt, since guessing would put
// wrong letters into a folder name.
std::optional<std::string> TableTextToWindows1252(std::string_view bytes, int code_page);

}  // namespace vorlacim::paradox
