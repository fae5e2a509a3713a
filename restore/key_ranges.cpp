/*
 * Groups order numbers by station and merges neighbours into ranges in one pass over each
 * station's sorted, deduplicated list. The merge relies on that sort: equal-length plain digits
 * then ascend by value, so a range only ever grows at its high end.
 */
#include "key_ranges.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace vorlacim {
namespace {

// The value of plain digits ("4711", not "04711", "-3" or "4711 ").
std::optional<std::uint64_t> Digits(const std::string& text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits too large for 64 bits fail here too, and so get a range of their own.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  return value;
}

}  // namespace

std::vector<KeyRange> KeyRanges(std::span<const std::pair<std::string, std::string>> orders, std::uint64_t span) {
  std::vector<std::pair<std::string, std::vector<std::string>>> stations;
  for (const auto& [station, number] : orders) {
    auto found = std::find_if(stations.begin(), stations.end(), [&](const auto& s) { return s.first == station; });
    if (found == stations.end()) found = stations.insert(stations.end(), {station, {}});
    found->second.push_back(number);
  }
  std::vector<KeyRange> ranges;
  for (auto& [station, numbers] : stations) {
    // By length, then as texts: plain digits by their value.
    std::sort(numbers.begin(), numbers.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::optional<std::uint64_t> low;  // of the station's last range, when it is of plain digits
    for (const std::string& number : numbers) {
      const std::optional<std::uint64_t> value = Digits(number);
      // With span 100 and low 4700, 4799 joins and 4800 opens a new range. The sort keeps the
      // subtraction from wrapping below zero.
      if (value && low && ranges.back().high.size() == number.size() && *value - *low < span) {
        ranges.back().high = number;
        continue;
      }
      ranges.push_back({station, number, number});
      // Empty after a number that is not plain digits, so the next number cannot join its range.
      low = value;
    }
  }
  return ranges;
}

}  // namespace vorlacim
