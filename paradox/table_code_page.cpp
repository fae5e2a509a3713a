/*
 * Brings table text to Windows-1252, one byte per character, by decoding it to Unicode and mapping
 * each character back; text that needs no conversion is copied.
 */
#include "table_code_page.h"

#include <array>
#include <optional>

#include "paradox_platform.h"

namespace vorlacim::paradox {
namespace {

// The characters Windows-1252 puts at 0x80 to 0x9F; 0 where it has none.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

char Windows1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  // The index gives the byte: U+2019 is entry 18, so 0x80 + 18 = 0x92. Characters not found,
  // U+FFFD among them, become a question mark.
  for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
    if (kWindows1252High[i] == c && c != 0) return static_cast<char>(0x80 + i);
  }
  return '?';
}

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> TableTextToWindows1252(std::string_view bytes, int code_page) {
  // Bytes with no recorded code page are taken as Windows-1252. ASCII text skips the converter, so
  // it is read even where the platform lacks the code page.
  if (code_page == 0 || code_page == 1252 || IsAscii(bytes)) return std::string(bytes);
  const std::optional<std::u32string> text = DecodeCodePage(bytes, code_page);
  if (!text) return std::nullopt;
  std::string out;
  out.reserve(text->size());
  for (const char32_t c : *text) out += Windows1252Byte(c);
  return out;
}

}  // namespace vorlacim::paradox
