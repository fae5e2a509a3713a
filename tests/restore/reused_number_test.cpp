/*
 * Restores a backup order into a live database that may already hold a header of the same number,
 * and checks whether the two count as one order. The tests fill the backup, insert a live header
 * where they need one, call RunRestore and then check the log, the summary or the live rows. A
 * divergent order logs one warning, counts once in the summary and leaves all its rows out. Where
 * a preview and a real run are compared, the preview must go first, since the run may change the
 * live tables.
 */
#include <gtest/gtest.h>

#include "restore_fixture.h"

namespace vorlacim::test {
namespace {

const std::string kBackup = "C:\\Norbiqua\\Bkpped\\norbiqua.bd";

// Entries that come before any news of an order when the local backup is the only one. Tests
// compare them one by one, so the entry of two blanks matters too.
std::vector<std::string> Head() {
  return {"Encontrei apenas uma pasta para rastrear.", L1("  Estação local: C:\\Norbiqua\\Bkpped"), "  ",
          "Rastreando o BD " + kBackup};
}

std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// In 01.4711 the part before the dot is ESTACAO and the rest NPEDIDO, the key that LiveHeader
// inserts.
const std::string kWarning =
    L1("  Atenção: o pedido 01.4711 já existe no banco com outro cliente ou outra data; nada dele foi restaurado.");

// The typical backup order 01.4711 of MARIA DA SILVA, 05/02/24, against a
// live header of the same number.
class ReusedNumberTest : public RestoreFixture {
 protected:
  // The values go into the insert as SQL text: names and dates bring their own quotes, an
  // apostrophe inside is doubled, and a missing date is the bare word NULL.
  void LiveHeader(const std::string& nome, const std::string& datapedido, const std::string& preco = "85.50") {
    InsertLive("PEDIDOS", {{"ESTACAO", "'01'"}, {"NPEDIDO", "4711"}, {"NOME", nome}, {"DATAPEDIDO", datapedido},
                           {"PRECOFINAL", preco}});
  }
  long LiveCount(const std::string& table) {
    return static_cast<long>(QueryLive("SELECT COUNT(*) FROM " + table).rows.at(0).at(0).integer);
  }
};

TEST_F(ReusedNumberTest, AnotherCustomerOrDayKeepsTheWholeOrderOut) {
  // The accented names are single bytes whose two cases differ by 0x20, such as C9 and E9. A \x
  // escape swallows every hex digit after it, so the next character must not be one; here a blank,
  // another escape or the letter O follows.
  struct Case {
    const char* name;
    const char* backup_nome;  // the backup header's NOME literal
    const char* live_nome;
    const char* live_date;
    bool divergent;
  } cases[] = {
      {"same customer and day", "'MARIA DA SILVA'", "'MARIA DA SILVA'", "'2024-02-05'", false},
      {"another customer", "'MARIA DA SILVA'", "'JOSE PEREIRA'", "'2024-02-05'", true},
      {"another day", "'MARIA DA SILVA'", "'MARIA DA SILVA'", "'2024-02-06'", true},
      {"no day in the live header", "'MARIA DA SILVA'", "'MARIA DA SILVA'", "NULL", true},
      {"apostrophe stored as a backtick", "'MARIA D''AVILA'", "'MARIA D`AVILA'", "'2024-02-05'", false},
      {"an apostrophe the live system kept", "'MARIA D''AVILA'", "'MARIA D''AVILA'", "'2024-02-05'", false},
      {"trailing blanks and letter case", "'Maria da Silva'", "'MARIA DA SILVA   '", "'2024-02-05'", false},
      {"accented letters in the other case", "'JOS\xC9 DA CONCEI\xC7\xC3O'", "'jos\xE9 da concei\xE7\xE3o'",
       "'2024-02-05'", false},
      {"a letter differs beyond the case", "'MARIA DA SILVA'", "'MARIA DA SILVO'", "'2024-02-05'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest has already called SetUp for this test and calls TearDown after it. The extra
    // pair inside the loop keeps the rows of one case from reaching the next.
    SetUp();
    InsertTypicalOrder(LocalBackup());
    ExecBackup(LocalBackup(), std::string("UPDATE PEDIDOS SET NOME = ") + c.backup_nome);
    LiveHeader(c.live_nome, c.live_date);

    // The period runs from 1 to 15 February, so the live header of 2024-02-06 lies inside it too
    // and that case diverges by the comparison of days alone.
    const Run run = RunRestore("01/02/24", "15/02/24");
    ASSERT_TRUE(run.outcome) << run.failure;
    if (c.divergent) {
      EXPECT_EQ(run.log, With(Head(), {kWarning, "   ", L1("  Procedimento concluído")}));
      // Orders are counted, not rows: this one has rows in five tables and still adds 1.
      EXPECT_EQ(run.outcome->summary.divergent, 1);
      EXPECT_EQ(run.outcome->summary.Restored(), 0);
      EXPECT_EQ(LiveInsertOrder(), std::vector<std::string>{"PEDIDOS"}) << "only the live header";
    } else {
      EXPECT_EQ(run.outcome->summary.divergent, 0);
      EXPECT_EQ(std::count(run.log.begin(), run.log.end(), kWarning), 0);
      // PEDIDOS leads because LiveHeader inserted it before the run. It appears once, so the run
      // kept that header and added only the rows of the other four tables.
      EXPECT_EQ(LiveInsertOrder(),
                (std::vector<std::string>{"PEDIDOS", "ENTREGAR", "ITENS", "COMPEDID", "PEDIFORM"}));
    }
    EXPECT_EQ(ErrorLogText(), JoinCrLf(run.log));
    TearDown();
  }
}

// Only NOME and DATAPEDIDO tell another order: a header of another price is
// this order, and its missing item arrives.
TEST_F(ReusedNumberTest, AHeaderDifferingInPriceGetsItsMissingItem) {
  InsertTypicalOrder(LocalBackup());
  LiveHeader("'MARIA DA SILVA'", "'2024-02-05'", "1.00");
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  EXPECT_NE(std::find(run.log.begin(), run.log.end(), "  Restaurando Item CREME 30G do pedido 01.4711."),
            run.log.end());
  EXPECT_EQ(LiveCount("ITENS"), 1);
  // The price is read as an integer in hundredths, so the live 1.00 gives 100.
  EXPECT_EQ(QueryLive("SELECT PRECOFINAL FROM PEDIDOS").rows.at(0).at(0).integer, 100) << "the live header stays";
}

// A name with an apostrophe, restored once, is the same order on the next run.
TEST_F(ReusedNumberTest, AnOrderRestoredWithABacktickIsNotDivergentNextTime) {
  InsertTypicalOrder(LocalBackup());
  ExecBackup(LocalBackup(), "UPDATE PEDIDOS SET NOME = 'MARIA D''AVILA'");
  ASSERT_TRUE(RunRestore("01/02/24", "15/02/24").outcome);
  // Only the item goes and the header stays, so the second run has to match the stored name with
  // the backup's before it can bring the item back.
  ExecLive("DELETE FROM ITENS");
  const Run again = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(again.outcome) << again.failure;
  EXPECT_EQ(again.outcome->summary.divergent, 0);
  EXPECT_EQ(LiveCount("ITENS"), 1);
}

TEST_F(ReusedNumberTest, ThePreviewShowsAndCountsTheSame) {
  InsertTypicalOrder(LocalBackup());
  // The live day lies before the period, yet the warning is still expected: the period does not
  // limit which live headers are compared.
  LiveHeader("'JOSE PEREIRA'", "'2024-01-10'");
  const Run preview = RunRestore("01/02/24", "15/02/24", RunMode::Preview);
  ASSERT_TRUE(preview.outcome) << preview.failure;
  // The preview puts one entry of its own in front; the rest must equal the log of a real run.
  EXPECT_EQ(std::vector<std::string>(preview.log.begin() + 1, preview.log.end()),
            With(Head(), {kWarning, "   ", L1("  Procedimento concluído")}));
  EXPECT_EQ(SummaryLine(preview.outcome->summary),
            "Nenhum registro seria restaurado; 1 pedido divergente (ver o log). Bancos de backup: 1 rastreado.");
  EXPECT_EQ(LiveInsertOrder(), std::vector<std::string>{"PEDIDOS"});

  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  EXPECT_EQ(SummaryLine(run.outcome->summary),
            "Nenhum registro restaurado; 1 pedido divergente (ver o log). Bancos de backup: 1 "
            "rastreado.");
}

// Two backups hold 01.4711 of two customers: the preview, which inserts
// nothing, tells the second as divergent as the run would.
TEST_F(ReusedNumberTest, ThePreviewComparesWithTheHeaderItWouldHaveRestored) {
  WriteStations({{"02", "C:\\Caixa2\\12345678"}});
  InsertTypicalOrder(LocalBackup());
  // The station is listed as C:\Caixa2\12345678, and its backup is looked for in the Bkpped folder
  // beside that one.
  const auto second = CreateBackup("C:\\Caixa2\\Bkpped");
  InsertTypicalOrder(second);
  ExecBackup(second, "UPDATE PEDIDOS SET NOME = 'JOSE PEREIRA'");
  // Both backups hold the same typical item, so this extra one makes a leak visible: ITENS would
  // then hold product 2 besides the first order's item.
  ExecBackup(second, "INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO) VALUES ('01', 4711, '2', 'OUTRO')");

  // Run the preview while the live tables are still empty. After the real run it would find a live
  // header and no longer test the comparison with one it only would have restored.
  const Run preview = RunRestore("01/02/24", "15/02/24", RunMode::Preview);
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(preview.outcome && run.outcome);
  EXPECT_EQ(run.outcome->summary.divergent, 1);
  EXPECT_EQ(preview.outcome->summary.divergent, 1);
  EXPECT_EQ(std::vector<std::string>(preview.log.begin() + 1, preview.log.end()), run.log);
  EXPECT_EQ(LiveCount("ITENS"), 1) << "the other customer's item stays out";
}

}  // namespace
}  // namespace vorlacim::test
