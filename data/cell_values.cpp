/*
 * Turns one database cell into the text, integer, double, exact decimal or date-time a reader asks
 * for. Each public conversion switches on the cell's kind and hands the work to the helpers in the
 * unnamed namespace, which know nothing of datasets and report failure through a bool or nullopt.
 * The public function then throws a DatasetError that starts with the dataset and field names.
 * Scaled numbers keep their value as an integer plus a scale that is the negated count of
 * decimals, so 12.34 is 1234 with scale -2. No state is kept between calls.
 */
#include "cell_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "database_error.h"
#include "param_list.h"
#include "decimal_digits.h"

namespace vorlacim {
namespace {

// Indexed by the number of decimals: kPow10[2] is 100. The last entry, 10^18, is the largest power
// of ten an int64 holds.
constexpr std::int64_t kPow10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000};
// Also the last index of kPow10, so check against it before indexing the table.
constexpr int kMaxScale = 18;

// Places the point in the digits of the integer, without going through a double. A scale of zero
// or above adds no point.
std::string ScaledText(std::int64_t value, int scale) {
  const int decimals = -scale;
  const bool negative = value < 0;
  // Through unsigned so that the smallest int64 has a magnitude too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (decimals > 0) {
    // Pads with zeros until one digit stands before the point: -5 with scale -2 has the digits
    // "5", becomes "005", then "0.05", and the sign makes it "-0.05".
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
  }
  return negative ? "-" + digits : digits;
}

// Rounded half away from zero.
std::int64_t ScaledToInteger(std::int64_t value, int scale) {
  const int decimals = -scale;
  if (decimals <= 0) return value;
  if (decimals > kMaxScale) return 0;
  const std::int64_t unit = kPow10[decimals];
  std::int64_t whole = value / unit;
  const std::int64_t rest = value % unit;
  // Integer division cuts toward zero and `rest` takes the sign of `value`, so each direction has
  // its own test. 250 with scale -2 gives whole 2 and rest 50; 50 >= 100 - 50 makes it 3. For -250
  // the rest is -50 and 50 >= 100 - 50 makes it -3. At most one of the two tests can hold.
  if (rest >= unit - rest) ++whole;
  if (-rest >= unit + rest) --whole;
  return whole;
}

double ScaledToDouble(std::int64_t value, int scale) {
  const int decimals = -scale;
  if (decimals <= 0) return static_cast<double>(value);
  // The table ends at 18 decimals; past it the divisor comes from pow.
  if (decimals > kMaxScale) return static_cast<double>(value) / std::pow(10.0, decimals);
  // Both exact for the values that occur, so the quotient is the nearest double.
  return static_cast<double>(value) / static_cast<double>(kPow10[decimals]);
}

