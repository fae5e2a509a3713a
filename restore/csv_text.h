#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlacim {

// CSV as a Brazilian spreadsheet opens it without asking: fields separated
// by ';', each line ended by CR LF. A field holding ';', a quote, a CR or an
// LF is put between quotes with its quotes doubled; every other field is
// written as it is. Bytes pass unchanged (the texts are Windows-1252).
std::string CsvLine(std::span<const std::string> fields);

// Reads text written so, and any CSV with ';' whose quoted fields follow
// the same rule: one record per line, a line break inside quotes belonging
// to the field. A line is ended by CR LF or a bare LF; an empty line is a
// record of one empty field. A quote left open runs to the end of the text.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text);

}  // namespace vorlacim
