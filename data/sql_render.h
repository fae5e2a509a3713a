#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "date_time.h"

namespace vorlacim {

// Renderings of values into statement text. None of them fails, and none
// depends on the process locale: "." is the decimal point, "/" and ":" the
// date and time separators.

// Every apostrophe becomes a backtick; the length never changes.
std::string ReplaceApostrophes(std::string_view text);
// For a quoted place: apostrophes doubled, every other byte unchanged.
std::string AsSqlText(std::string_view text);
// For a quoted place: apostrophes turned into backticks.
std::string AsSqlCleanText(std::string_view text);
std::string AsSqlInt(std::int32_t value);
// Two or four decimals, rounded half away from zero on the value's
// 18-significant-digit expansion; never "-0.00".
std::string AsSqlDec2(double value);
std::string AsSqlDec4(double value);
// "mm/dd/yy": the century is left to the server.
std::string AsSqlDate(const DateTime& value);
// "hh:nn:ss", after rounding to the nearest millisecond.
std::string AsSqlTime(const DateTime& value);

}  // namespace vorlacim
