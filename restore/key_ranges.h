#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vorlacim {

// The orders of one station numbered from `low` to `high`, read as one walk
// of a key index instead of one look-up an order.
struct KeyRange {
  std::string station;
  std::string low;
  std::string high;
  bool operator==(const KeyRange&) const = default;
};

// Orders (ESTACAO, NPEDIDO) as key ranges: by station in the order the
// stations first come, each station's numbers ascending, a range ending
// before a number `span` or more above its lowest or with another count of
// digits (texts of one length compare as their numbers). A number that is
// not plain digits is a range of its own. The ranges hold every order asked
// for and, in between, numbers that were not.
std::vector<KeyRange> KeyRanges(std::span<const std::pair<std::string, std::string>> orders, std::uint64_t span);

}  // namespace vorlacim
