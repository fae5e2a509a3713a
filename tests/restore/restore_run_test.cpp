/*
 * Runs the restore from end to end and checks what it leaves behind: the log, the error-log file,
 * the order of live inserts and the statements sent. Each test fills backups, stations and live
 * rows through the fixture, then calls RunRestore for a period. The small helpers build the
 * expected log in the order a run writes it: folder list, one block per backup, closing lines.
 * Live rows stay between the runs of one test, so a later run finds only what the earlier ones
 * left missing, and the order of the runs matters. The stop test also drives RestoreEngine itself,
 * to hand it a token that is already stopped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "restore_fixture.h"
#include "schema.h"

namespace vorlacim::test {
namespace {

const std::string kBackup = "C:\\Norbiqua\\Bkpped\\norbiqua.bd";
const std::string kSeparator = "  " + std::string(93, '*');

// Fits runs without stations only: with stations the first line gives a number of folders and each
// station adds a line. These three entries put the first scan line at index 3 and whatever follows
// it at index 4.
std::vector<std::string> Head() {
  return {"Encontrei apenas uma pasta para rastrear.", L1("  Estação local: C:\\Norbiqua\\Bkpped"), "  "};
}

// Takes the first list by value, so the caller's list stays unchanged and calls can be nested,
// each adding the next block of the log.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An unreadable backup gives four entries: the error between two separators, then the same line
// that a readable backup without orders in the period gives.
std::vector<std::string> PeriodError(const std::string& backup) {
  return {kSeparator, "  ERRO AO TENTAR ABRIR A TABELA PEDIDOS EM " + backup, kSeparator,
          L1("  Não encontrei pedidos em ") + backup + L1(" no período informado.")};
}

// The blank entry here has three spaces, while the one that ends the folder list has two; the logs
// are compared exactly, so the two cannot be swapped.
std::vector<std::string> Closing() { return {"   ", L1("  Procedimento concluído")}; }

using RestoreRunTest = RestoreFixture;

// A local backup that cannot be opened and no stations.
TEST_F(RestoreRunTest, AnUnreadableBackupAndNoStationsGiveTheTenLines) {
  std::filesystem::remove(Local("C:\\Norbiqua\\Bkpped\\norbiqua.bd"));
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  const auto expected =
      Concat(Concat(Concat(Head(), {"Rastreando o BD " + kBackup}), PeriodError(kBackup)), Closing());
  EXPECT_EQ(run.log, expected);
  // Three head lines, one scan line, four for the unreadable backup and two closing lines.
  EXPECT_EQ(run.log.size(), 10u);
  // A backup that cannot be opened is not a failure of the run: there is an outcome, and the
  // error-log file is written as after any finished run.
  EXPECT_TRUE(run.outcome->error_log_written) << run.outcome->error_log_problem;
  EXPECT_EQ(ErrorLogText(), JoinCrLf(expected));
}

TEST_F(RestoreRunTest, TypicalRunRestoresTheWholeOrderDependentsFirst) {
  InsertTypicalOrder(LocalBackup());
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  // The delivery row has no line of its own: four lines stand for five inserted rows.
  const auto expected = Concat(Concat(Head(), {"Rastreando o BD " + kBackup,
                                               "  Restaurando Item CREME 30G do pedido 01.4711.",
                                               L1("  Restaurando o Componente ACIDO da fórmula 1"),
                                               "  Restaurando Formula 1 do pedido 01.4711.",
                                               "  Restaurando o pedido 01.4711."}),
                               Closing());
  EXPECT_EQ(run.log, expected);
  EXPECT_EQ(ErrorLogText(), JoinCrLf(expected));
  // The delivery row goes in first although the log says nothing of it. The component precedes its
  // formula, and the header comes last, after all that belongs to it.
  EXPECT_EQ(LiveInsertOrder(),
            (std::vector<std::string>{"ENTREGAR", "ITENS", "COMPEDID", "PEDIFORM", "PEDIDOS"}));

  // Nothing is missing any more: no progress line, no statement.
  const Run again = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(again.outcome) << again.failure;
  EXPECT_EQ(again.log, Concat(Concat(Head(), {"Rastreando o BD " + kBackup}), Closing()));
  // The insert order adds up over the runs of a test, so a count still at five means the second
  // run inserted nothing.
  EXPECT_EQ(LiveInsertOrder().size(), 5u);
  EXPECT_EQ(ErrorLogText(), JoinCrLf(again.log)) << "the second run's file replaces the first";
}

// A period the run cannot use never reaches it (CheckPeriod refuses it).
TEST_F(RestoreRunTest, APeriodWithoutOrdersFindsNone) {
  InsertTypicalOrder(LocalBackup());
  const Run run = RunRestore("01/03/24", "31/03/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  // The backup opens and merely has no matching order, so the single line appears without the
  // separators and the error.
  EXPECT_EQ(run.log, Concat(Concat(Head(), {"Rastreando o BD " + kBackup,
                                            L1("  Não encontrei pedidos em ") + kBackup +
                                                L1(" no período informado.")}),
                            Closing()));
  EXPECT_TRUE(LiveInsertOrder().empty());
}

TEST_F(RestoreRunTest, BlankBeforeDayAndMonthIsRead) {
  InsertBackup(LocalBackup(), "PEDIDOS",
               {{"ESTACAO", "'02'"}, {"NPEDIDO", "9"}, {"DATAPEDIDO", "'2024-03-05'"}});
  // The day comes first: this is 5 March, the date of the order above. Read month first it would
  // be 3 May and find nothing. The same date at both ends also shows that the period includes its
  // first and last day.
  const Run run = RunRestore(" 5/ 3/24", " 5/ 3/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  EXPECT_EQ(run.log[4], "  Restaurando o pedido 02.9.");
}

TEST_F(RestoreRunTest, UnreadableBackupsAreReportedAndTheRunGoesOn) {
  // Station folders: one without a database, one whose file is not a database,
  // and a good one that still gets restored.
  WriteStations({{"02", "C:\\Caixa2\\12345678"}, {"03", "C:\\Caixa3\\12345678"},
                 {"04", "C:\\Caixa4\\12345678"}});
  std::filesystem::create_directories(Local("C:\\Caixa2\\Bkpped"));
  std::filesystem::create_directories(Local("C:\\Caixa3\\Bkpped"));
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the run tries to open the file.
  std::ofstream(Local("C:\\Caixa3\\Bkpped") / "norbiqua.bd") << "not a database";
  InsertTypicalOrder(CreateBackup("C:\\Caixa4\\Bkpped"));

  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  // The count of four is the local folder plus three stations. Each station's folder comes from
  // its table entry with the last part replaced: C:\Caixa2\12345678 gives C:\Caixa2\Bkpped. A
  // missing file and a file with foreign content give the same four lines, and the local backup,
  // readable but empty, gives just the line about no orders.
  const std::vector<std::string> expected = Concat(
      Concat(Concat(Concat({"Encontrei 4 pastas para rastrear.", L1("  Estação local: C:\\Norbiqua\\Bkpped"),
                            L1("  Estação 02...: C:\\Caixa2\\Bkpped"), L1("  Estação 03...: C:\\Caixa3\\Bkpped"),
                            L1("  Estação 04...: C:\\Caixa4\\Bkpped"), "  ", "Rastreando o BD " + kBackup,
                            L1("  Não encontrei pedidos em ") + kBackup + L1(" no período informado."),
                            "Rastreando o BD C:\\Caixa2\\Bkpped\\norbiqua.bd"},
                           PeriodError("C:\\Caixa2\\Bkpped\\norbiqua.bd")),
                    {"Rastreando o BD C:\\Caixa3\\Bkpped\\norbiqua.bd"}),
             Concat(PeriodError("C:\\Caixa3\\Bkpped\\norbiqua.bd"),
                    {"Rastreando o BD C:\\Caixa4\\Bkpped\\norbiqua.bd",
                     "  Restaurando Item CREME 30G do pedido 01.4711.",
                     L1("  Restaurando o Componente ACIDO da fórmula 1"),
                     "  Restaurando Formula 1 do pedido 01.4711.", "  Restaurando o pedido 01.4711."})),
      Closing());
  EXPECT_EQ(run.log, expected);
}

// Three backups with orders, two holding the same one: the live database
// is attached once for the run, so its key catalogue is read once, and the
// order that the first backup restored is known whole in the second
// without asking again.
TEST_F(RestoreRunTest, OneLiveAttachmentAndOneReadOfAnOrderServeEveryBackupOfTheRun) {
  WriteStations({{"02", "C:\\Caixa2\\12345678"}, {"03", "C:\\Caixa3\\12345678"}});
  InsertTypicalOrder(LocalBackup());
  InsertTypicalOrder(CreateBackup("C:\\Caixa2\\Bkpped"));
  const auto third = CreateBackup("C:\\Caixa3\\Bkpped");
  InsertBackup(third, "PEDIDOS", {{"ESTACAO", "'03'"}, {"NPEDIDO", "9"}, {"DATAPEDIDO", "'2024-02-07'"}});
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  // The backups hold three headers, but 4711 appears twice and is restored once; the other one is
  // order 9 of station 03.
  EXPECT_EQ(run.outcome->summary.Of(kPedidos).restored, 2);
  const auto catalogue = std::count_if(run.live_statements.begin(), run.live_statements.end(), [](const std::string& s) {
    return s.find("RDB$RELATION_CONSTRAINTS") != std::string::npos;
  });
  // Five tables, each asked once for the run. Asking again for each of the three backups would
  // give 15.
  EXPECT_EQ(catalogue, 5) << "one key query per live table";
  const auto order_reads = std::count_if(run.live_statements.begin(), run.live_statements.end(),
                                         [](const std::string& s) { return s.find(" union all ") != std::string::npos; });
  // The text " union all " marks the query that reads which rows of an order are live. Three order
  // copies are scanned, but the second copy of 4711 is answered from what the run already knows.
  EXPECT_EQ(order_reads, 2) << "one live read per distinct order";
  for (const Table* table : {&kPedidos, &kEntregar, &kItens, &kPediform, &kCompedid}) {
    EXPECT_EQ(run.outcome->summary.Of(*table).failed, 0) << table->name;
  }
  // Five lines for the folder list (count, three folders, blank), three scan lines, four for order
  // 4711, one for order 9 and two closing lines make 15. A repeated restore of 4711 would add to
  // that.
  EXPECT_EQ(run.log.size(), 15u) << "nothing of the second copy is restored again";
}

// A set of orders has its live keys read with one query before its first
// order is restored, and each order is answered from it: the one whose
// header the live database holds gets only what it lacks. The orders are
// numbered close together, so the query reads their key range, which also
// holds a live order the backup does not have: its rows are no other
// order's.
TEST_F(RestoreRunTest, TheLiveKeysOfASetAreReadOnceBeforeItsOrders) {
  InsertTypicalOrder(LocalBackup());
  // With 4711 from the call above these make a set of three orders, each with one item.
  // QDEFORMULAS is 0, so no formula or component mixes into the counts.
  for (const char* number : {"4713", "4715"}) {
    InsertBackup(LocalBackup(), "PEDIDOS",
                 {{"ESTACAO", "'01'"}, {"NPEDIDO", number}, {"DATAPEDIDO", "'2024-02-07'"}, {"QDEFORMULAS", "0"}});
    InsertBackup(LocalBackup(), "ITENS",
                 {{"ESTACAO", "'01'"}, {"NPEDIDO", number}, {"CODPROD", "'1'"}, {"DESCRICAO", "'GEL'"}});
  }
  InsertLive("PEDIDOS", {{"ESTACAO", "'01'"}, {"NPEDIDO", "4714"}, {"DATAPEDIDO", "'2024-02-07'"}});
  // Has the same station, product code and description as the items of 4713 and 4715. If the rows
  // of the range were not kept apart by order number, those two items would pass for present and
  // not be restored.
  InsertLive("ITENS", {{"ESTACAO", "'01'"}, {"NPEDIDO", "4714"}, {"CODPROD", "'1'"}, {"DESCRICAO", "'GEL'"}});
  // The header alone is live: the run must skip it and still restore the item of 4715.
  InsertLive("PEDIDOS", {{"ESTACAO", "'01'"}, {"NPEDIDO", "4715"}, {"DATAPEDIDO", "'2024-02-07'"}});
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  const auto count = [&](auto&& pick) { return std::count_if(run.live_statements.begin(), run.live_statements.end(), pick); };
  // The word " between " tells a read of a whole key range from a read of one order; the next
  // check counts the latter and wants none.
  EXPECT_EQ(count([](const std::string& s) { return s.find(" union all ") != std::string::npos && s.find(" between ") != std::string::npos; }), 1)
      << "one read for the set";
  EXPECT_EQ(count([](const std::string& s) { return s.find(" union all ") != std::string::npos && s.find(" between ") == std::string::npos; }), 0)
      << "no order asked alone";
  EXPECT_EQ(run.outcome->summary.Of(kPedidos).restored, 2) << "4711 and 4713; 4715 is there";
  EXPECT_EQ(run.outcome->summary.Of(kItens).restored, 3) << "each backup order's item";
  // The items of 4713 and 4715 are new, and that of 4714 was there from the start.
  EXPECT_EQ(QueryLive("SELECT NPEDIDO FROM ITENS WHERE ESTACAO = '01' AND CODPROD = '1' ORDER BY NPEDIDO").rows.size(), 3u);
}

TEST_F(RestoreRunTest, LiveServerDownEndsTheRunAtTheFirstPresenceTest) {
  InsertTypicalOrder(LocalBackup());
  // Has to run while the server can still be reached: it leaves the error-log file that the failed
  // run must not touch.
  ASSERT_TRUE(RunRestore("01/03/24", "31/03/24").outcome);
  const std::string previous_file = ErrorLogText();

  settings_.live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd";  // nothing listens there
  const Run run = RunRestore("01/02/24", "15/02/24");
  EXPECT_FALSE(run.outcome);
  EXPECT_FALSE(run.failure.empty());
  // The log stops at the scan line. Folder list and backup are read without the live database; the
  // first question about a live row is what fails. No closing lines follow, since the run did not
  // finish.
  EXPECT_EQ(run.log, Concat(Head(), {"Rastreando o BD " + kBackup}));
  EXPECT_EQ(ErrorLogText(), previous_file);
}

TEST_F(RestoreRunTest, MissingStationsTableEndsTheRunBeforeAnyScan) {
  // The run needs this table to know its folders, so it fails before the first log entry, unlike a
  // dead server, which is noticed during the first scan.
  std::filesystem::remove(Local("C:\\norbiqua\\dados\\estacoes.DB"));
  const Run run = RunRestore("01/02/24", "15/02/24");
  EXPECT_FALSE(run.outcome);
  EXPECT_NE(run.failure.find("estacoes.DB"), std::string::npos) << run.failure;
  EXPECT_TRUE(run.log.empty());
  // The fixture's text for a file that does not exist.
  EXPECT_EQ(ErrorLogText(), "<missing>");
}

TEST_F(RestoreRunTest, ErrorLogFolderMissingIsToldInTheOutcome) {
  // The error-log file lives on C:, so take C: away from under it only.
  std::filesystem::rename(scratch_->path() / "c" / "norbiqua", scratch_->path() / "c" / "elsewhere");
  // The settings follow the renamed folder, so the stations table and the live database are still
  // found and the run can get as far as writing its file.
  settings_.alias_folder = "C:\\elsewhere\\dados";
  settings_.live_database = ServerHost() + ":C:\\elsewhere\\dados\\norbiqua.bd";
  settings_.history.folder = "C:\\elsewhere\\Historico";  // the record would make the folder again
  const Run run = RunRestore("01/03/24", "31/03/24");
  // Failing to write the file does not fail the run: the outcome is there, its flag is false and
  // it carries the reason, and the log still ends with its normal closing line.
  ASSERT_TRUE(run.outcome) << run.failure;
  EXPECT_FALSE(run.outcome->error_log_written);
  EXPECT_FALSE(run.outcome->error_log_problem.empty());
  EXPECT_EQ(run.log.back(), L1("  Procedimento concluído"));
}

// Three orders of one header each; the stop is asked for as the first one
// has been handled.
TEST_F(RestoreRunTest, AStopEndsTheRunAfterTheOrderInHand) {
  for (const char* number : {"1", "2", "3"}) {
    InsertBackup(LocalBackup(), "PEDIDOS",
                 {{"ESTACAO", "'01'"}, {"NPEDIDO", number}, {"DATAPEDIDO", "'2024-02-05'"}});
  }
  // The stop is requested from inside a progress report. The run finishes the order in hand and
  // ends before the next, so the expected log has order 1 and not order 2. Both runs below share
  // this callback.
  const auto stop_at_second = [](std::stop_source& stop, const RunProgress& progress) {
    if (progress.order == 1) stop.request_stop();
  };
  // A stopped run closes with its own last line in place of the usual one; the blank entry before
  // it stays.
  const std::vector<std::string> stopped_log =
      Concat(Head(), {"Rastreando o BD " + kBackup, "  Restaurando o pedido 01.1.", "   ",
                      "  Procedimento interrompido pelo operador"});

  // The preview goes first because it inserts nothing: the real run then finds the same three
  // orders missing and must give the same log, apart from the preview's banner.
  const Run preview = RunRestore("01/02/24", "15/02/24", RunMode::Preview, stop_at_second);
  ASSERT_TRUE(preview.outcome) << preview.failure;
  EXPECT_TRUE(preview.outcome->stopped);
  EXPECT_TRUE(preview.outcome->summary.stopped);
  EXPECT_EQ(std::vector<std::string>(preview.log.begin() + 1, preview.log.end()), stopped_log);
  EXPECT_EQ(ErrorLogText(), "<missing>") << "a stopped preview writes no file either";

  const Run run = RunRestore("01/02/24", "15/02/24", RunMode::Restore, stop_at_second);
  ASSERT_TRUE(run.outcome) << run.failure;
  EXPECT_TRUE(run.outcome->stopped);
  EXPECT_EQ(run.log, stopped_log);
  EXPECT_EQ(run.outcome->summary.Of(kPedidos).restored, 1);
  EXPECT_EQ(ErrorLogText(), JoinCrLf(stopped_log)) << "a stopped run keeps its record";
  EXPECT_EQ(QueryLive("SELECT NPEDIDO FROM PEDIDOS").rows.size(), 1u);

  // A stop asked for before the run begins stops it before its first order;
  // the next run, with a stop of its own, restores the rest.
  TDM dm(settings_);
  // RunRestore lends its stop source to the callback, which first sees it once the run is under
  // way. Calling the engine directly allows a stop requested before the run starts.
  RestoreEngine engine(dm, settings_);
  std::stop_source early;
  early.request_stop();
  const RunOutcome none = engine.RestoreRun(PeriodOf("01/02/24", "15/02/24"), RunMode::Restore, early.get_token());
  EXPECT_TRUE(none.stopped);
  // Orders 2 and 3 are still missing at this point, so zero shows the stop and not a lack of work.
  EXPECT_EQ(none.summary.Of(kPedidos).restored, 0);
  EXPECT_EQ(engine.Log().Entries().back(), "  Procedimento interrompido pelo operador");
  // Given no token, this run cannot be stopped. The same engine object is used again, so the
  // earlier stop must not linger in it.
  const RunOutcome rest = engine.RestoreRun(PeriodOf("01/02/24", "15/02/24"));
  EXPECT_FALSE(rest.stopped);
  EXPECT_EQ(engine.Log().Entries().back(), L1("  Procedimento concluído"));
  // Three orders less the one the stopped run had restored; a repeat of the first would make this
  // three.
  EXPECT_EQ(rest.summary.Of(kPedidos).restored, 2) << "the rest, exactly";
}

}  // namespace
}  // namespace vorlacim::test
