/*
 * Checks that RunLog returns its entries unchanged and in order, whether they are read in one go,
 * in steps while the log grows, or through the file that WriteErrorLogFile makes. AwkwardEntries
 * supplies the input for these checks, and its entries depend only on their index, so failures
 * repeat exactly. Further tests cover the closing of a log and a temporary folder that does not
 * exist.
 */
#include "run_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "error_log_file.h"
#include "record_sheet.h"
#include "temp_folder.h"

namespace vorlacim {
namespace {

// Entries whose bytes a line-based spool would split or lose: CR LF and
// bare CR inside an entry, empty entries, high bytes and NUL, and entries
// longer than one batch of the spool.
std::vector<std::string> AwkwardEntries(int count) {
  std::vector<std::string> entries;
  for (int i = 0; i < count; ++i) {
    switch (i % 6) {
      case 0: entries.push_back("  Restaurando Item " + std::to_string(i) + " do pedido 01.4711."); break;
      case 1: entries.push_back("insert into PEDIFORM values ('linha 1\r\nlinha 2')"); break;
      case 2: entries.push_back("Erro tentando abrir ItensBK\rselect 1"); break;
      case 3: entries.push_back(""); break;
      // The length is given because the text holds a NUL, at which the constructor without a
      // length would stop. The 11 bytes include that NUL and the FF after it.
      case 4: entries.push_back(std::string("D'\xC1VILA \x80\0\xFF", 11)); break;
      // Entry 5 is 70,000 times 'f' and entry 11 is 300 times 'l'. The long form returns every 30
      // entries, at 5, 35, 65 and so on.
      case 5: entries.push_back(std::string(i % 5 == 0 ? 70'000 : 300, static_cast<char>('a' + i % 26))); break;
    }
  }
  return entries;
}

TEST(RunLogTest, GivesBackEveryEntryByteForByteFromAnyPointAndOnlyTheNewOnesWhenReadOn) {
  // No entry, a single one, each of the six kinds with the first repeated, and a log of many long
  // entries.
  for (const int count : {0, 1, 7, 5'000}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> entries = AwkwardEntries(count);
    RunLog log;
    std::vector<std::string> shown;
    log.SetSink([&shown](const std::string& entry) { shown.push_back(entry); });
    // Read on as the history record does after each order: each entry once.
    std::vector<std::string> read_on;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      log.Append(entries[i]);
      if (i % 97 == 0) {
        // The variable taken is both the start of this read and the place for the next start.
        // Reads fall between appends at 0, 97, 194 and so on, so the log must go on correctly
        // after each.
        ASSERT_TRUE(log.Read(taken, [&read_on](std::string_view e) { read_on.emplace_back(e); }, &taken));
      }
    }
    // Fetches what came after the last read in the loop: with 5,000 entries that was at index
    // 4947, which leaves 52. With none it reads an empty log, which must succeed too.
    ASSERT_TRUE(log.Read(taken, [&read_on](std::string_view e) { read_on.emplace_back(e); }, &taken));
    EXPECT_EQ(taken, entries.size());
    EXPECT_EQ(read_on, entries);
    EXPECT_EQ(shown, entries);
    EXPECT_EQ(log.Entries(), entries);
    EXPECT_EQ(log.Size(), entries.size());
    // From a point behind the last read, and past the end.
    const std::size_t middle = entries.size() / 3;
    std::vector<std::string> tail;
    ASSERT_TRUE(log.Read(middle, [&tail](std::string_view e) { tail.emplace_back(e); }));
    EXPECT_EQ(tail, std::vector<std::string>(entries.begin() + static_cast<std::ptrdiff_t>(middle), entries.end()));
    tail.clear();
    // A start past the end is no failure: the read succeeds and hands over nothing.
    ASSERT_TRUE(log.Read(entries.size() + 3, [&tail](std::string_view e) { tail.emplace_back(e); }));
    EXPECT_TRUE(tail.empty());
  }
}

TEST(RunLogTest, TheErrorLogFileHoldsEachEntryFollowedByCrLf) {
  test::TempFolder dir;
  const std::vector<std::string> entries = AwkwardEntries(2'000);
  RunLog log;
  std::string expected;
  for (const std::string& entry : entries) {
    log.Append(entry);
    expected += entry + "\r\n";
  }
  const std::filesystem::path file = dir.path() / "ErrosDoVorlacim.txt";
  WriteErrorLogFile(file, log);
  EXPECT_EQ(test::ReadFileBytes(file), expected);
  // The log goes on after a write, as a run's does.
  log.Append("   ");
  // The second write must replace the file, not add to it, or the earlier entries would stand
  // there twice.
  WriteErrorLogFile(file, log);
  EXPECT_EQ(test::ReadFileBytes(file), expected + "   \r\n");
}

TEST(RunLogTest, LastWordsComeOnceAndCloseTheLogUntilItIsCleared) {
  RunLog log;
  log.Append("Rastreando o BD X");
  log.CloseWith({"   ", "  Procedimento interrompido pelo operador"});
  log.Append("  Restaurando o pedido 01.4712.");
  // The log is already closed, so these words are dropped just like the entry appended before
  // them.
  log.CloseWith({"outra vez"});
  EXPECT_EQ(log.Entries(),
            (std::vector<std::string>{"Rastreando o BD X", "   ", "  Procedimento interrompido pelo operador"}));
  log.Clear();
  EXPECT_EQ(log.Size(), 0u);
  log.Append("Rastreando o BD Y");
  EXPECT_EQ(log.Entries(), std::vector<std::string>{"Rastreando o BD Y"});
}

TEST(RunLogTest, WithoutATemporaryFolderTheEntriesStayInMemoryWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "the temporary folder is chosen by TMPDIR on POSIX";
#else
  const char* before = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards that pointer is only
  // compared with null, to tell an unset variable from an empty one.
  const std::string saved = before != nullptr ? before : "";
  ::setenv("TMPDIR", "/nonexistent/vorlacim-test", 1);
  const std::vector<std::string> entries = AwkwardEntries(3'000);
  RunLog log;
  for (const std::string& entry : entries) log.Append(entry);
  // The variable is put back before the checks, so that a failed assertion cannot leave the bad
  // folder set for later tests.
  if (before != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_EQ(log.Entries(), entries);
  std::vector<std::string> tail;
  // Index 2,999 is the last entry, 300 times 'j', so exactly one must come back.
  ASSERT_TRUE(log.Read(2'999, [&tail](std::string_view e) { tail.emplace_back(e); }));
  EXPECT_EQ(tail, std::vector<std::string>{entries.back()});
#endif
}

}  // namespace
}  // namespace vorlacim
