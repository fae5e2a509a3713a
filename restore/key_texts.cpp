/*
 * Trims and tests key texts without keeping any state.
 */
#include "key_texts.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace vorlacim {

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool PlainNumber(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Printing the value back turns away "04711" and "-0", which parse but print differently; "-3"
  // passes.
  return ec == std::errc{} && end == text.data() + text.size() && std::to_string(value) == text;
}

}  // namespace vorlacim
