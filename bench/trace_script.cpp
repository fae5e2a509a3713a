/*
 * Turns a recorded SQL trace into a script for one connection. The whole trace is read into memory
 * and walked entry by entry: the header gives a connection name and a byte length, and the length,
 * not the content, says where the statement ends. Entries of other connections are checked for
 * form but not written or counted. A malformed entry throws, leaving whatever was written to the
 * script until then.
 */
#include "trace_script.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace vorlacim::bench {
namespace {

// Skips leading white space and compares without regard to case. Only the text is raised to
// capitals, so the word must be passed in capitals.
bool StartsWithWord(std::string_view text, std::string_view word) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\r' || text.front() == '\n' ||
                           text.front() == '\t')) {
    text.remove_prefix(1);
  }
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

}  // namespace

ScriptCounts TraceToIsqlScript(const std::filesystem::path& trace, const std::string& connection,
                               const std::filesystem::path& script) {
  // Binary mode keeps CR LF pairs as they are, since the lengths in the headers count bytes.
  std::ifstream in(trace, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + trace.string());
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();

  std::ofstream out(script, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + script.string());
  ScriptCounts counts;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos || text.compare(pos, 3, "-- ") != 0) {
      throw std::runtime_error("malformed trace entry at byte " + std::to_string(pos));
    }
    const std::string_view header(text.data() + pos + 3, eol - pos - 3);
    // Splitting at the last blank allows blanks in the connection name.
    const std::size_t blank = header.rfind(' ');
    if (blank == std::string_view::npos) throw std::runtime_error("malformed trace header");
    const std::string_view name = header.substr(0, blank);
    std::size_t length = 0;
    const auto [end, ec] = std::from_chars(header.data() + blank + 1, header.data() + header.size(), length);
    if (ec != std::errc{} || end != header.data() + header.size() || eol + 1 + length + 1 > text.size()) {
      throw std::runtime_error("malformed trace length");
    }
    const std::string_view sql(text.data() + eol + 1, length);
    // Jumps over the statement and its closing newline, so a statement may itself hold line breaks
    // or "-- ". For "-- main 8", "SELECT 1", eol is 9 and the next entry starts at 9 + 1 + 8 + 1 =
    // 19.
    pos = eol + 1 + length + 1;
    if (name != connection) continue;
    out.write(sql.data(), static_cast<std::streamsize>(sql.size()));
    out << ";\n";
    if (StartsWithWord(sql, "INSERT")) {
      out << "COMMIT;\n";
      ++counts.inserts;
    } else if (StartsWithWord(sql, "SELECT")) {
      ++counts.selects;
    } else {
      ++counts.others;
    }
  }
  // Closes the transaction that statements after the last INSERT would leave open.
  out << "COMMIT;\n";
  if (!out) throw std::runtime_error("cannot write " + script.string());
  return counts;
}

}  // namespace vorlacim::bench
