#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "record_sheet.h"
#include "restore_fixture.h"
#include "run_history.h"
#include "text_encoding.h"

namespace vorlacim::test {
namespace {

using namespace std::chrono_literals;

// The signal is sent once 20 orders are logged: the rest leaves the run time
// to be stopped well before its end, however slow the machine, and the read
// ahead still has orders to read when it is.
constexpr int kOrders = 1000;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // A last line without a newline is kept, and a final newline adds no empty line after it.
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The order numbers the run log names.
std::set<long> OrdersNamed(const std::string& log) {
  std::set<long> numbers;
  // The dot after the number is required, so a number only half written when the file is polled is
  // not taken for a shorter one. Each wording fills its own group, hence the choice between the
  // two below.
  static const std::regex kLine("do pedido 01\\.([0-9]+)\\.|o pedido 01\\.([0-9]+)\\.");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), kLine); it != std::sregex_iterator(); ++it) {
    numbers.insert(std::stol((*it)[1].matched ? (*it)[1].str() : (*it)[2].str()));
  }
  return numbers;
}

class InterruptTest : public RestoreFixture {
 protected:
  void SetUp() override {
    RestoreFixture::SetUp();
    // Thousands of small orders: a header and one item each.
    Connection backup("carga", ServerParams(DefaultLiveParams()));
    backup.Params().Set("DataBase", LocalBackup().string());
    Connection::WriteBatch batch(backup);
    for (int n = 1; n <= kOrders; ++n) {
      const std::string number = std::to_string(n);
      backup.ExecuteDirect("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO) VALUES ('01', " + number +
                           ", 'CLIENTE " + number + "', '2024-02-05')");
      backup.ExecuteDirect("INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO, QDE) VALUES ('01', " +
                           number + ", '1', 'CREME', 1)");
    }
    batch.Commit();
    config_ = scratch_->path() / "vorlacim.ini";
    std::ofstream out(config_);
    out << "[SQLConnection1]\nUser_Name=" << settings_.live_params.Get("User_Name")
        << "\nPassword=" << settings_.live_params.Get("Password") << "\n[SQLConnection2]\nUser_Name="
        << settings_.backup_params.Get("User_Name") << "\n[Databases]\nLive=" << settings_.live_database
        << "\n[Aliases]\nNORBIQUA=" << settings_.alias_folder << "\n[Drives]\n";
    for (const auto& [drive, folder] : settings_.drives.entries) out << drive << "=" << folder.string() << "\n";
    // It holds a password: readable by others, it would be warned about.
    std::filesystem::permissions(config_, std::filesystem::perms::others_read, std::filesystem::perm_options::remove);
  }

  struct Ended {
    int status = -1;  // the exit status; -1 when ended by a signal
    std::string out;
    std::string err;
  };

  // Starts the command-line run and sends `signals` once it has restored a
  // few orders; waits for its end.
  Ended RunAndSignal(const std::vector<int>& signals) {
    const auto out_file = scratch_->path() / "cli.out";
    const auto err_file = scratch_->path() / "cli.err";
    // What the last run wrote must not pass for this one's progress.
    std::filesystem::remove(out_file);
    std::filesystem::remove(err_file);
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      execl(VORLACIM_CLI, VORLACIM_CLI, "--config", config_.c_str(), "01/02/24", "15/02/24", nullptr);
      _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (OrdersNamed(ReadFileBytes(out_file)).size() < 20 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    for (int s : signals) kill(pid, s);
    int raw = 0;
    waitpid(pid, &raw, 0);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes(out_file), ReadFileBytes(err_file)};
  }

  std::set<long> LiveOrders(const std::string& table) {
    std::set<long> numbers;
    for (const auto& row : QueryLive("SELECT NPEDIDO FROM " + table).rows) numbers.insert(row.at(0).integer);
    return numbers;
  }

  std::filesystem::path config_;
};

