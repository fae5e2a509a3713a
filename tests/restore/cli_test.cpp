#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "restore_fixture.h"

namespace vorlacim::test {
namespace {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& arg) {
  std::string q(1, '\'');
  for (char c : arg) {
    if (c == '\'') {
      q.append("'\\''");
    } else {
      q.push_back(c);
    }
  }
  q.push_back('\'');
  return q;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CliTest : public RestoreFixture {
 protected:
  std::filesystem::path WriteConfig(const std::string& extra = "") {
    const auto file = scratch_->path() / "vorlacim.ini";
    std::ofstream out(file);
    out << "[SQLConnection1]\nUser_Name=" << settings_.live_params.Get("User_Name")
        << "\nPassword=" << settings_.live_params.Get("Password") << "\n[SQLConnection2]\nUser_Name="
        << settings_.backup_params.Get("User_Name") << "\n[Databases]\nLive=" << settings_.live_database
        << "\n[Aliases]\nNORBIQUA=" << settings_.alias_folder << "\n[Drives]\n";
    for (const auto& [drive, folder] : settings_.drives.entries) out << drive << "=" << folder.string() << "\n";
    out << extra;
    return file;
  }

  CliResult Cli(const std::vector<std::string>& args) {
    const auto out_file = scratch_->path() / "cli.out";
    const auto err_file = scratch_->path() / "cli.err";
    std::string command = Quote(VORLACIM_CLI);
    for (const auto& a : args) command.append(" ").append(Quote(a));
    command.append(" </dev/null >").append(Quote(out_file.string()));
    command.append(" 2>").append(Quote(err_file.string()));
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out_file), ReadFile(err_file)};
  }
};

TEST_F(CliTest, CompletedRunPrintsTheLogAsUtf8AndSavesTheFile) {
  InsertTypicalOrder(LocalBackup());
  const auto config = WriteConfig();
  const auto trace = scratch_->path() / "trace.sql";
  const CliResult r = Cli({"--config", config.string(), "--trace-sql", trace.string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  Restaurando o Componente ACIDO da fórmula 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Procedimento concluído\n"), std::string::npos);
  EXPECT_NE(ErrorLogText().find(L1("  Procedimento concluído") + "\r\n"), std::string::npos);
  const std::string traced = ReadFile(trace);
  EXPECT_NE(traced.find("-- BkpPed "), std::string::npos);
  EXPECT_NE(traced.find("-- NorbiquaDados "), std::string::npos);
  EXPECT_NE(traced.find("\nINSERT INTO PEDIDOS ("), std::string::npos);
}

TEST_F(CliTest, ExitStatusTellsHowTheRunEnded) {
  InsertTypicalOrder(LocalBackup());
  EXPECT_EQ(Cli({"--help"}).status, 0);
  EXPECT_EQ(Cli({"01/02/24"}).status, 2) << "one date only";
  EXPECT_EQ(Cli({"--bogus", "01/02/24", "15/02/24"}).status, 2);
  EXPECT_EQ(Cli({"--config", WriteConfig("[Nada]\n").string(), "01/02/24", "15/02/24"}).status, 2);

  const CliResult untouched = Cli({"--config", WriteConfig().string(), "", ""});
  EXPECT_EQ(untouched.status, 0) << untouched.err;
  EXPECT_NE(untouched.out.find("ERRO AO TENTAR ABRIR A TABELA PEDIDOS"), std::string::npos);

  settings_.live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd";
  const CliResult down = Cli({"--config", WriteConfig().string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(down.status, 1);
  EXPECT_FALSE(down.err.empty());
  EXPECT_EQ(down.out.find("Procedimento"), std::string::npos);

  // No folder for the error-log file: the run completes, the failure is told.
  std::filesystem::rename(scratch_->path() / "c" / "norbiqua", scratch_->path() / "c" / "outra");
  settings_.alias_folder = "C:\\outra\\dados";
  const CliResult no_file = Cli({"--config", WriteConfig().string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(no_file.status, 3) << no_file.err;
  EXPECT_NE(no_file.err.find("ErrosDoVorlacim.txt"), std::string::npos) << no_file.err;
}

TEST_F(CliTest, SummaryGoesToStandardErrorAndFiguresToTheJsonFile) {
  InsertTypicalOrder(LocalBackup());
  const std::string config = WriteConfig().string();
  const auto json = scratch_->path() / "resumo.json";

  const CliResult preview =
      Cli({"--config", config, "--simular", "--summary-json", json.string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_EQ(preview.out.rfind("*** SIMULAÇÃO: nada foi gravado.", 0), 0u) << preview.out;
  EXPECT_NE(preview.out.find("\n  Restaurando o pedido 01.4711.\n"), std::string::npos);
  EXPECT_EQ(
      preview.err,
      "Resumo da simulação (nada foi gravado): 1 pedido, 1 entrega, 1 item, 1 fórmula e 1 componente seriam "
      "restaurados. Bancos de backup: 1 rastreado.\n");
  EXPECT_EQ(ReadFile(json),
            "{\n  \"simulacao\": true,\n  \"concluida\": true,\n  \"restaurados\": 5,\n  \"falhas\": 0,\n"
            "  \"tabelas\": {\n"
            "    \"PEDIDOS\": {\"restaurados\": 1, \"falhas\": 0},\n"
            "    \"ENTREGAR\": {\"restaurados\": 1, \"falhas\": 0},\n"
            "    \"ITENS\": {\"restaurados\": 1, \"falhas\": 0},\n"
            "    \"PEDIFORM\": {\"restaurados\": 1, \"falhas\": 0},\n"
            "    \"COMPEDID\": {\"restaurados\": 1, \"falhas\": 0}\n"
            "  },\n  \"bancos\": {\"rastreados\": 1, \"nao_abertos\": 0, \"sem_pedidos\": 0}\n}\n");
  EXPECT_EQ(ErrorLogText(), "<missing>");
  EXPECT_TRUE(LiveInsertOrder().empty());

  const CliResult run = Cli({"--config", config, "--summary-json", json.string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Encontrei apenas uma pasta para rastrear.\n", 0), 0u) << run.out;
  EXPECT_EQ(
      run.err,
      "Resumo: 1 pedido, 1 entrega, 1 item, 1 fórmula e 1 componente restaurados; nenhuma falha. Bancos de "
      "backup: 1 rastreado.\n");
  EXPECT_NE(ReadFile(json).find("\"simulacao\": false,\n  \"concluida\": true,\n  \"restaurados\": 5,"),
            std::string::npos);
  EXPECT_EQ(LiveInsertOrder().size(), 5u);

  // The figures file that cannot be written fails a run that completed.
  EXPECT_EQ(
      Cli({"--config", config, "--summary-json", scratch_->path().string(), "01/02/24", "15/02/24"}).status,
      4);
  EXPECT_EQ(Cli({"--config", config, "01/02/24", "15/02/24", "--summary-json"}).status, 2);

  settings_.live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd";  // nothing listens there
  const CliResult down =
      Cli({"--config", WriteConfig().string(), "--summary-json", json.string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(down.status, 1);
  EXPECT_NE(
      down.err.find("\nResumo até a falha: Nenhum registro restaurado; nenhuma falha. Bancos de backup: 1 "
                    "rastreado.\n"),
      std::string::npos)
      << down.err;
  EXPECT_NE(ReadFile(json).find("\"concluida\": false,"), std::string::npos);
}

}  // namespace
}  // namespace vorlacim::test
