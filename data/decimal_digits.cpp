/*
 * Prints a double in scientific form and takes the text apart into sign, digits and exponent.
 */
#include "decimal_digits.h"

#include <charconv>
#include <string_view>

namespace vorlacim {

DecimalDigits ToDecimalDigits(double value, int significant) {
  char buffer[64];
  // The precision counts digits after the point, hence one less: 1234.5 with 3 significant digits
  // prints as "1.23e+03", giving digits "123" and exponent 3.
  const auto result =
      significant > 0
          ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, significant - 1)
          : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));

  DecimalDigits out;
  out.negative = text.front() == '-';
  if (out.negative) text.remove_prefix(1);
  const std::size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') out.digits += c;
  }
  std::string_view exponent = text.substr(e + 1);
  // from_chars accepts a minus but not a leading plus.
  if (exponent.front() == '+') exponent.remove_prefix(1);
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), out.exponent);
  return out;
}

}  // namespace vorlacim
