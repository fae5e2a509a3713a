#include "sql_render.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "decimal_digits.h"

namespace vorlacim {

namespace {

// Rounds `value` to `decimals` places on its 18-significant-digit decimal
// expansion, so results do not depend on binary noise below that (2.665 is
// stored as 2.66500000000000004 and goes up; 2.675 is 2.67499999999999982
// and stays). All rounding happens on the digit string.
std::string AsSqlFixed(double value, int decimals) {
  if (!std::isfinite(value)) return "0." + std::string(decimals, '0');

  const DecimalDigits split = ToDecimalDigits(value, 18);
  const bool negative = split.negative;
  const std::string& digits = split.digits;
  const int exponent = split.exponent;

  // Lay the digits out as integer part + fraction, integer part never empty.
  const int point = exponent + 1;  // digits before the decimal point
  std::string all;
  std::size_t int_len;
  if (point <= 0) {
    all = std::string(static_cast<std::size_t>(1 - point), '0') + digits;
    int_len = 1;
  } else {
    all = digits;
    if (all.size() < static_cast<std::size_t>(point)) all.append(point - all.size(), '0');
    int_len = static_cast<std::size_t>(point);
  }
  const std::size_t keep = int_len + static_cast<std::size_t>(decimals);
  if (all.size() < keep + 1) all.append(keep + 1 - all.size(), '0');

  std::string kept = all.substr(0, keep);
  if (all[keep] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
      ++int_len;
    } else {
      ++kept[i - 1];
    }
  }

  std::string int_part = kept.substr(0, int_len);
  const std::string frac_part = kept.substr(int_len);
  const std::size_t first = int_part.find_first_not_of('0');
  int_part = first == std::string::npos ? "0" : int_part.substr(first);

  const bool is_zero = int_part == "0" && frac_part.find_first_not_of('0') == std::string::npos;
  return (negative && !is_zero ? "-" : "") + int_part + "." + frac_part;
}

void AppendTwoDigits(std::string& out, int value) {
  value = ((value % 100) + 100) % 100;
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string ReplaceApostrophes(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\'') c = '`';
  }
  return out;
}

std::string AsSqlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

std::string AsSqlCleanText(std::string_view text) { return ReplaceApostrophes(text); }

std::string AsSqlInt(std::int32_t value) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string AsSqlDec2(double value) { return AsSqlFixed(value, 2); }

std::string AsSqlDec4(double value) { return AsSqlFixed(value, 4); }

std::string AsSqlDecimal(const ExactDecimal& value, int min_decimals, int max_decimals) {
  // Through unsigned so that the smallest int64 has a magnitude too.
  const bool negative = value.units < 0;
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value.units) : static_cast<std::uint64_t>(value.units);
  int decimals = value.decimals;
  if (decimals > max_decimals) {
    std::uint64_t unit = 1;
    for (int i = max_decimals; i < decimals; ++i) unit *= 10;
    const std::uint64_t rest = magnitude % unit;
    magnitude = magnitude / unit + (rest >= unit - rest ? 1 : 0);
    decimals = max_decimals;
  }
  std::string digits = std::to_string(magnitude);
  if (digits.size() <= static_cast<std::size_t>(decimals)) {
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  const std::size_t int_len = digits.size() - static_cast<std::size_t>(decimals);
  std::string fraction = digits.substr(int_len);
  while (fraction.size() > static_cast<std::size_t>(min_decimals) && fraction.back() == '0') fraction.pop_back();
  fraction.resize(std::max(fraction.size(), static_cast<std::size_t>(min_decimals)), '0');
  const std::string out = digits.substr(0, int_len) + "." + fraction;
  return negative && magnitude != 0 ? "-" + out : out;
}

std::string AsSqlDate(const DateTime& value) {
  std::string out;
  AppendTwoDigits(out, value.month);
  out += '/';
  AppendTwoDigits(out, value.day);
  out += '/';
  AppendTwoDigits(out, value.year);
  return out;
}

std::string AsSqlInsertDate(const DateTime& value, int current_year) {
  if (std::abs(value.year - current_year) < 49) return AsSqlDate(value);
  std::string out;
  AppendTwoDigits(out, value.month);
  out += '/';
  AppendTwoDigits(out, value.day);
  out += '/';
  AppendTwoDigits(out, value.year / 100);
  AppendTwoDigits(out, value.year);
  return out;
}

std::string AsSqlTime(const DateTime& value) {
  // Round to the millisecond first, then drop it: only the last half
  // millisecond of a second carries into the next one. The date is rendered
  // apart, so no carry may leave the day.
  const long long ms = ((value.hour * 60LL + value.minute) * 60LL + value.second) * 1000LL +
                       (value.fraction + 5) / 10;
  constexpr long long kDay = 86400;
  const long long seconds = std::clamp(ms / 1000, 0LL, kDay - 1);
  std::string out;
  AppendTwoDigits(out, static_cast<int>(seconds / 3600));
  out += ':';
  AppendTwoDigits(out, static_cast<int>(seconds / 60 % 60));
  out += ':';
  AppendTwoDigits(out, static_cast<int>(seconds % 60));
  return out;
}

}  // namespace vorlacim
