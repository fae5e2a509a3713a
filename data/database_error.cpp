/*
 * Builds the message of a database failure from the client's lines and stores its details beside
 * it.
 */
#include "database_error.h"

#include <utility>

namespace vorlacim {
namespace {

// The client's own lines, one per line, as its tools show them.
std::string Describe(const std::string& call, const std::vector<std::string>& lines) {
  if (lines.empty()) return call + " failed";
  std::string text;
  for (const auto& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

// The base is initialised before the members, so Describe reads call and lines before they are
// moved from. With no lines, the message is the call's name followed by "failed".
DatabaseError::DatabaseError(std::string call, std::vector<std::string> lines,
                             std::intptr_t gdscode, int sqlcode, std::string statement,
                             std::vector<std::intptr_t> codes)
    : Failure(Describe(call, lines)),
      call_(std::move(call)),
      lines_(std::move(lines)),
      gdscode_(gdscode),
      sqlcode_(sqlcode),
      statement_(std::move(statement)),
      codes_(std::move(codes)) {}

}  // namespace vorlacim
