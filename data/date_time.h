#pragma once

#include <optional>
#include <string_view>

namespace vorlacim {

// A calendar date with a time of day. Default-constructed it is the zero
// date-time, 30 December 1899 00:00:00, the value of an empty date or time.
// `fraction` counts ten-thousandths of a second, the server's own unit.
struct DateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int fraction = 0;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

inline constexpr DateTime kZeroDateTime{};

// A date or time read from a dataset: nullopt stands for an empty (NULL)
// column, which the statements write as NULL rather than as the false date
// 30/12/1899.
using DateTimeRead = std::optional<DateTime>;

bool IsValidDate(int year, int month, int day);

// Reads a date field's text as day/month/two-digit year, the Brazilian order.
// The text must have the date field's shape, "dd/mm/yy": eight characters,
// slashes at the third and sixth place; blanks in front of a number are
// skipped (" 5/ 3/24" is 5 March 2024). A blank day, month or year, a value
// out of range, or any other shape gives nullopt. The century of a two-digit
// year follows a sliding window of 50 years behind `current_year`.
std::optional<DateTime> ParseFieldDate(std::string_view text, int current_year);

int CurrentYear();

}  // namespace vorlacim
