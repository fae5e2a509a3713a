// Damaged inputs of a run, each met by vorlacim-cli as a child process on
// real files: backup databases, the stations table, the error-log folder and
// the period fields.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "fault_env.h"

namespace vorlacim::test {
namespace {

const std::string kSeparator = "  " + std::string(93, '*') + "\n";

std::string NotFound(const std::string& db) {
  return "  Não encontrei pedidos em " + db + " no período informado.\n";
}

// What stdout holds for a backup database that cannot be opened or queried.
std::string UnreadableBlock(const std::string& db) {
  return "Rastreando o BD " + db + "\n" + kSeparator + "  ERRO AO TENTAR ABRIR A TABELA PEDIDOS EM " + db +
         "\n" + kSeparator + NotFound(db);
}

std::string StationDb(int n) { return "C:\\Caixa" + std::to_string(n) + "\\Bkpped\\norbiqua.bd"; }

bool IsRoot() { return ::geteuid() == 0; }

long LiveCount(Pharmacy& p, const std::string& table) {
  Connection c = Open(p.LiveDatabase());
  return static_cast<long>(c.Select("SELECT COUNT(*) FROM " + table).rows.at(0).at(0).integer);
}

// Every kind of unreadable backup in one run, in station folders before a
// good one: each is reported and skipped, the good one is still restored.
TEST(BackupFileFaults, EachUnreadableBackupIsReportedAndTheRunGoesOn) {
  Pharmacy p("backup-faults");
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& file)> make;  // the folder exists already
    bool needs_non_root;
  };
  Connection holder = Open("");  // replaced below by the server's attachment
  const std::vector<Case> cases = {
      {"missing file", [](const std::filesystem::path&) {}, false},
      {"empty file", [](const std::filesystem::path& f) { WriteFileBytes(f, ""); }, false},
      {"random bytes", [](const std::filesystem::path& f) { WriteFileBytes(f, RandomBytes(256 * 1024, 7)); }, false},
      {"truncated copy of a good database",
       [&p](const std::filesystem::path& f) {
         const auto good = p.CreateBackup("C:\\Scratch\\Bkpped");
         ExecBatched(good.string(), TypicalOrder("07", 7001, "2024-02-05"));
         const std::string bytes = ReadFileBytes(good);
         WriteFileBytes(f, bytes.substr(0, bytes.size() / 2));
       },
       false},
      {"no read permission",
       [&p](const std::filesystem::path& f) {
         std::filesystem::copy_file(p.CreateBackup("C:\\Scratch2\\Bkpped"), f);
         ExecBatched(f.string(), TypicalOrder("07", 7002, "2024-02-05"));
         ::chmod(f.c_str(), 0);
       },
       true},
      {"held by another server",
       [&holder](const std::filesystem::path& f) {
         CreateOrderDatabase(f);
         ExecBatched(f.string(), TypicalOrder("07", 7003, "2024-02-05"));
         holder = Open(ServerDatabaseString(f));
         holder.Select("SELECT COUNT(*) FROM PEDIDOS");
       },
       false},
  };

  std::vector<std::pair<std::string, std::string>> stations;
  std::vector<int> reported;
  int n = 2;
  for (const Case& c : cases) {
    if (c.needs_non_root && IsRoot()) {
      std::cout << "[  SKIPPED ] case '" << c.name << "': root reads any file\n";
      continue;
    }
    const auto folder = p.Local("C:\\Caixa" + std::to_string(n) + "\\Bkpped");
    std::filesystem::create_directories(folder);
    c.make(folder / "norbiqua.bd");
    stations.push_back({std::to_string(n), "C:\\Caixa" + std::to_string(n) + "\\12345678"});
    reported.push_back(n++);
  }
  const int good = n;
  ExecBatched(p.CreateBackup("C:\\Caixa" + std::to_string(good) + "\\Bkpped").string(),
              TypicalOrder("01", 4711, "2024-02-05"));
  stations.push_back({std::to_string(good), "C:\\Caixa" + std::to_string(good) + "\\12345678"});
  p.WriteStations(stations);

