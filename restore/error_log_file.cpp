/*
 * Copies the run log to its file by way of a temporary one: write, flush, close, then rename over
 * the target. Each failing step removes the temporary file and throws through Fail, so the target
 * is replaced only after every byte was accepted.
 */
#include "error_log_file.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "failure.h"
#include "failure_text.h"
#include "file_system.h"
#include "text_encoding.h"

namespace vorlacim {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& reason) {
  throw Failure("Não foi possível gravar o arquivo de log " + Utf8FromPath(file) + ": " + reason);
}

[[noreturn]] void Fail(const std::filesystem::path& file, int error) { Fail(file, FileErrorText(error)); }

}  // namespace

void WriteErrorLogFile(const std::filesystem::path& file, const RunLog& log) {
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    FilePtr out = OpenFile(temporary, "wb");
    if (!out) Fail(file, errno);
    int write_error = 0;
    const bool read = log.Read(0, [&](std::string_view entry) {
      if (write_error == 0 && (std::fwrite(entry.data(), 1, entry.size(), out.get()) != entry.size() ||
                               std::fwrite("\r\n", 1, 2, out.get()) != 2)) {
        // EIO stands in when errno is 0, since a zero here would read as success; once set, later
        // entries are skipped.
        write_error = errno != 0 ? errno : EIO;
      }
    });
    if (write_error != 0 || !read) {
      out.reset();
      RemoveQuietly(temporary);
      if (write_error != 0) Fail(file, write_error);
      Fail(file, "o log da restauração não pôde ser relido do arquivo temporário");
    }
    if (std::fflush(out.get()) != 0) {
      // Kept first, because closing and removing may overwrite errno.
      const int error = errno;
      out.reset();
      RemoveQuietly(temporary);
      Fail(file, error);
    }
    // Released, not reset: fclose ends the stream even when it fails, and its result is needed.
    if (std::fclose(out.release()) != 0) {
      const int error = errno;
      RemoveQuietly(temporary);
      Fail(file, error);
    }
  }
  if (const std::error_code ec = RenameReplacing(temporary, file)) {
    RemoveQuietly(temporary);
    Fail(file, FileErrorText(ec));
  }
}

}  // namespace vorlacim