// std::to_chars writes the shortest text that reads back as the same double, whatever the locale.
// It picks the exponent form where that is shorter, so 1e300 comes out as "1e+300".
std::string DoubleText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string Two(int value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

std::string DateText(const DateTime& v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", v.day, v.month, v.year);
  return buffer;
}

// Whole seconds only; the fraction is dropped, not rounded.
std::string TimeText(const DateTime& v) {
  return Two(v.hour) + ":" + Two(v.minute) + ":" + Two(v.second);
}

// Days since 30 December 1899, the zero of the desktop's date numbers.
std::int64_t DaysSinceZero(const DateTime& v) {
  // Days from civil (proleptic Gregorian), 1970-01-01 = 0.
  auto days = [](std::int64_t y, unsigned m, unsigned d) {
    // Counts January and February as the end of the year before, which puts the leap day last and
    // keeps the month formula free of leap years.
    y -= m <= 2;
    // Division that rounds down for negative years too, so that the year within the 400-year era
    // stays in 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March = 0. For 30 December it is (153 * 9 + 2) / 5 + 30 - 1 =
    // 304.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 days lie between 1 March of year 0 and 1 January 1970. 30
    // December 1899 gives 4 * 146097 + 109511 - 719468 = -25569, so 1 January 1970 is day 25569 of
    // the desktop's count.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
  };
  return days(v.year, static_cast<unsigned>(v.month), static_cast<unsigned>(v.day)) -
         days(1899, 12, 30);
}

// `fraction` counts ten-thousandths of a second; 06:00:00 gives 0.25.
double DayFraction(const DateTime& v) {
  return (v.hour * 3600.0 + v.minute * 60.0 + v.second + v.fraction / 10000.0) / 86400.0;
}

// The result is a view into the caller's characters and lives no longer than they do.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The whole text must be a number once its blanks are trimmed, with one optional sign. `out` is
// written only on success.
bool ParseInteger(std::string_view text, std::int64_t& out) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Rejects the empty text and a lone sign, and also a second sign.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  // Keeps the casts below in range; a magnitude above the int64 maximum is refused with either
  // sign.
  if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
  out = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

// Digits with at most one decimal point, "." or "," (the desktop's own).
bool ParseNumber(std::string_view text, double& out) {
  text = TrimBlanks(text);
  // Works on a copy because the comma has to become a point: from_chars reads only "." as the
  // decimal point.
  std::string plain(text);
  bool negative = false;
  // from_chars does not take a leading "+", so the sign is taken off here and applied at the end.
  if (!plain.empty() && (plain.front() == '+' || plain.front() == '-')) {
    negative = plain.front() == '-';
    plain.erase(0, 1);
  }
  int points = 0;
  int digits = 0;
  for (char& c : plain) {
    if (c == ',' || c == '.') {
      c = '.';
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  // A lone "," has no digits and fails. "1.234,56" has two points and fails as well, so thousands
  // separators are not accepted.
  if (digits == 0 || points > 1) return false;
  double value = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value,
                                         std::chars_format::fixed);
  if (ec != std::errc{} || end != plain.data() + plain.size()) return false;
  out = negative ? -value : value;
  return true;
}

// The shortest decimal that reads back as `value`, rounded half away from
// zero past 18 decimals; nullopt when it does not fit 64 bits.
std::optional<ExactDecimal> DoubleToDecimal(double value) {
  // Infinity and NaN have no decimal digits to work with.
  if (!std::isfinite(value)) return std::nullopt;
  const DecimalDigits split = ToDecimalDigits(value);
  const bool negative = split.negative;
  const std::string& digits = split.digits;
  const int exponent = split.exponent;

  // At most 17 digits, so the units fit before any scaling.
  std::int64_t units = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), units);
  // The first digit stands at 10^exponent, so 12.5 as the digits "125" with exponent 1 has 3 - 1 -
  // 1 = 1 decimal. A negative result means zeros are still owed before the point.
  int decimals = static_cast<int>(digits.size()) - 1 - exponent;
  for (; decimals < 0; ++decimals) {
    // Tested before multiplying, because signed overflow is undefined. 1500 as "15" with exponent
    // 3 starts at -2 decimals and becomes 1500; 1e20 stops here with nullopt.
    if (units > std::numeric_limits<std::int64_t>::max() / 10) return std::nullopt;
    units *= 10;
  }
  if (decimals > kMaxScale) {
    // 1.25e-18 has the units 125 and 20 decimals; dropping 2 rounds it to 1 with 18 decimals.
    const int drop = decimals - kMaxScale;
    units = ScaledToInteger(units, -drop);
    decimals = kMaxScale;
  }
  return ExactDecimal{negative ? -units : units, decimals};
}

std::string Prefix(const FieldOf& from) {
  return std::string(from.dataset) + ": campo '" + std::string(from.field) + "'";
}

}  // namespace

// For callers with no field to blame: it cannot fail, and a text gives 0 even when it holds
// digits. The overload with FieldOf parses the text or throws.
double CellNumber(const CellValue& cell) {
  switch (cell.kind) {
    case CellValue::Kind::Integer: return static_cast<double>(cell.integer);
    case CellValue::Kind::Scaled: return ScaledToDouble(cell.integer, cell.scale);
    case CellValue::Kind::Double: return cell.real;
    default: return 0;
  }
}

