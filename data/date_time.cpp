#include "date_time.h"

#include <ctime>

#include "platform.h"

namespace vorlacim {

namespace {

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// One two-character slot of "dd/mm/yy": blanks may pad the front, the rest
// must be digits, and at least one digit must be there.
std::optional<int> ParseSlot(std::string_view slot) {
  std::size_t i = 0;
  while (i < slot.size() && slot[i] == ' ') ++i;
  if (i == slot.size()) return std::nullopt;
  int value = 0;
  for (; i < slot.size(); ++i) {
    const char c = slot[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  return day >= 1 && day <= DaysInMonth(year, month);
}

std::optional<DateTime> ParseFieldDate(std::string_view text, int current_year) {
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return std::nullopt;
  const auto day = ParseSlot(text.substr(0, 2));
  const auto month = ParseSlot(text.substr(3, 2));
  const auto yy = ParseSlot(text.substr(6, 2));
  if (!day || !month || !yy) return std::nullopt;

  // Sliding window: the century that puts the year within the 100 years
  // starting 50 years before today.
  const int pivot = current_year - 50;
  int year = (pivot / 100) * 100 + *yy;
  if (year < pivot) year += 100;

  if (!IsValidDate(year, *month, *day)) return std::nullopt;
  DateTime result;
  result.year = year;
  result.month = *month;
  result.day = *day;
  return result;
}

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  return LocalTime(now).tm_year + 1900;
}

}  // namespace vorlacim