  const CliResult r = p.Cli(p.CliArgs("01/02/24", "15/02/24"));
  ASSERT_TRUE(r.exited) << "signal " << r.signal << (r.timed_out ? " (timed out)" : "") << "\n" << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t at = 0;
  for (std::size_t i = 0; i < reported.size(); ++i) {
    const std::string block = UnreadableBlock(StationDb(reported[i]));
    const std::size_t found = r.out.find(block, at);
    EXPECT_NE(found, std::string::npos) << "case '" << cases[i].name << "' not reported in order:\n" << r.out;
    if (found != std::string::npos) at = found + block.size();
  }
  const std::string restored = "Rastreando o BD " + StationDb(good) +
                               "\n  Restaurando Item CREME 30G do pedido 01.4711.\n";
  EXPECT_NE(r.out.find(restored, at), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("   \n  Procedimento concluído\n")) << r.out;
  EXPECT_EQ(Utf8(ReadFileBytes(p.ErrorLogFile())), [&] {
    std::string crlf;
    for (char c : r.out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
  }()) << "the file holds the run log";
  // Only the good backup's order reached the live database.
  for (const Table* t : AllTables()) EXPECT_EQ(LiveCount(p, std::string(t->name)), 1) << t->name;
}

// A pharmacy whose station 2 folder never answers: a FUSE folder in a
// private mount namespace that takes every request and answers none, as the
// share of a station switched off. The program runs inside that namespace.
struct SilentStation {
  explicit SilentStation(int limit_seconds, std::vector<std::pair<std::string, std::string>> stations)
      : p("silent-station"), mount_point(p.Local("C:\\Caixa2")) {
    std::filesystem::create_directories(mount_point);
    p.WriteStations(stations);
    config = p.WriteConfig();
    std::ofstream(config, std::ios::app) << "[Estacoes]\nTempoLimite=" << limit_seconds << "\n";
  }
  std::vector<std::string> Args() const { return {"--config", config.string(), "--", "01/02/24", "15/02/24"}; }
  std::vector<std::string> Launcher() const {
    return {VORLACIM_HANGING_FOLDER, mount_point.string(), Requests().string()};
  }
  std::filesystem::path Requests() const { return p.Root() / "requests.txt"; }

  Pharmacy p;
  std::filesystem::path mount_point;
  std::filesystem::path config;
};

constexpr int kNoFuseFolder = 77;  // hanging_folder could not make its folder here

// The silent station is told as a backup that cannot be opened, is named in
// the summary, and costs the limit once: a second row naming the same folder
// costs nothing, the folder is asked one question in the whole run, the next
// station is restored and the program ends though the question never comes
// back. Without the limit the run would wait forever.
TEST(StationFaults, FolderThatNeverAnswersCostsTheLimitOnce) {
  SilentStation s(2, {{"2", "C:\\Caixa2\\12345678"}, {"2B", "C:\\Caixa2\\12345678"}, {"3", "C:\\Caixa3\\12345678"}});
  ExecBatched(s.p.CreateBackup("C:\\Caixa3\\Bkpped").string(), TypicalOrder("01", 4711, "2024-02-05"));

  const auto started = std::chrono::steady_clock::now();
  const CliResult r = s.p.Cli(s.Args(), std::chrono::seconds(40), s.Launcher());
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  if (r.exited && r.status == kNoFuseFolder) GTEST_SKIP() << "no FUSE folder here: " << r.err;
  ASSERT_TRUE(r.exited) << "signal " << r.signal << (r.timed_out ? " (timed out)" : "") << "\n" << r.err;
  RecordProperty("run_ms", static_cast<int>(took.count()));
  EXPECT_EQ(r.status, 0) << "only some stations could not be opened\n" << r.err;

  const std::string silent = UnreadableBlock(StationDb(2));
  const std::size_t first = r.out.find(silent);
  ASSERT_NE(first, std::string::npos) << r.out;
  const std::size_t second = r.out.find(silent, first + silent.size());
  EXPECT_NE(second, std::string::npos) << "the second row naming the folder\n" << r.out;
  EXPECT_NE(r.out.find("Rastreando o BD " + StationDb(3) + "\n  Restaurando Item CREME 30G do pedido 01.4711.\n",
                       second),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with("   \n  Procedimento concluído\n")) << r.out;
  EXPECT_NE(r.err.find("4 rastreados, 1 sem pedidos no período, 2 que não puderam ser abertos (2 sem resposta)."),
            std::string::npos)
      << r.err;
  // Up to the first interrupt: the leak checker of a sanitized build stops
  // the waiting thread at exit, which fails its question and lets it go on.
  std::string asked = ReadFileBytes(s.Requests());
  asked = asked.substr(0, asked.find(" interrupt\n"));
  asked = asked.substr(0, asked.rfind('\n') + 1);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), '\n'), 1) << "one question, and nothing after it:\n" << asked;
  for (const Table* t : AllTables()) EXPECT_EQ(LiveCount(s.p, std::string(t->name)), 1) << t->name;
}