TEST_F(InterruptTest, ASignalStopsTheRunBetweenOrders) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number == SIGINT ? "SIGINT" : "SIGTERM");
    // The second pass needs an empty live database, because a run leaves out the orders that are
    // already there.
    ExecLive("DELETE FROM PEDIDOS");
    ExecLive("DELETE FROM ITENS");

    const Ended stopped = RunAndSignal({signal_number});
    EXPECT_EQ(stopped.status, 130) << stopped.err;
    const std::vector<std::string> lines = Lines(stopped.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "   ");
    EXPECT_EQ(lines.back(), "  Procedimento interrompido pelo operador");
    EXPECT_NE(stopped.err.find("Resumo até a interrupção: "), std::string::npos) << stopped.err;
    EXPECT_NE(stopped.err.find("Restauração interrompida pelo operador."), std::string::npos) << stopped.err;
    EXPECT_EQ(stopped.err.find("falha:"), std::string::npos) << stopped.err;

    // The record of what was restored, as it was shown.
    std::string shown_as_file;
    for (const std::string& line : lines) shown_as_file += Latin1(line) + "\r\n";
    EXPECT_EQ(ErrorLogText(), shown_as_file);

    // Every order the log names is whole in the live database, and no other is there.
    const std::set<long> named = OrdersNamed(stopped.out);
    EXPECT_GT(named.size(), 0u);
    EXPECT_LT(named.size(), static_cast<std::size_t>(kOrders)) << "stopped before the end";
    // Each order has one header and one item, so an order cut in half would be missing from one of
    // the two tables.
    EXPECT_EQ(LiveOrders("PEDIDOS"), named);
    EXPECT_EQ(LiveOrders("ITENS"), named);

    // A second run restores exactly the rest.
    const Ended rest = RunAndSignal({});
    EXPECT_EQ(rest.status, 0) << rest.err;
    const std::set<long> restored_next = OrdersNamed(rest.out);
    EXPECT_EQ(restored_next.size() + named.size(), static_cast<std::size_t>(kOrders));
    // The two counts add up to 3000, so with no number in common the runs split the orders exactly
    // between them.
    for (long n : named) EXPECT_FALSE(restored_next.contains(n)) << n;
    EXPECT_EQ(LiveOrders("PEDIDOS").size(), static_cast<std::size_t>(kOrders));
  }
}

// The backup's rows are still being read ahead when the run stops.
TEST_F(InterruptTest, AStopWhileTheBackupIsReadAheadEndsCleanly) {
  const Run run = RunRestore("01/02/24", "15/02/24", RunMode::Restore, [](std::stop_source& stop, const RunProgress& p) {
    if (p.order == 20) stop.request_stop();
  });
  ASSERT_TRUE(run.outcome) << run.failure;
  EXPECT_TRUE(run.outcome->stopped);
  EXPECT_EQ(LiveOrders("PEDIDOS").size(), 20u);
}

// Killed at any moment, the run leaves its record whole up to the last order
// it finished: the order in hand may be in the live database, partly, but
// in neither file.
TEST_F(InterruptTest, AKilledRunLeavesItsRecordUpToItsLastWholeOrder) {
  const Ended killed = RunAndSignal({SIGKILL});
  EXPECT_EQ(killed.status, -1);
  const std::vector<PastRun> runs = ReadPastRuns(Local(settings_.history.folder));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].outcome, RecordOutcome::InProgress) << "no end was written";

  std::map<std::string, std::set<long>> recorded;  // orders by table
  for (const auto& line : ReadRecordSheet(runs[0].sheet_file).lines) {
    EXPECT_EQ(line.at(kRecordOutcomeColumn), kRestoredName);
    recorded[line.at(1)].insert(std::stol(line.at(3)));
  }
  const std::set<long> orders = recorded["PEDIDOS"];
  // The kill follows the 20th order's first line, so that order may still be in hand.
  EXPECT_GE(orders.size(), 19u);
  EXPECT_EQ(recorded["ITENS"], orders) << "every recorded order is whole";
  EXPECT_EQ(runs[0].restored, static_cast<long>(2 * orders.size()));
  for (const std::string table : {"PEDIDOS", "ITENS"}) {
    const std::set<long> live = LiveOrders(table);
    EXPECT_TRUE(std::includes(live.begin(), live.end(), orders.begin(), orders.end())) << table;
    EXPECT_LE(live.size(), orders.size() + 1) << table << ": at most the order in hand is missing from the record";
  }

  // The log as far as the sheet goes, and as it was shown.
  const std::string log = ReadFileBytes(runs[0].log_file);
  EXPECT_TRUE(log.ends_with("\r\n"));
  EXPECT_EQ(OrdersNamed(log), orders);
  std::string shown;
  for (const std::string& line : Lines(killed.out)) shown += Latin1(line) + "\r\n";
  EXPECT_TRUE(shown.starts_with(log));
}

// Two signals of one kind sent at once may arrive as one, so the second is
// another. It ends the program at once, leaving the run log so far, closed
// as a stopped run's, in the error-log file, and the summary so far.
TEST_F(InterruptTest, ASecondSignalEndsTheProgramAtOnceWithTheLogSoFar) {
  const Ended ended = RunAndSignal({SIGINT, SIGTERM});
  EXPECT_EQ(ended.status, 128 + SIGTERM);
  EXPECT_TRUE(ended.out.ends_with("\n   \n  Procedimento interrompido pelo operador\n")) << ended.out;
  std::string shown_as_file;
  for (const std::string& line : Lines(ended.out)) shown_as_file += Latin1(line) + "\r\n";
  EXPECT_EQ(ErrorLogText(), shown_as_file);
  EXPECT_NE(ended.err.find("Resumo até a interrupção: "), std::string::npos) << ended.err;
}

}  // namespace
}  // namespace vorlacim::test
