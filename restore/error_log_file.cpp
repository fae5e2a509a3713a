#include "error_log_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>


namespace vorlacim {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

[[noreturn]] void Fail(const std::filesystem::path& file, int error) {
  throw std::runtime_error("Não foi possível gravar o arquivo de log " + file.string() +
                           ": " + std::strerror(error));
}

}  // namespace

void WriteErrorLogFile(const std::filesystem::path& file, const std::vector<std::string>& entries) {
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(temporary.c_str(), "wb"));
    if (!out) Fail(file, errno);
    for (const std::string& entry : entries) {
      if (std::fwrite(entry.data(), 1, entry.size(), out.get()) != entry.size() ||
          std::fwrite("\r\n", 1, 2, out.get()) != 2) {
        const int error = errno;
        out.reset();
        std::remove(temporary.c_str());
        Fail(file, error);
      }
    }
    if (std::fflush(out.get()) != 0) {
      const int error = errno;
      out.reset();
      std::remove(temporary.c_str());
      Fail(file, error);
    }
    if (std::fclose(out.release()) != 0) {
      const int error = errno;
      std::remove(temporary.c_str());
      Fail(file, error);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    const int error = ec.value();
    std::filesystem::remove(temporary, ec);
    Fail(file, error);
  }
}

}  // namespace vorlacim
