/*
 * Turns code-page bytes into UTF-32 on Windows, by way of the UTF-16 that MultiByteToWideChar
 * gives, and opens files by their wide names.
 */
#include <windows.h>

#include <string>

#include "paradox_platform.h"

namespace vorlacim::paradox {

std::optional<std::u32string> DecodeCodePage(std::string_view bytes, int code_page) {
  const auto cp = static_cast<UINT>(code_page);
  if (!IsValidCodePage(cp)) return std::nullopt;
  const int in_size = static_cast<int>(bytes.size());
  // Without MB_ERR_INVALID_CHARS an undefined byte becomes U+FFFD (or the
  // code page's own default character) instead of failing the text.
  const int wide_size = MultiByteToWideChar(cp, 0, bytes.data(), in_size, nullptr, 0);
  // Empty input ends here too, because the call returns 0 for a zero length;
  // TableTextToWindows1252 answers empty text itself before it gets this far.
  if (wide_size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(cp, 0, bytes.data(), in_size, wide.data(), wide_size);
  std::u32string text;
  text.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const auto unit = static_cast<char32_t>(static_cast<unsigned short>(wide[i]));
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size()) {
      const auto low = static_cast<char32_t>(static_cast<unsigned short>(wide[i + 1]));
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A half
        // without its partner is appended as it is.
        text += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
        continue;
      }
    }
    text += unit;
  }
  return text;
}

FilePtr OpenForReading(const std::filesystem::path& file) { return FilePtr(_wfopen(file.c_str(), L"rb")); }

}  // namespace vorlacim::paradox
