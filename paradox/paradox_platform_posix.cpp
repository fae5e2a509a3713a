#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "paradox_platform.h"

namespace vorlacim::paradox {
namespace {

class Iconv {
 public:
  explicit Iconv(const std::string& from) : cd_(iconv_open("UTF-32LE", from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::u32string> DecodeCodePage(std::string_view bytes, int code_page) {
  // glibc names every Windows and DOS code page "CP" and its number.
  const Iconv cd("CP" + std::to_string(code_page));
  if (!cd.ok()) return std::nullopt;
  std::u32string text;
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    unsigned char out[64];
    char* out_p = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    const std::size_t done = iconv(cd.get(), &in, &in_left, &out_p, &out_left);
    const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
    const std::size_t got = sizeof out - out_left;
    for (std::size_t i = 0; i + 4 <= got; i += 4) {
      text += static_cast<char32_t>(out[i] | out[i + 1] << 8 | out[i + 2] << 16 |
                                    static_cast<std::uint32_t>(out[i + 3]) << 24);
    }
    if (error == EILSEQ || error == EINVAL) {
      // An undefined byte, or a sequence cut short at the end: one character
      // that cannot be shown, and on with the next byte.
      text += U'\uFFFD';
      ++in;
      --in_left;
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    } else if (error != 0 && error != E2BIG) {
      return std::nullopt;
    }
  }
  return text;
}

FilePtr OpenForReading(const std::filesystem::path& file) { return FilePtr(std::fopen(file.c_str(), "rb")); }

}  // namespace vorlacim::paradox
