/*
 * Packs keys into one growing byte string and finds a key by walking it from the start. Writer and
 * reader must agree on the layout, with counts as 32 bits in the machine's own byte order: {"A",
 * "12"} takes 4 + 4 + 1 + 4 + 2 = 15 bytes.
 */
#include "packed_keys.h"

#include <cstdint>
#include <cstring>

namespace vorlacim {
namespace {

void PutCount(std::string& bytes, std::size_t count) {
  const auto value = static_cast<std::uint32_t>(count);
  char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  bytes.append(raw, sizeof raw);
}

std::size_t GetCount(const std::string& bytes, std::size_t& at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  at += sizeof value;
  return value;
}

}  // namespace

void AppendKeyText(std::string& packed, std::string_view text) {
  PutCount(packed, text.size());
  packed += text;
}

void PackedKeys::Add(std::span<const std::string> key) {
  PutCount(bytes_, key.size());
  for (const std::string& text : key) AppendKeyText(bytes_, text);
  ++count_;
}

bool PackedKeys::Contains(std::span<const std::string> key) const {
  std::size_t at = 0;
  while (at < bytes_.size()) {
    const std::size_t columns = GetCount(bytes_, at);
    bool same = columns == key.size();
    // Runs through every column even after a mismatch, since at must reach the next key. A
    // differing column count makes same false beforehand, which keeps key[c] in range.
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t length = GetCount(bytes_, at);
      same = same && length == key[c].size() && bytes_.compare(at, length, key[c]) == 0;
      at += length;
    }
    if (same) return true;
  }
  return false;
}

}  // namespace vorlacim
