#pragma once

#include <string>

namespace vorlacim {

// A finite double as its decimal digits in scientific form: the value is
// 0.d1d2d3... x 10^(exponent + 1), that is d1 stands at 10^exponent.
struct DecimalDigits {
  bool negative = false;
  std::string digits;  // no point, no sign; "0" for zero
  int exponent = 0;
};

// `significant` digits (0: the shortest that reads back as the value).
DecimalDigits ToDecimalDigits(double value, int significant = 0);

}  // namespace vorlacim
