#pragma once

#include <cstdint>

namespace vorlacim {

// A fixed-point number as the client holds it: units / 10^decimals. A
// DECIMAL(18,8) needs all 64 bits, which a double cannot carry exactly.
struct ExactDecimal {
  std::int64_t units = 0;
  int decimals = 0;  // 0 to 18

  friend bool operator==(const ExactDecimal&, const ExactDecimal&) = default;
};

}  // namespace vorlacim