// A stop asked while the silent station's folder is being asked, with a limit
// of ten minutes, ends the run at once as a stopped run: the folder is not
// told as unopenable, and nothing waits for the question.
TEST(StationFaults, StopWhileAFolderIsAskedEndsTheRunAtOnce) {
  SilentStation s(600, {{"2", "C:\\Caixa2\\12345678"}});
  CliProcess child(s.Args(), s.p.Root() / "cli.out", s.p.Root() / "cli.err", s.Launcher());
  const std::string asking = "Rastreando o BD " + StationDb(2) + "\n";
  const bool reached = child.WaitForOutput(
      [&](const std::string& out) { return out.find(asking) != std::string::npos; }, std::chrono::seconds(30));
  child.Signal(SIGINT);
  const CliResult r = child.Wait(std::chrono::seconds(30));
  if (r.exited && r.status == kNoFuseFolder) GTEST_SKIP() << "no FUSE folder here: " << r.err;
  ASSERT_TRUE(reached) << r.out << r.err;
  ASSERT_TRUE(r.exited) << "signal " << r.signal << (r.timed_out ? " (timed out)" : "") << "\n" << r.err;
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_TRUE(r.out.ends_with(asking + "   \n  Procedimento interrompido pelo operador\n")) << r.out;
}

// A stations table that cannot be read ends the run before any scan, with a
// message naming the table; never a crash or a hang.
TEST(StationsTableFaults, UnreadableTableEndsTheRunWithAMessage) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& table)> make;
    bool needs_non_root;
  };
  const std::vector<Case> cases = {
      {"empty file", [](const std::filesystem::path& t) { WriteFileBytes(t, ""); }, false},
      {"random bytes", [](const std::filesystem::path& t) { WriteFileBytes(t, RandomBytes(8192, 11)); }, false},
      {"header of a real table with random blocks",
       [](const std::filesystem::path& t) {
         const std::string bytes = ReadFileBytes(t);
         WriteFileBytes(t, bytes.substr(0, 0x800) + RandomBytes(bytes.size() - 0x800, 13));
       },
       false},
      {"truncated real table",
       [](const std::filesystem::path& t) {
         const std::string bytes = ReadFileBytes(t);
         WriteFileBytes(t, bytes.substr(0, bytes.size() / 2));
       },
       false},
      {"no read permission", [](const std::filesystem::path& t) { ::chmod(t.c_str(), 0); }, true},
      {"a table of something else",
       [](const std::filesystem::path& t) {
         std::filesystem::copy_file(std::filesystem::path(VORLACIM_PARADOX_FIXTURES) / "CONTACTS.DB", t,
                                    std::filesystem::copy_options::overwrite_existing);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_non_root && IsRoot()) {
      std::cout << "[  SKIPPED ] case '" << c.name << "': root reads any file\n";
      continue;
    }
    Pharmacy p("stations-faults");
    ExecBatched(p.LocalBackup().string(), TypicalOrder("01", 4711, "2024-02-05"));
    // A real table of many blocks, damaged afterwards by the case.
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < 300; ++i) rows.push_back({std::to_string(i % 100), "C:\\Caixa\\12345678"});
    p.WriteStations(rows);
    c.make(p.StationsFile());

    const CliResult r = p.Cli(p.CliArgs("01/02/24", "15/02/24"), std::chrono::seconds(60));
    ASSERT_TRUE(r.exited) << "signal " << r.signal << (r.timed_out ? " (timed out)" : "") << "\n" << r.err;
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("estacoes.DB"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Rastreando"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Procedimento"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(p.ErrorLogFile()));
    EXPECT_EQ(LiveCount(p, "PEDIDOS"), 0);
  }
}

// Clears the immutable flag however the test ends.
struct Immutable {
  std::filesystem::path dir;
  bool set = false;
  explicit Immutable(std::filesystem::path d) : dir(std::move(d)) {
    set = std::system(("chattr +i '" + dir.string() + "' 2>/dev/null").c_str()) == 0;
  }
  ~Immutable() {
    if (set) std::system(("chattr -i '" + dir.string() + "'").c_str());
  }
};

