/*
 * Runs the same restore twice over one set of backups, first as a preview and then for real, and
 * demands that both log the same lines while the preview leaves the live database and the
 * error-log file as they were. The preview has to come first: the real run fills in the missing
 * rows, so a preview after it would have less to list. Both tests go through the fixture's
 * RunRestore and judge the log, the statements and the summary in the Run it gives back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "restore_fixture.h"
#include "schema.h"

namespace vorlacim::test {
namespace {

// The log shows the name with the backup's apostrophe even though the live row gets a backtick, so
// one text serves for both modes.
const std::string kComponentLine = L1("  Restaurando o Componente OLEO D'OLIVA da fórmula 1");

class PreviewTest : public RestoreFixture {
 protected:
  // Every row of the five tables and of the insert log, every value told apart.
  std::string LiveContents() {
    std::ostringstream out;
    for (const char* table : {"PEDIDOS", "ENTREGAR", "ITENS", "PEDIFORM", "COMPEDID", "INSERT_LOG"}) {
      const ResultSet rows = QueryLive(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2");
      out << table << ' ' << rows.rows.size() << '\n';
      for (const auto& row : rows.rows) {
        for (const CellValue& v : row) {
          const DateTime& d = v.date_time;
          // The kind goes first, so a NULL and an empty text give different output whatever their
          // other fields hold.
          out << static_cast<int>(v.kind) << '|' << v.text << '|' << v.integer << '|' << v.scale << '|'
              << v.real << '|' << d.year << '-' << d.month << '-' << d.day << ' ' << d.hour << ':' << d.minute
              << ':' << d.second << '.' << d.fraction << ';';
        }
        out << '\n';
      }
    }
    return out.str();
  }
};

long Count(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<long>(std::count(log.begin(), log.end(), line));
}

TEST_F(PreviewTest, WritesNothingAndListsWhatTheRunThenRestores) {
  // Order 4711 is in the local backup and in station 02's, its item already
  // live; station 02 also has order 4712; station 03's backup is missing.
  WriteStations({{"02", "C:\\Caixa2\\12345678"}, {"03", "C:\\Caixa3\\12345678"}});
  InsertTypicalOrder(LocalBackup());
  const auto station = CreateBackup("C:\\Caixa2\\Bkpped");
  InsertTypicalOrder(station);
  InsertBackup(station, "PEDIDOS",
               {{"ESTACAO", "'02'"}, {"NPEDIDO", "4712"}, {"DATAPEDIDO", "'2024-02-10'"}});
  InsertBackup(station, "ITENS",
               {{"ESTACAO", "'02'"}, {"NPEDIDO", "4712"}, {"CODPROD", "'55'"}, {"DESCRICAO", "'XAROPE'"}});
  InsertLive("ITENS",
             {{"ESTACAO", "'01'"}, {"NPEDIDO", "4711"}, {"CODPROD", "'7891'"}, {"DESCRICAO", "'CREME 30G'"}});
  // No order falls in March, so this run leaves an error-log file without restoring anything. Both
  // snapshots are taken after it, so a preview that rewrote the file would show.
  ASSERT_TRUE(RunRestore("01/03/24", "31/03/24").outcome);  // an error-log file of an earlier run
  const std::string file_before = ErrorLogText();
  const std::string live_before = LiveContents();

  const Run preview = RunRestore("01/02/24", "15/02/24", RunMode::Preview);
  ASSERT_TRUE(preview.outcome) << preview.failure;
  EXPECT_EQ(LiveContents(), live_before);
  EXPECT_EQ(ErrorLogText(), file_before);
  EXPECT_FALSE(preview.outcome->error_log_written);
  EXPECT_TRUE(std::none_of(preview.live_statements.begin(), preview.live_statements.end(),
                           [](const std::string& s) { return s.rfind("INSERT", 0) == 0; }));
  // An empty statement list would satisfy the check above without proving anything.
  EXPECT_GT(preview.live_statements.size(), 0u) << "the presence tests still ask the live database";

  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  ASSERT_FALSE(preview.log.empty());
  EXPECT_EQ(preview.log[0],
            L1("*** SIMULAÇÃO: nada foi gravado. Abaixo, as linhas que a restauração escreveria "
               "se todos os registros fossem aceitos. ***"));
  // The banner is the one extra entry of a preview; past it the logs must match entry by entry.
  // Order 4711 sits in two backups and is listed once, so the preview has to count what it has
  // already listed as restored, although it wrote nothing.
  EXPECT_EQ(std::vector<std::string>(preview.log.begin() + 1, preview.log.end()), run.log);
  EXPECT_EQ(Count(run.log, "  Restaurando o pedido 01.4711."), 1) << "the second backup finds it restored";

  RunSummary expected;
  expected.Of(kPedidos) = {2, 0};
  expected.Of(kEntregar) = {1, 0};
  // The item of 4711 is already live, so the one counted is XAROPE of 4712.
  expected.Of(kItens) = {1, 0};
  expected.Of(kPediform) = {1, 0};
  expected.Of(kCompedid) = {1, 0};
  // The local folder, station 02 and station 03: a backup that cannot be opened counts as scanned
  // as well as not opened.
  expected.databases_scanned = 3;
  expected.databases_not_opened = 1;
  ASSERT_EQ(run.outcome->summary.reasons.size(), 1u);
  EXPECT_EQ(run.outcome->summary.reasons[0].kind, RunEventKind::NotOpened);
  expected.reasons = run.outcome->summary.reasons;
  EXPECT_EQ(run.outcome->summary, expected);
  expected.preview = true;
  EXPECT_EQ(preview.outcome->summary, expected);
}

TEST_F(PreviewTest, KeyWrittenWithBackticksIsLookedForAsTheRunFindsIt) {
  // The run stores this component's name with a backtick, so the second
  // backup's copy is not found by its own name: the run lists it again (and
  // the key refuses it), and the preview must list it again too.
  WriteStations({{"02", "C:\\Caixa2\\12345678"}});
  for (const auto& backup : {LocalBackup(), CreateBackup("C:\\Caixa2\\Bkpped")}) {
    InsertBackup(
        backup, "PEDIDOS",
        {{"ESTACAO", "'01'"}, {"NPEDIDO", "1"}, {"DATAPEDIDO", "'2024-02-05'"}, {"QDEFORMULAS", "1"}});
    InsertBackup(backup, "PEDIFORM", {{"ESTACAO", "'01'"}, {"NPEDIDO", "1"}, {"NFORMULA", "1"}});
    InsertBackup(
        backup, "COMPEDID",
        {{"ESTACAO", "'01'"}, {"NPEDIDO", "1"}, {"NFORMULA", "1"}, {"COMPONENTE", "'OLEO D''OLIVA'"}});
  }
  const Run preview = RunRestore("01/02/24", "15/02/24", RunMode::Preview);
  ASSERT_TRUE(preview.outcome) << preview.failure;
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  EXPECT_EQ(Count(preview.log, kComponentLine), 2);
  EXPECT_EQ(Count(run.log, kComponentLine), 2);
  // The first backup's component goes in and the second's is refused by the key: one restored, one
  // failed.
  EXPECT_EQ(run.outcome->summary.Of(kCompedid), (RowCounts{1, 1}));
  EXPECT_EQ(Count(preview.log, "  Restaurando o pedido 01.1."), 1);
}

}  // namespace
}  // namespace vorlacim::test
