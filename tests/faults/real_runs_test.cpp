// Whole runs of vorlacim-cli as a pharmacy makes them, checked byte for byte:
// the typical run and the run after it, and stations on another drive. The
// Windows build runs them too (tests/win64/cli-under-wine).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fault_env.h"
#include "text_encoding.h"

namespace vorlacim::test {
namespace {

std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The error-log file: each line in Windows-1252 (these lines are Latin-1),
// ended by CR LF.
std::string ErrorLogOf(const std::vector<std::string>& utf8_lines) {
  std::string text;
  for (const std::string& line : utf8_lines) text += Latin1(line) + "\r\n";
  return text;
}

// The tables of the INSERTs in a --trace-sql file, in order.
std::vector<std::string> InsertedTables(const std::string& trace) {
  std::vector<std::string> tables;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("INSERT INTO ", 0) == 0) tables.push_back(line.substr(12, line.find(' ', 12) - 12));
  }
  return tables;
}

TEST(TypicalRun, LogFileAndStatementsAreTheDocumentedOnesAndTheNextRunIsSilent) {
  Pharmacy p("typical-run");
  ExecBatched(p.LocalBackup().string(), TypicalOrder("01", 4711, "2024-02-05"));
  const auto trace = p.Root() / "first.trace";
  const CliResult r = p.Cli({"--config", p.WriteConfig().string(), "--trace-sql", trace.string(), "01/02/24", "15/02/24"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> log = {
      "Encontrei apenas uma pasta para rastrear.",
      "  Estação local: C:\\Norbiqua\\Bkpped",
      "  ",
      "Rastreando o BD C:\\Norbiqua\\Bkpped\\norbiqua.bd",
      "  Restaurando Item CREME 30G do pedido 01.4711.",
      "  Restaurando o Componente ACIDO da fórmula 1",
      "  Restaurando Formula 1 do pedido 01.4711.",
      "  Restaurando o pedido 01.4711.",
      "   ",
      "  Procedimento concluído",
  };
  EXPECT_EQ(r.out, Joined(log, "\n"));
  EXPECT_EQ(ReadFileBytes(p.ErrorLogFile()), ErrorLogOf(log));
  EXPECT_EQ(InsertedTables(ReadFileBytes(trace)),
            (std::vector<std::string>{"ENTREGAR", "Itens", "COMPEDID", "PEDIFORM", "PEDIDOS"}));  // the statements' own spelling

  // Nothing is missing any more: the folder lines alone, and no INSERT.
  const auto second_trace = p.Root() / "second.trace";
  const CliResult again =
      p.Cli({"--config", p.WriteConfig().string(), "--trace-sql", second_trace.string(), "01/02/24", "15/02/24"});
  ASSERT_TRUE(again.exited) << again.err;
  EXPECT_EQ(again.status, 0) << again.err;
  const std::vector<std::string> silent = {log[0], log[1], log[2], log[3], log[8], log[9]};
  EXPECT_EQ(again.out, Joined(silent, "\n"));
  EXPECT_EQ(ReadFileBytes(p.ErrorLogFile()), ErrorLogOf(silent));
  EXPECT_TRUE(InsertedTables(ReadFileBytes(second_trace)).empty());
}

// A station's folder on another drive letter (a network drive), and a
// station switched off (an AtCaixa too short to name a folder), whose backup
// is never opened.
TEST(StationsRun, AStationOnAnotherDriveIsScannedAndASwitchedOffOneIsNot) {
  Pharmacy p("stations-run");
  p.AddDrive("F", "f");
  ExecBatched(p.CreateBackup("F:\\Caixa2\\Bkpped").string(), TypicalOrder("02", 2, "2024-02-05"));
  ExecBatched(p.CreateBackup("C:\\Caixa3\\Bkpped").string(), TypicalOrder("03", 3, "2024-02-05"));
  p.WriteStations({{"02", "F:\\Caixa2\\12345678"}, {"03", "C:\\Cai"}});
  const CliResult r = p.Cli(p.CliArgs("01/02/24", "15/02/24"));
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> log = {
      "Encontrei 3 pastas para rastrear.",
      "  Estação local: C:\\Norbiqua\\Bkpped",
      "  Estação 02...: F:\\Caixa2\\Bkpped",
      "  ",
      "Rastreando o BD C:\\Norbiqua\\Bkpped\\norbiqua.bd",
      "  Não encontrei pedidos em C:\\Norbiqua\\Bkpped\\norbiqua.bd no período informado.",
      "Rastreando o BD F:\\Caixa2\\Bkpped\\norbiqua.bd",
      "  Restaurando Item CREME 30G do pedido 02.2.",
      "  Restaurando o Componente ACIDO da fórmula 1",
      "  Restaurando Formula 1 do pedido 02.2.",
      "  Restaurando o pedido 02.2.",
      "   ",
      "  Procedimento concluído",
  };
  EXPECT_EQ(r.out, Joined(log, "\n"));
  EXPECT_EQ(ReadFileBytes(p.ErrorLogFile()), ErrorLogOf(log));
}

// Another station holds the order's header uncommitted: the header's INSERT
// waits LockTimeout seconds, is told once as a wait, then fails with its
// lines; the rows before it are in.
TEST(LockLimit, AHeaderHeldByAnotherAttachmentFailsAfterTheLockTimeout) {
  Pharmacy p("lock-limit");
  ExecBatched(p.LocalBackup().string(), TypicalOrder("01", 4711, "2024-02-05"));
  const auto config = p.WriteConfig();
  // The server counts the limit in ticks of about a second, so 3 s may end
  // before the wait is told at 2 s on a loaded machine.
  std::ofstream(config, std::ios::app) << "[SQLConnection1]\nLockTimeout=5\n";
  Connection station = Open(p.LiveDatabase());
  Connection::WriteBatch held(station);
  station.ExecuteDirect("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME) VALUES ('01', 4711, 'JOSE')");

  const CliResult r = p.Cli({"--config", config.string(), "01/02/24", "15/02/24"}, std::chrono::seconds(60));
  ASSERT_TRUE(r.exited) << (r.timed_out ? "still waiting after 60 s" : r.err);
  EXPECT_EQ(r.status, 5) << "the header was refused: " << r.err;
  EXPECT_EQ(r.err.rfind("Aguardando o banco de dados há 2 s (registro em uso por outra estação?)\n", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find("Aguardando", 1), std::string::npos) << "told once: " << r.err;
  EXPECT_NE(r.out.find("  Restaurando o pedido 01.4711.\nErro tentando inserir o seguinte registro: \nINSERT INTO PEDIDOS"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with("   \n  Procedimento concluído\n")) << r.out;
}

}  // namespace
}  // namespace vorlacim::test
