#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "date_time.h"
#include "exact_decimal.h"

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
// As many decimals as the value needs, at least `min_decimals`; past
// `max_decimals` rounded half away from zero. Exact otherwise, for the
// columns whose scale exceeds a template's fixed decimals.
std::string AsSqlDecimal(const ExactDecimal& value, int min_decimals, int max_decimals);
// "mm/dd/yy": the century is left to the server.
std::string AsSqlDate(const DateTime& value);
// A date for an INSERT: "mm/dd/yy", but "mm/dd/yyyy" when the year lies 49
// or more years from `current_year`. The server puts a two-digit year within
// 50 years of its own current year, so those could change century; the margin
// of one year covers a server whose clock is in another year than ours.
std::string AsSqlInsertDate(const DateTime& value, int current_year);
// "hh:nn:ss", after rounding to the nearest millisecond; the last half
// millisecond of a day stays 23:59:59.
std::string AsSqlTime(const DateTime& value);

}  // namespace vorlacim
