/*
 * Writes small Paradox station tables to a scratch folder, runs the backup folder discovery on
 * them and compares the log lines and the folder list it leaves. Discover does the whole round, so
 * a test supplies only rows and, for the failure case, other field names. The local folder takes
 * the first slot, and qualifying stations follow in row order until the list is full.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backup_folders.h"
#include "paradox_writer.h"
#include "stations_table.h"
#include "test_env.h"
#include "text_encoding.h"

namespace vorlacim::test {
namespace {

struct Discovery {
  std::vector<std::string> log;
  std::vector<std::string> slots;  // slots 1..n
};

Discovery Discover(const std::vector<std::vector<std::string>>& rows,
                   std::vector<std::pair<std::string, int>> fields = {{"Estacao", 2}, {"AtCaixa", 80}}) {
  // Declared first so that it is destroyed last, after the table that reads a file inside it.
  ScratchDir dir("discovery");
  const auto file = dir.path() / "estacoes.DB";
  WriteParadoxTable(file, fields, rows);
  RunLog log;
  BackupFolders folders;
  StationsTable table(file);
  const int n = DiscoverBackupFolders(log, folders, table);
  Discovery d{log.Entries(), {}};
  for (int slot = 1; slot <= n; ++slot) d.slots.push_back(folders[slot]);
  return d;
}

const std::string kLocal = Latin1("  Estação local: C:\\Norbiqua\\Bkpped");

TEST(DiscoveryTest, FoldersAndLinesFollowTheQualifyingRowsInTableOrder) {
  // A folder is AtCaixa with its last eight characters replaced by Bkpped: F:\Caixa2\12345678
  // gives F:\Caixa2\Bkpped. A shorter text gives no folder but its row still counts, so three rows
  // and the local folder make 4. The literal "\xC7" stands apart from "A" because A would be read
  // as another hex digit.
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> log;
    std::vector<std::string> slots;
  } cases[] = {
      {"empty table", {}, {"Encontrei apenas uma pasta para rastrear.", kLocal, "  "}, {"C:\\Norbiqua\\Bkpped"}},
      {"a short AtCaixa is counted but gets no folder",
       {{"01", "1234567"}, {"02", "F:\\Caixa2\\12345678"}, {"03", "\\\\CAIXA3\\norbiqua\\dados123"}},
       {"Encontrei 4 pastas para rastrear.", kLocal, Latin1("  Estação 02...: F:\\Caixa2\\Bkpped"),
        Latin1("  Estação 03...: \\\\CAIXA3\\norbiqua\\Bkpped"), "  "},
       {"C:\\Norbiqua\\Bkpped", "F:\\Caixa2\\Bkpped", "\\\\CAIXA3\\norbiqua\\Bkpped"}},
      {"exactly eight characters leave the bare folder name",
       {{"05", "12345678"}},
       {"Encontrei 2 pastas para rastrear.", kLocal, Latin1("  Estação 05...: Bkpped"), "  "},
       {"C:\\Norbiqua\\Bkpped", "Bkpped"}},
      {"empty AtCaixa and accented bytes pass as they are",
       {{"07", ""}, {"\xC7" "A", "D:\\Esta\xE7\xE3o\\dados\\db"}},
       {"Encontrei 3 pastas para rastrear.", kLocal, Latin1("  Estação ") + "\xC7" "A...: D:\\Esta\xE7\xE3o\\Bkpped", "  "},
       {"C:\\Norbiqua\\Bkpped", "D:\\Esta\xE7\xE3o\\Bkpped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Discovery d = Discover(c.rows);
    EXPECT_EQ(d.log, c.log);
    EXPECT_EQ(d.slots, c.slots);
  }
}

TEST(DiscoveryTest, StationsBeyondTheThirtiethSlotAreReportedNotDropped) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= 32; ++i) {
    const std::string code = (i < 10 ? "0" : "") + std::to_string(i);
    rows.push_back({code, "E:\\Caixa" + code + "\\12345678"});
  }
  const Discovery d = Discover(rows);
  // Slot 1 is the local folder, which leaves room for 29 stations; index 29 is therefore slot 30
  // and holds station 29. The size is asserted first to keep that index in range.
  ASSERT_EQ(d.slots.size(), 30u);
  EXPECT_EQ(d.slots[29], "E:\\Caixa29\\Bkpped");
  EXPECT_EQ(d.log.front(), "Encontrei 33 pastas para rastrear.");
  EXPECT_EQ(d.log[d.log.size() - 2],
            Latin1("  Atenção: a lista comporta 29 estações; 3 estações não serão rastreadas: 30, 31, 32."));
  EXPECT_EQ(d.log.back(), "  ");
}

TEST(DiscoveryTest, TableWithoutTheTwoColumnsFails) {
  // There are no rows here, so the missing columns alone raise the error; the next line shows that
  // Estacao without AtCaixa is not enough.
  EXPECT_THROW(Discover({}, {{"Codigo", 2}, {"Caminho", 80}}), StationsTableError);
  EXPECT_THROW(Discover({{"01", "x"}}, {{"Estacao", 2}, {"Caminho", 80}}), StationsTableError);
}

}  // namespace
}  // namespace vorlacim::test
