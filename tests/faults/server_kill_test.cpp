// The live server dies (SIGKILL) in the middle of a run. The server is one of
// this test's own, on a port of its own: other tests share the main one.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "data_module.h"
#include "fault_env.h"
#include "restore_run.h"
#include "settings.h"

namespace vorlacim::test {
namespace {

// A variable that is set but empty counts as unset, so an empty VORLACIM_TEST_KILL_FB_PORT still
// gives port 3061.
std::string EnvOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : fallback;
}

// Owns one server process through scripts/fbserver, with its root directory and log under a
// scratch directory. Constructing it starts nothing: Start() must succeed before Signal() or
// Kill(), which read the pid file. Start() may be called again after Kill(); it uses the same root
// and port, so connection strings built from Host() stay valid.
class OwnServer {
 public:
  OwnServer() : dir_("kill-server"), port_(EnvOr("VORLACIM_TEST_KILL_FB_PORT", "3061")) {}
  // The body runs before the members are destroyed, so the scratch directory and the port are
  // still there for the script. The result is ignored, because the server may never have started.
  ~OwnServer() { Script("stop"); }

  std::string Host() const { return "127.0.0.1/" + port_; }
  bool Start() { return Script("start"); }
  // SIGSTOP holds the server as a hung machine would, SIGCONT lets it go on.
  void Signal(int signal_number) { ::kill(Pid(), signal_number); }
  // The pid is read once, before the signal, so the loop keeps watching the process that was
  // killed. The fatal assertions leave only this method, not the test that called it.
  void Kill() {
    const pid_t pid = Pid();
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // Gone once nothing but a zombie (or nothing) is left.
    for (int i = 0; i < 500; ++i) {
      // An empty read is taken as the process being gone. A zombie counts as gone too: it runs no
      // code, but its /proc entry stays until its parent reaps it. The wait is at most about 5
      // seconds, 500 rounds of 10 ms.
      const std::string status = ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
      if (status.empty() || status.find("State:\tZ") != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the server survived SIGKILL";
  }

 private:
  // Read anew on each call, since a restart brings a new pid. std::stol stops at the first
  // character after the digits and throws if there is no number at all.
  pid_t Pid() const { return static_cast<pid_t>(std::stol(ReadFileBytes(dir_.path() / "root" / "firebird.pid"))); }
  bool Script(const std::string& action) {
    // The two assignments in front set the environment of this one command only. Output is
    // appended, so the log keeps the first start, the restart and the stop together.
    const std::string command = "VORLACIM_TEST_FB_PORT=" + port_ + " VORLACIM_TEST_FB_PASSWORD='" + ServerPassword() +
                                "' '" VORLACIM_SOURCE_DIR "/scripts/fbserver' " + action + " '" +
                                dir_.path().string() + "/root' >>'" + dir_.path().string() + "/fbserver.log' 2>&1";
    // system() returns the shell's wait status, which is 0 only when the script itself exited with
    // 0.
    return std::system(command.c_str()) == 0;
  }

  ScratchDir dir_;
  std::string port_;
};

// 300 orders of February 2024 (delivery, two items, two formulas of two
// components each), 20 of January that must stay behind, and live rows
// already there that must stay as they are.
std::vector<std::string> BackupOrders() {
  // Each order takes 10 statements: the order, its delivery, 2 items, 2 formulas and 4 components,
  // so 3200 for the 320 orders. The station and the number follow from n, and LiveAlready()
  // depends on that.
  std::vector<std::string> s;
  for (int n = 1; n <= 320; ++n) {
    const bool in_period = n <= 300;
    // The day runs from 01 to 28 and is padded to two digits: n = 1 gives 2024-02-02, n = 28 gives
    // 2024-02-01. Orders 301 to 320 all fall on 2024-01-15.
    const std::string date = in_period ? "2024-02-" + std::string(n % 28 + 1 < 10 ? "0" : "") + std::to_string(n % 28 + 1)
                                       : "2024-01-15";
    // Station and order number, shared by all rows of the order: n = 1 gives '02', 1001; n = 2
    // gives '03', 1002; n = 3 gives '01', 1003.
    const std::string k = "'0" + std::to_string(n % 3 + 1) + "', " + std::to_string(1000 + n);
    // The doubled quote is SQL for one apostrophe. LiveAlready() writes the same customer with a
    // backtick, the form the live side holds.
    const std::string name = "'CLIENTE " + std::to_string(n) + " D''AVILA'";
    s.push_back("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, MEDICO, DATAPEDIDO, HORAPEDIDO, QDEFORMULAS, PRECOFINAL, "
                "DESCONTO, OBS1) VALUES (" + k + ", " + name + ", 'DR. FULANO', '" + date + "', '09:15:30.5000', 2, " +
                std::to_string(n) + ".25, -1.5, 'OBS " + std::to_string(n) + "')");
    s.push_back("INSERT INTO ENTREGAR (ESTACAO, PEDIDO, NOME, ENDERECO, TAXA, DATA, HORA) VALUES (" + k + ", " + name +
                ", 'RUA " + std::to_string(n) + "', 7.25, '" + date + "', '14:05:09')");
    for (int i = 1; i <= 2; ++i) {
      s.push_back("INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO, QDE, VALUNIT, ORDEM) VALUES (" + k + ", '" +
                  std::to_string(7890 + i) + "', 'ITEM " + std::to_string(i) + "', " + std::to_string(i) +
                  ", 12.34, " + std::to_string(i) + ")");
      s.push_back("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA, ROTULO, PRECOFORMULA) VALUES (" + k +
                  ", " + std::to_string(i) + ", 'CAPSULA', 'TOMAR " + std::to_string(i) + " AO DIA', 60.50)");
      for (int c = 1; c <= 2; ++c) {
        s.push_back("INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE, VALOR, QDEDIG, UNID) VALUES (" +
                    k + ", " + std::to_string(i) + ", 'COMP " + std::to_string(c) + "', 1.23456789, -0.00005, " +
                    std::to_string(c) + ".99995, 'G')");
      }
    }
  }
  return s;
}

std::vector<std::string> LiveAlready() {
  // The first three rows belong to orders that BackupOrders() also creates, with values that
  // differ, so an overwrite would show: order 1001 costs 1.00 here and 1.25 in the backup, and the
  // component of order 1003 has quantity 9 instead of 1.23456789. The last order is in no backup.
  return {
      // Order 1001 itself (its customer as stored, its day), another price.
      "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO, PRECOFINAL) VALUES ('02', 1001, 'CLIENTE 1 D`AVILA', "
      "'2024-02-02', 1.00)",
      "INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO) VALUES ('03', 1002, '7891', 'JA ESTAVA')",
      "INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE) VALUES ('01', 1003, 1, 'COMP 2', 9)",
      "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME) VALUES ('09', 9, 'OUTRO PEDIDO')",
  };
}

// The content of one database at one moment: table name to rows, each row found by its key.
// Comparing two snapshots needs no open connection.
struct Snapshot {
  std::map<std::string, TableRows> tables;
  std::size_t Rows() const {
    std::size_t n = 0;
    for (const auto& [name, rows] : tables) n += rows.size();
    return n;
  }
};

// Opens a connection of its own on each call, so it also works after the server was killed and
// started again.
Snapshot Dump(const std::string& database) {
  Connection c = Open(database);
  Snapshot s;
  // Every table gets an entry, even with no rows, which is why the checks below can use at()
  // without it throwing.
  for (const Table* t : AllTables()) s.tables[std::string(t->name)] = DumpTable(c, *t);
  return s;
}

// Orders of the period, by "estacao\x1fnpedido\x1f".
std::set<std::string> PeriodOrders(const Snapshot& backup) {
  std::set<std::string> keys;
  for (const auto& [key, row] : backup.tables.at("PEDIDOS")) {
    // Column 9 is compared as date text, so the prefix picks all of February 2024 and drops the
    // January orders.
    if (row[9].starts_with("2024-02-")) keys.insert(key);
  }
  return keys;
}

// Cuts a row key after its second separator, which leaves the order's key: "02\x1f1001\x1f1\x1f"
// becomes "02\x1f1001\x1f". This needs keys that begin with station and order number in every
// table. With fewer than two separators, npos + 1 wraps to 0 and the result is empty, which
// matches no order.
std::string OrderKeyOf(const std::string& row_key) {
  const std::size_t first = row_key.find('\x1f');
  return row_key.substr(0, row_key.find('\x1f', first + 1) + 1);
}

// Every live row is either one that was there before, unchanged, or a whole
// restored copy of a backup row of the period.
void ExpectEveryRowWhole(const Snapshot& live, const Snapshot& before, const Snapshot& backup,
                         const std::set<std::string>& period) {
  // Looks only at rows that are in the live database and does not notice missing ones. It
  // therefore holds for a half-finished run as well; completeness is checked by the row counts in
  // the tests.
  for (const Table* t : AllTables()) {
    const std::string name(t->name);
    for (const auto& [key, row] : live.tables.at(name)) {
      SCOPED_TRACE(name + " " + Printable(key));
      // The earlier live rows are looked up first: where a key is both there and in the backup,
      // the live version must have survived.
      const auto old = before.tables.at(name).find(key);
      if (old != before.tables.at(name).end()) {
        EXPECT_EQ(RowDiff(*t, old->second, row), "") << "a live row was changed";
        continue;
      }
      const auto source = backup.tables.at(name).find(key);
      // Has to be fatal, because the lines below dereference source. It ends this helper, not the
      // calling test.
      ASSERT_NE(source, backup.tables.at(name).end()) << "a live row that no backup holds";
      EXPECT_TRUE(period.contains(OrderKeyOf(key))) << "a row of an order outside the period";
      // The backup row is first turned into the form the live side should hold, since a restored
      // row is not always identical to its source.
      EXPECT_EQ(RowDiff(*t, ExpectedLiveRow(*t, source->second), row), "");
    }
  }
}

// The program runs as a child process, so that its exit status, both output streams and the
// error-log file can be judged as an operator would see them. The same period is then run a second
// time on the restarted server.
TEST(LiveServerKilled, RunEndsAsAFailureAndTheNextRunCompletesTheRestore) {
  OwnServer server;
  ASSERT_TRUE(server.Start()) << "could not start a server on " << server.Host();
  Pharmacy p("server-kill", server.Host());
  ExecBatched(p.LocalBackup().string(), BackupOrders());
  ExecBatched(p.LiveDatabase(), LiveAlready());
  const Snapshot backup = Dump(p.LocalBackup().string());
  // Both snapshots are taken before any run, and every later state is measured against them.
  const Snapshot before = Dump(p.LiveDatabase());
  const std::set<std::string> period = PeriodOrders(backup);
  // Guards the numbers used below: 320 orders in the backup less the 20 of January.
  ASSERT_EQ(period.size(), 300u);

  // An earlier run's error-log file, which the failed run must leave alone.
  ASSERT_EQ(p.Cli(p.CliArgs("01/01/90", "01/01/90")).status, 0);  // a period without orders
  const std::string earlier_file = ReadFileBytes(p.ErrorLogFile());
  // With an empty text, the comparison after the kill would also pass if no file had ever been
  // written.
  ASSERT_FALSE(earlier_file.empty());

  const auto started = std::chrono::steady_clock::now();
  CliProcess child(p.CliArgs("01/02/24", "29/02/24"), p.Root() / "kill.out", p.Root() / "kill.err");
  // Counts the progress lines in the output. It serves both as the condition for the kill and as
  // the check that the kill came before the last order.
  auto orders_done = [](const std::string& out) {
    std::size_t n = 0;
    for (std::size_t at = out.find("Restaurando o pedido"); at != std::string::npos;
         at = out.find("Restaurando o pedido", at + 1)) {
      ++n;
    }
    return n;
  };
  // At 40 of 300 orders, some rows are already restored and plenty remain, so the kill lands
  // inside the work.
  ASSERT_TRUE(child.WaitForOutput([&](const std::string& out) { return orders_done(out) >= 40; },
                                  std::chrono::seconds(120)))
      << "the run did not get far enough";
  server.Kill();
  const CliResult killed = child.Wait(std::chrono::seconds(60));
  // Counted from before the child was launched, so it includes the time spent on the orders before
  // the kill.
  const double seconds_to_failure =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  RecordProperty("seconds_to_failure", std::to_string(seconds_to_failure));

  ASSERT_TRUE(killed.exited) << "signal " << killed.signal << (killed.timed_out ? " (timed out)" : "");
  EXPECT_EQ(killed.status, 1) << killed.err;
  EXPECT_NE(killed.err.find("interrompida"), std::string::npos) << killed.err;
  // The closing line of a completed run starts with this word, as the second run shows, so a
  // failed run must not print it.
  EXPECT_EQ(killed.out.find("Procedimento"), std::string::npos);
  EXPECT_LT(orders_done(killed.out), 300u) << "the kill came too late to test anything";
  EXPECT_EQ(ReadFileBytes(p.ErrorLogFile()), earlier_file);

  ASSERT_TRUE(server.Start()) << "the server did not come back";
  const Snapshot partial = Dump(p.LiveDatabase());
  // Without new rows, the check that follows would say nothing about interrupted work.
  EXPECT_GT(partial.Rows(), before.Rows()) << "nothing had been restored before the kill";
  ExpectEveryRowWhole(partial, before, backup, period);

  const auto second_start = std::chrono::steady_clock::now();
  const CliResult again = p.Cli(p.CliArgs("01/02/24", "29/02/24"), std::chrono::seconds(300));
  RecordProperty("seconds_second_run",
                 std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - second_start).count()));
  ASSERT_TRUE(again.exited);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(again.out.ends_with("  Procedimento concluído\n"));
  // Rows restored before the kill are met again here, so they must be recognised and not inserted
  // a second time.
  EXPECT_EQ(again.out.find("Erro"), std::string::npos) << "no insert may fail on the second run";