// The run completes, but the error-log file cannot be written: the whole log
// is still on stdout and the CLI says why the file is missing (status 3).
TEST(ErrorLogFaults, UnwritableErrorLogIsToldAndTheRunStillCompletes) {
  struct Case {
    const char* name;
    bool read_only;  // else the folder is missing
  };
  for (const Case c : {Case{"folder missing", false}, Case{"folder read-only", true}}) {
    SCOPED_TRACE(c.name);
    Pharmacy p("errorlog-faults");
    // In a station's folder: the local backup folder goes away with c:\norbiqua.
    ExecBatched(p.CreateBackup("C:\\Caixa2\\Bkpped").string(), TypicalOrder("02", 2, "2024-02-05"));
    p.WriteStations({{"02", "C:\\Caixa2\\12345678"}});
    std::string alias = "C:\\norbiqua\\dados";
    std::unique_ptr<Immutable> guard;
    if (c.read_only) {
      if (IsRoot()) {
        // chmod does not stop root; the immutable flag does.
        guard = std::make_unique<Immutable>(p.Root() / "c" / "norbiqua");
        if (!guard->set) {
          std::cout << "[  SKIPPED ] case '" << c.name << "': chattr +i is not allowed here\n";
          continue;
        }
      } else {
        ::chmod((p.Root() / "c" / "norbiqua").c_str(), 0555);
      }
    } else {
      std::filesystem::rename(p.Root() / "c" / "norbiqua", p.Root() / "c" / "outra");
      alias = "C:\\outra\\dados";
    }
    const std::string live = p.live_host + ":" + alias + "\\norbiqua.bd";
    // Without the record, which would make the missing folder again.
    const CliResult r = p.Cli({"--config", p.WriteConfig(alias, live).string(), "--sem-historico", "01/02/24", "15/02/24"},
                              std::chrono::seconds(60));
    guard.reset();
    if (c.read_only && !IsRoot()) ::chmod((p.Root() / "c" / "norbiqua").c_str(), 0755);
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.out.find("  Restaurando o pedido 02.2.\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("   \n  Procedimento concluído\n")) << r.out;
    EXPECT_NE(r.err.find("ErrosDoVorlacim.txt"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(p.Root() / "c" / "norbiqua" / "ErrosDoVorlacim.txt"));
    EXPECT_FALSE(std::filesystem::exists(p.Root() / "c" / "norbiqua" / "ErrosDoVorlacim.txt.tmp"));
  }
}

// A history folder that cannot be written: the run restores and writes its
// log file all the same, the summary tells it once, and the status is 3.
TEST(HistoryFaults, UnwritableHistoryFolderIsToldOnceAndTheRunStillCompletes) {
  Pharmacy p("history-faults");
  ExecBatched(p.CreateBackup("C:\\Norbiqua\\Bkpped").string(), TypicalOrder("01", 7, "2024-02-05"));
  std::ofstream(p.Root() / "c" / "bloqueio") << "a file where the folder's parent should be";
  const auto config = p.WriteConfig();
  std::ofstream(config, std::ios::app) << "[Historico]\nPasta=C:\\bloqueio\\Historico\n";

  const CliResult r = p.Cli({"--config", config.string(), "01/02/24", "15/02/24"}, std::chrono::seconds(60));
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.out.find("  Restaurando o pedido 01.7.\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("   \n  Procedimento concluído\n")) << r.out;
  const std::string told = "O histórico não foi gravado em " + (p.Root() / "c" / "bloqueio" / "Historico").string() + ": ";
  const std::size_t at = r.err.find(told);
  EXPECT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(told, at + 1), std::string::npos) << "told once: " << r.err;
  EXPECT_LT(r.err.find("Resumo: "), at) << "after the summary's counts: " << r.err;
  EXPECT_TRUE(std::filesystem::exists(p.Root() / "c" / "norbiqua" / "ErrosDoVorlacim.txt"));
}

// Period texts as typed in the date fields: an invalid one is refused before
// any backup is read (the run's own handling of one is the engine's test).
TEST(PeriodFaults, InvalidPeriodIsRefusedBeforeAnyBackupIsReadAndAValidOneRestores) {
  Pharmacy p("period-faults");
  ExecBatched(p.LocalBackup().string(), TypicalOrder("01", 1, "2024-03-05"));
  ExecBatched(p.CreateBackup("C:\\Caixa2\\Bkpped").string(), TypicalOrder("02", 2, "2024-03-05"));
  p.WriteStations({{"02", "C:\\Caixa2\\12345678"}});

  for (const char* period : {"  /  /  ", "", "31/02/24", "00/01/24", "32/12/24", "05/13/24", "1/1/2", "01/01/2 ",
                             "ab/cd/ef", "05-03-24"}) {
    SCOPED_TRACE(std::string("period '") + period + "'");
    const CliResult r = p.Cli(p.CliArgs(period, period), std::chrono::seconds(60));
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.rfind("vorlacim-cli: Data inicial ", 0), 0u) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_EQ(LiveCount(p, "PEDIDOS"), 0);

  const CliResult r = p.Cli(p.CliArgs(" 5/ 3/24", " 5/ 3/24"), std::chrono::seconds(60));
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("ERRO"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Restaurando o pedido 01.1.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Restaurando o pedido 02.2.\n"), std::string::npos) << r.out;
  for (const Table* t : AllTables()) EXPECT_EQ(LiveCount(p, std::string(t->name)), 2) << t->name;
}

}  // namespace
}  // namespace vorlacim::test
