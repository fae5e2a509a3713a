#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlacim {

// The longest text a parameter carries: what the length field of a VARCHAR
// parameter can hold.
inline constexpr std::size_t kMaxTextParam = 32765;

// The value of one parameter ("?") of a prepared statement. A text goes to the
// server as the bytes given, in no character set of its own, exactly as a
// literal in the statement text would: the server converts it to the
// parameter's type (a number given as text becomes that number). A scaled
// value is `integer` units of 10^-decimals, exactly the value and type of a
// numeric literal written with that many decimals.
struct SqlParam {
  enum class Kind { Null, Text, Integer, Scaled };
  Kind kind = Kind::Null;
  std::string text;
  std::int64_t integer = 0;
  int decimals = 0;

  static SqlParam Null() { return {}; }
  static SqlParam Text(std::string_view bytes) { return {Kind::Text, std::string(bytes), 0, 0}; }
  static SqlParam Integer(std::int64_t value) { return {Kind::Integer, {}, value, 0}; }
  static SqlParam Scaled(std::int64_t units, int decimals) { return {Kind::Scaled, {}, units, decimals}; }
};

}  // namespace vorlacim