int ColumnIndex(const ResultSet& result, std::string_view name) {
  for (std::size_t i = 0; i < result.columns.size(); ++i) {
    if (EqualsIgnoreCase(result.columns[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

std::string CellText(const CellValue& cell) {
  switch (cell.kind) {
    case CellValue::Kind::Null: return {};
    case CellValue::Kind::Text: return cell.text;
    case CellValue::Kind::Integer: return std::to_string(cell.integer);
    case CellValue::Kind::Scaled: return ScaledText(cell.integer, cell.scale);
    case CellValue::Kind::Double: return DoubleText(cell.real);
    case CellValue::Kind::Date: return DateText(cell.date_time);
    case CellValue::Kind::Time: return TimeText(cell.date_time);
    case CellValue::Kind::Timestamp: {
      const DateTime& v = cell.date_time;
      // As the desktop shows a date-time: no time part at midnight.
      if (v.hour == 0 && v.minute == 0 && v.second == 0 && v.fraction == 0) return DateText(v);
      return DateText(v) + " " + TimeText(v);
    }
  }
  return {};
}

std::int32_t CellInteger(const CellValue& cell, const FieldOf& from) {
  std::int64_t value = 0;
  switch (cell.kind) {
    case CellValue::Kind::Null: return 0;
    case CellValue::Kind::Integer: value = cell.integer; break;
    case CellValue::Kind::Scaled: value = ScaledToInteger(cell.integer, cell.scale); break;
    case CellValue::Kind::Double: {
      const double rounded = std::round(cell.real);  // half away from zero
      // Written as a negated "in range" test so that NaN, for which each comparison is false, also
      // throws. Casting an out-of-range double to an integer would be undefined.
      if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
            rounded <= std::numeric_limits<std::int32_t>::max())) {
        throw DatasetError(Prefix(from) + ": o valor " + DoubleText(cell.real) + " está fora da faixa dos inteiros");
      }
      return static_cast<std::int32_t>(rounded);
    }
    case CellValue::Kind::Text:
      // Only whole numbers pass here: the text "12,0" throws, though CellNumber would read it as
      // 12.
      if (!ParseInteger(cell.text, value)) {
        throw DatasetError(Prefix(from) + ": '" + cell.text + "' não é um número inteiro válido");
      }
      break;
    default:
      throw DatasetError(Prefix(from) + ": não pode ser lido como número inteiro");
  }
  // Integer, scaled and text values meet here in 64 bits, so the narrowing below cannot lose
  // anything.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    throw DatasetError(Prefix(from) + ": o valor " + std::to_string(value) + " está fora da faixa dos inteiros");
  }
  return static_cast<std::int32_t>(value);
}

double CellNumber(const CellValue& cell, const FieldOf& from) {
  switch (cell.kind) {
    case CellValue::Kind::Null: return 0;
    case CellValue::Kind::Integer:
    case CellValue::Kind::Scaled:
    case CellValue::Kind::Double: return CellNumber(cell);
    case CellValue::Kind::Text: {
      double value = 0;
      if (!ParseNumber(cell.text, value)) {
        throw DatasetError(Prefix(from) + ": '" + cell.text + "' não é um número válido");
      }
      return value;
    }
    case CellValue::Kind::Date:
    case CellValue::Kind::Time:
    case CellValue::Kind::Timestamp: {
      // A Time cell takes the same path, so its day count comes from whatever date its date_time
      // holds.
      const std::int64_t days = DaysSinceZero(cell.date_time);
      const double part = DayFraction(cell.date_time);
      // Before the zero date only the day count is negative, and the time extends it away from
      // zero: 29 December 1899 at 06:00 is day -1 with part 0.25, giving -1.25 and not -0.75.
      return days >= 0 ? static_cast<double>(days) + part : static_cast<double>(days) - part;
    }
  }
  return 0;
}

ExactDecimal CellDecimal(const CellValue& cell, const FieldOf& from) {
  switch (cell.kind) {
    case CellValue::Kind::Null: return {};
    case CellValue::Kind::Integer: return {cell.integer, 0};
    case CellValue::Kind::Scaled:
      // More than 18 decimals fall through to the throw instead of being rounded, unlike a double,
      // which DoubleToDecimal rounds to 18.
      if (-cell.scale <= kMaxScale) return {cell.integer, -cell.scale};
      break;
    case CellValue::Kind::Double:
      if (const auto exact = DoubleToDecimal(cell.real)) return *exact;
      break;
    // Text is not parsed here, nor are dates converted; both reach the throw.
    default: break;
  }
  throw DatasetError(Prefix(from) + ": não pode ser lido como número decimal exato");
}

DateTimeRead CellDateTime(const CellValue& cell, const FieldOf& from) {
  switch (cell.kind) {
    case CellValue::Kind::Null: return std::nullopt;
    case CellValue::Kind::Date:
    case CellValue::Kind::Time:
    case CellValue::Kind::Timestamp: return cell.date_time;
    // A text that looks like a date is not parsed; it throws like a number does.
    default:
      throw DatasetError(Prefix(from) + ": não pode ser lido como data e hora");
  }
}

}  // namespace vorlacim
