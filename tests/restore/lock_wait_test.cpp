#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "restore_fixture.h"

namespace vorlacim::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

// Another station of the pharmacy: its own attachment to the live database,
// its writes held in one transaction that stays open until it is committed
// or the station goes away.
class OtherStation {
 public:
  explicit OtherStation(const std::string& live_database)
      : connection_("estacao", ServerParams(DefaultLiveParams())) {
    connection_.Params().Set("DataBase", live_database);
    open_ = std::make_unique<Connection::WriteBatch>(connection_);
  }
  void Write(const std::string& sql) { connection_.ExecuteDirect(sql); }

 private:
  Connection connection_;
  std::unique_ptr<Connection::WriteBatch> open_;
};

class LockWaitTest : public RestoreFixture {
 protected:
  struct Timed {
    Run run;
    Clock::duration took{};
    Clock::duration longest_statement{};  // as the engine told it while the run went on
  };

  Timed TimedRun() {
    Timed timed;
    TDM dm(settings_);
    RestoreEngine engine(dm, settings_);
    std::atomic<bool> done{false};
    std::thread watcher([&] {
      while (!done) {
        timed.longest_statement = std::max(timed.longest_statement, engine.StatementElapsed());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    const Clock::time_point start = Clock::now();
    try {
      timed.run.outcome = engine.RestoreRun(PeriodOf("01/02/24", "15/02/24"));
    } catch (const std::exception& e) {
      timed.run.failure = e.what();
    }
    timed.took = Clock::now() - start;
    done = true;
    watcher.join();
    timed.run.log = engine.Log().Entries();
    EXPECT_EQ(engine.StatementElapsed(), Clock::duration::zero()) << "no statement in flight after the run";
    return timed;
  }
};

// Another station has inserted order 01.4711 and keeps its transaction open.
// The run's INSERT of that header meets the lock: it waits up to the limit,
// then fails as any refused INSERT does, and the order's other rows and the
// run go on.
TEST_F(LockWaitTest, AHeaderHeldByAnotherStationFailsAfterTheLimit) {
  InsertTypicalOrder(LocalBackup());
  struct Case {
    const char* name;
    const char* wait_on_locks;
    const char* lock_timeout;  // nullptr: the default
    Clock::duration at_least;  // the server counts its limit in ticks of about a second
    Clock::duration below;
  } cases[] = {
      {"the default limit of 10 s", "True", nullptr, seconds(9), seconds(16)},
      {"LockTimeout=2", "True", "2", seconds(1), seconds(6)},
      {"WaitOnLocks=False fails at once", "False", "2", seconds(0), seconds(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* table : {"ENTREGAR", "ITENS", "PEDIFORM", "COMPEDID"}) ExecLive(std::string("DELETE FROM ") + table);
    settings_.live_params.Set("WaitOnLocks", c.wait_on_locks);
    if (c.lock_timeout != nullptr) settings_.live_params.Set("LockTimeout", c.lock_timeout);

    OtherStation station(live_database_);
    station.Write("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO) VALUES ('01', 4711, 'JOSE', '2024-02-05')");
    const Timed timed = TimedRun();
    ASSERT_TRUE(timed.run.outcome) << timed.run.failure;
    EXPECT_GE(timed.took, c.at_least);
    EXPECT_LT(timed.took, c.below);
    if (c.at_least > seconds(0)) {
      EXPECT_GE(timed.longest_statement, c.at_least - std::chrono::milliseconds(500))
          << "the wait was told while it lasted";
    }

    const std::vector<std::string>& log = timed.run.log;
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[log.size() - 4], "Erro tentando inserir o seguinte registro: ");
    EXPECT_EQ(log[log.size() - 3].rfind("INSERT INTO PEDIDOS (", 0), 0u) << log[log.size() - 3];
    EXPECT_EQ(log.back(), L1("  Procedimento concluído"));
    EXPECT_EQ(timed.run.outcome->summary.Of(kPedidos).failed, 1);
    EXPECT_EQ(timed.run.outcome->summary.Restored(), 4) << "delivery, item, formula and component";
    for (const char* table : {"ENTREGAR", "ITENS", "PEDIFORM", "COMPEDID"}) {
      EXPECT_EQ(QueryLive(std::string("SELECT COUNT(*) FROM ") + table).rows.at(0).at(0).integer, 1) << table;
    }
  }
}

// Presence queries read the committed versions: rows another station is
// changing never keep them waiting.
TEST_F(LockWaitTest, PresenceQueriesNeverWaitForAWriter) {
  InsertTypicalOrder(LocalBackup());
  ASSERT_TRUE(RunRestore("01/02/24", "15/02/24").outcome);
  OtherStation station(live_database_);
  for (const char* table : {"PEDIDOS", "ENTREGAR", "ITENS", "PEDIFORM", "COMPEDID"}) {
    station.Write(std::string("UPDATE ") + table + " SET ESTACAO = ESTACAO");
  }
  const Timed timed = TimedRun();
  ASSERT_TRUE(timed.run.outcome) << timed.run.failure;
  EXPECT_LT(timed.took, seconds(3));
  EXPECT_EQ(timed.run.outcome->summary.Restored(), 0) << "the whole order is there";
  EXPECT_EQ(timed.run.outcome->summary.Failed(), 0);
}

}  // namespace
}  // namespace vorlacim::test