  // Now: what was there, plus every row of the period's orders exactly once.
  const Snapshot after = Dump(p.LiveDatabase());
  ExpectEveryRowWhole(after, before, backup, period);
  for (const Table* t : AllTables()) {
    const std::string name(t->name);
    // Expected are the old live rows plus the period's backup rows whose key was not there yet.
    // For PEDIDOS that is 2 + 299 = 301, as order 1001 was already present. ExpectEveryRowWhole()
    // has shown that no foreign row exists, so an equal count means none is missing.
    std::size_t expected = before.tables.at(name).size();
    for (const auto& [key, row] : backup.tables.at(name)) {
      if (period.contains(OrderKeyOf(key)) && !before.tables.at(name).contains(key)) ++expected;
    }
    EXPECT_EQ(after.tables.at(name).size(), expected) << name;
  }
}

// The live server restarts between two backup databases: the run points the
// live connection anew for the second one, so it attaches to the new server,
// and what it prepared on the old attachment is prepared again on the new.
TEST(LiveServerRestarted, BetweenTwoBackupDatabasesTheRunGoesOn) {
  // The engine runs inside the test process here, because the restart has to happen at an exact
  // point that only the progress callback shows.
  OwnServer server;
  ASSERT_TRUE(server.Start()) << "could not start a server on " << server.Host();
  Pharmacy p("server-restart", server.Host());
  p.WriteStations({{"02", "C:\\Caixa2\\ABCDEFGH"}});
  const auto station = p.CreateBackup("C:\\Caixa2\\Bkpped");
  std::vector<std::string> local_orders, station_orders;
  for (int n = 1; n <= 5; ++n) {
    // The two databases share no order: 101 to 105 for station 01, 201 to 205 for station 02. The
    // final row counts can therefore simply be added.
    for (auto& s : TypicalOrder("01", 100 + n, "2024-02-05")) local_orders.push_back(s);
    for (auto& s : TypicalOrder("02", 200 + n, "2024-02-06")) station_orders.push_back(s);
  }
  ExecBatched(p.LocalBackup().string(), local_orders);
  ExecBatched(station.string(), station_orders);
  const Snapshot backups[] = {Dump(p.LocalBackup().string()), Dump(station.string())};

  const Settings settings = LoadSettings(p.WriteConfig());
  TDM dm(settings);
  RestoreEngine engine(dm, settings);
  bool restarted = false;
  engine.SetProgress([&](const RunProgress& progress) {
    // Second database, before its first order. The flag limits the restart to one, even if this
    // state is reported again.
    if (progress.database == 2 && progress.order == 0 && !restarted) {
      restarted = true;
      server.Kill();
      ASSERT_TRUE(server.Start()) << "the server did not come back";
    }
  });
  const RunOutcome outcome = engine.RestoreRun(PeriodOf("01/02/24", "29/02/24"));
  // Proves that the callback reached the restart; without it the run would pass on a server that
  // was never interrupted.
  ASSERT_TRUE(restarted);
  EXPECT_TRUE(outcome.error_log_written);

  std::size_t orders = 0;
  for (const std::string& line : engine.Log().Entries()) {
    EXPECT_EQ(line.find("Erro"), std::string::npos) << line;
    if (line.starts_with("  Restaurando o pedido ")) ++orders;
  }
  EXPECT_EQ(orders, 10u);
  const Snapshot live = Dump(p.LiveDatabase());
  for (const Table* t : AllTables()) {
    const std::string name(t->name);
    // Nothing was put into the live database beforehand, so its rows must be exactly those of both
    // backups.
    EXPECT_EQ(live.tables.at(name).size(),
              backups[0].tables.at(name).size() + backups[1].tables.at(name).size())
        << name;
  }
}

// The live server hangs in the middle of a run. The first Ctrl+C is
// answered at once, though the run can only stop when the server answers;
// the second ends the program at once, leaving the run log so far in the
// error-log file and the summary so far on standard error.
TEST(LiveServerHangs, AStopIsAnsweredAndASecondOneEndsWithTheLogSoFar) {
  OwnServer server;
  ASSERT_TRUE(server.Start()) << "could not start a server on " << server.Host();
  // Lets the server go on however the test ends. It is declared after server and so destroyed
  // before it, which means the stop script does not meet a halted process. It is created only
  // after a successful start, because Signal() needs the pid file.
  struct Resumed {
    OwnServer& server;
    ~Resumed() { server.Signal(SIGCONT); }
  } resumed{server};
  Pharmacy p("server-hang", server.Host());
  ExecBatched(p.LocalBackup().string(), BackupOrders());

  CliProcess child(p.CliArgs("01/02/24", "29/02/24"), p.Root() / "hang.out", p.Root() / "hang.err");
  // Waits for the second progress line. When there is no first one, npos + 1 wraps to 0, the
  // search starts over and finds nothing, so the condition stays false.
  ASSERT_TRUE(child.WaitForOutput(
      [](const std::string& out) { return out.find("Restaurando o pedido", out.find("Restaurando o pedido") + 1) !=
                                          std::string::npos; },
      std::chrono::seconds(120)))
      << "the run did not get going";
  server.Signal(SIGSTOP);
  // Makes sure a statement is really pending on the halted server before the stop is asked for.
  ASSERT_TRUE(child.WaitForError(
      [](const std::string& err) { return err.find("Aguardando o banco de dados há") != std::string::npos; },
      std::chrono::seconds(30)))
      << "no statement was left waiting";

  const auto asked = std::chrono::steady_clock::now();
  child.Signal(SIGINT);
  const std::string answer =
      "Interrompendo: aguardando o banco de dados concluir o comando atual. Ctrl+C de novo encerra já, e o pedido "
      "atual pode ficar incompleto.\n";
  // The server is still halted, so this answer cannot have waited for the pending statement to
  // finish.
  ASSERT_TRUE(child.WaitForError([&](const std::string& err) { return err.find(answer) != std::string::npos; },
                                 std::chrono::seconds(10)));
  RecordProperty("seconds_to_answer",
                 std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count()));

