#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vorlacim {

// Appends `text` as its length and bytes: texts appended one after another
// this way read back as the same list of texts and no other.
void AppendKeyText(std::string& packed, std::string_view text);

// The key texts of many rows in one buffer, each key its column count and
// then each text's length and bytes: a year's orders are remembered with
// one allocation a table instead of one a text.
class PackedKeys {
 public:
  void Add(std::span<const std::string> key);
  // Some key added has exactly these texts, byte for byte.
  bool Contains(std::span<const std::string> key) const;
  std::size_t Size() const { return count_; }

 private:
  std::string bytes_;
  std::size_t count_ = 0;
};

}  // namespace vorlacim
