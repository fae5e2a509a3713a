#include <gtest/gtest.h>

#include "restore_fixture.h"
#include "schema.h"

namespace vorlacim::test {
namespace {

using RunCountsTest = RestoreFixture;

TEST_F(RunCountsTest, CompletedRunCountsRowsPerTableAndEveryBackup) {
  // Station 02 has no backup, station 03 one without orders of the period,
  // station 04 a whole second order.
  WriteStations(
      {{"02", "C:\\Caixa2\\12345678"}, {"03", "C:\\Caixa3\\12345678"}, {"04", "C:\\Caixa4\\12345678"}});
  CreateBackup("C:\\Caixa3\\Bkpped");
  const auto station = CreateBackup("C:\\Caixa4\\Bkpped");
  InsertBackup(station, "PEDIDOS", {{"ESTACAO", "'04'"}, {"NPEDIDO", "12"}, {"DATAPEDIDO", "'2024-02-07'"}});
  InsertBackup(station, "ITENS",
               {{"ESTACAO", "'04'"}, {"NPEDIDO", "12"}, {"CODPROD", "'55'"}, {"DESCRICAO", "'XAROPE'"}});
  // The local backup's order 4711: an item too long for the live table, and
  // its delivery and header refused by the live database.
  InsertTypicalOrder(LocalBackup());
  ExecBackup(LocalBackup(), "ALTER TABLE ITENS ALTER DESCRICAO TYPE VARCHAR(100);\n"
                            "UPDATE ITENS SET DESCRICAO = '" + std::string(90, 'D') + "';\n");
  ExecLive("CREATE EXCEPTION REFUSED 'recusado';\n"
           "CREATE TRIGGER REFUSE_HEADER FOR PEDIDOS BEFORE INSERT AS BEGIN "
           "IF (NEW.NPEDIDO = 4711) THEN EXCEPTION REFUSED; END;\n"
           "CREATE TRIGGER REFUSE_DELIVERY FOR ENTREGAR BEFORE INSERT AS BEGIN EXCEPTION REFUSED; END;\n");

  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  RunSummary expected;
  expected.Of(kPedidos) = {1, 1};
  expected.Of(kEntregar) = {0, 1};
  expected.Of(kItens) = {1, 1};
  expected.Of(kPediform) = {1, 0};
  expected.Of(kCompedid) = {1, 0};
  expected.databases_scanned = 4;
  expected.databases_not_opened = 1;
  expected.databases_without_orders = 1;
  // The first refusals of the order and the station backup that is not
  // there keep the client's reason.
  const RunSummary& summary = run.outcome->summary;
  ASSERT_EQ(summary.reasons.size(), 4u);
  struct Kept {
    RunEventKind kind;
    const Table* table;
    RowKey key;
    std::string message;  // a part of the client's message
  };
  const Kept kept[] = {
      {RunEventKind::Refused, &kEntregar, {"01", "4711", "", "", ""}, "recusado"},
      {RunEventKind::Refused, &kItens, {"01", "4711", "7891", "", ""}, "truncation"},
      {RunEventKind::Refused, &kPedidos, {"01", "4711", "", "", ""}, "recusado"},
      {RunEventKind::NotOpened, nullptr, {}, "Caixa2/Bkpped/norbiqua.bd n\xC3\xA3o existe"},
  };
  for (std::size_t i = 0; i < std::size(kept); ++i) {
    const RunEvent& reason = summary.reasons[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(reason.kind, kept[i].kind);
    EXPECT_EQ(reason.table, kept[i].table);
    EXPECT_EQ(reason.key, kept[i].key);
    // A backup file that is not there is told without asking the client.
    EXPECT_EQ(reason.reason.gdscode != 0, kept[i].kind == RunEventKind::Refused);
    EXPECT_NE(reason.reason.message.find(kept[i].message), std::string::npos) << reason.reason.message;
    EXPECT_FALSE(reason.reason.explanation.empty());
    EXPECT_EQ(reason.customer, kept[i].table != nullptr ? "MARIA DA SILVA" : "");
  }
  EXPECT_EQ(summary.reasons[1].statement, StatementKind::Insert);
  EXPECT_EQ(summary.reasons[3].statement, StatementKind::Select);
  EXPECT_NE(summary.reasons[3].backup.find("Caixa2"), std::string::npos);
  expected.reasons = summary.reasons;
  EXPECT_EQ(summary, expected);
  ASSERT_TRUE(run.last_progress);
  EXPECT_EQ(run.last_progress->summary, expected);
  EXPECT_EQ(ErrorLogText(), JoinCrLf(run.log)) << "the counts are not in the log";

  // The sink was told every event the summary counts.
  RunSummary counted;
  for (const RunEvent& event : run.events) counted.Count(event);
  EXPECT_EQ(counted.rows, summary.rows);
  EXPECT_EQ(counted.reasons, summary.reasons);
  EXPECT_EQ(counted.databases_not_opened, summary.databases_not_opened);
}

TEST_F(RunCountsTest, RunEndedByAFailureReportsTheCountsUpToIt) {
  // Delivery and item go in; the components' presence test then fails.
  InsertTypicalOrder(LocalBackup());
  ExecLive("DROP TRIGGER LOG_COMPEDID;\nDROP TABLE COMPEDID;\n");
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_FALSE(run.outcome);
  ASSERT_TRUE(run.last_progress);
  RunSummary expected;
  expected.Of(kEntregar) = {1, 0};
  expected.Of(kItens) = {1, 0};
  expected.databases_scanned = 1;
  EXPECT_EQ(run.last_progress->summary, expected);
  EXPECT_EQ(LiveInsertOrder(), (std::vector<std::string>{"ENTREGAR", "ITENS"}));
}

}  // namespace
}  // namespace vorlacim::test