  // SIGTERM takes the place of the second Ctrl+C, and the exit status tells which signal ended the
  // run: 128 + 15 = 143. The program must exit by itself with that status, not be killed by the
  // signal.
  child.Signal(SIGTERM);
  const CliResult ended = child.Wait(std::chrono::seconds(10));
  ASSERT_TRUE(ended.exited) << "signal " << ended.signal << (ended.timed_out ? " (it did not end at once)" : "");
  EXPECT_EQ(ended.status, 128 + SIGTERM);
  EXPECT_TRUE(ended.out.ends_with("\n   \n  Procedimento interrompido pelo operador\n")) << ended.out;
  std::string file = ReadFileBytes(p.ErrorLogFile());
  // Turns CRLF into LF by erasing only the CR, so "a\r\nb" becomes "a\nb". Together with Utf8()
  // this gives the file the form of standard output.
  for (std::size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 1)) file.erase(at, 1);
  EXPECT_EQ(Utf8(file), ended.out) << "the file holds the run log as it was shown";
  EXPECT_NE(ended.err.find("\nResumo até a interrupção: "), std::string::npos) << ended.err;
  EXPECT_NE(ended.err.find("Restauração interrompida pelo operador."), std::string::npos) << ended.err;
}

}  // namespace
}  // namespace vorlacim::test
