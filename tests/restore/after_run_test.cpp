#include <gtest/gtest.h>

#include <algorithm>
#include <exception>

#include "restore_fixture.h"
#include "schema.h"

namespace vorlacim::test {
namespace {

struct RunEnd {
  const char* name;
  RunMode mode;
  bool live_down;  // the run ends on the first presence test
  bool stopped;    // the operator stops it after the first order
};

class AfterRunTest : public RestoreFixture, public ::testing::WithParamInterface<RunEnd> {};

// However a run ends, the engine that stays (the window's, the command
// line's) holds neither database: another program can write to the scanned
// backup, and the next run connects again and sees what it wrote.
TEST_P(AfterRunTest, HoldsNeitherDatabaseAndTheNextRunConnectsAgain) {
  const RunEnd& end = GetParam();
  InsertTypicalOrder(LocalBackup());
  // A second order, so that a stop after the first one leaves work undone.
  InsertBackup(LocalBackup(), "PEDIDOS", {{"ESTACAO", "'01'"}, {"NPEDIDO", "4710"}, {"DATAPEDIDO", "'2024-02-04'"}});
  const std::string live_database = settings_.live_database;
  if (end.live_down) settings_.live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd";
  TDM dm(settings_);
  RestoreEngine engine(dm, settings_);
  std::stop_source stop;
  if (end.stopped) {
    engine.SetProgress([&stop](const RunProgress& progress) {
      if (progress.order == 1) stop.request_stop();
    });
  }
  long restored = 0;
  try {
    const RunOutcome first = engine.RestoreRun(PeriodOf("01/02/24", "15/02/24"), end.mode, stop.get_token());
    EXPECT_FALSE(end.live_down);
    EXPECT_EQ(first.stopped, end.stopped);
    if (end.mode == RunMode::Restore) restored = first.summary.Of(kPedidos).restored;
  } catch (const std::exception&) {
    EXPECT_TRUE(end.live_down);
  }
  engine.SetProgress(nullptr);
  EXPECT_FALSE(dm.SQLConnection1.Connected());
  EXPECT_FALSE(dm.SQLConnection2.Connected());

  EXPECT_EQ(ExecFromAnotherProgram(LocalBackup().string(),
                                   "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO, QDEFORMULAS) "
                                   "VALUES ('01', 4712, 'JOSE', '2024-02-06', 0)"),
            "");

  settings_.live_database = live_database;
  const RunOutcome again = engine.RestoreRun(PeriodOf("01/02/24", "15/02/24"));
  const auto& log = engine.Log().Entries();
  EXPECT_NE(std::find(log.begin(), log.end(), "  Restaurando o pedido 01.4712."), log.end());
  EXPECT_EQ(again.summary.Of(kPedidos).restored, 3 - restored);
  EXPECT_EQ(QueryLive("SELECT NPEDIDO FROM PEDIDOS").rows.size(), 3u);
  EXPECT_FALSE(dm.SQLConnection1.Connected());
  EXPECT_FALSE(dm.SQLConnection2.Connected());
}

INSTANTIATE_TEST_SUITE_P(Ends, AfterRunTest,
                         ::testing::Values(RunEnd{"Completed", RunMode::Restore, false, false},
                                           RunEnd{"Preview", RunMode::Preview, false, false},
                                           RunEnd{"Failed", RunMode::Restore, true, false},
                                           RunEnd{"Stopped", RunMode::Restore, false, true},
                                           RunEnd{"StoppedPreview", RunMode::Preview, false, true}),
                         [](const ::testing::TestParamInfo<RunEnd>& run) { return std::string(run.param.name); });

}  // namespace
}  // namespace vorlacim::test
