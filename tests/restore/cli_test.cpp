#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "backup_folders.h"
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

// Runs a program through the shell, its output going to files in `folder`.
CliResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& folder) {
  const auto out_file = folder / "cli.out";
  const auto err_file = folder / "cli.err";
  std::string command = Quote(program);
  for (const auto& a : args) command.append(" ").append(Quote(a));
  command.append(" </dev/null >").append(Quote(out_file.string()));
  command.append(" 2>").append(Quote(err_file.string()));
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out_file), ReadFile(err_file)};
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

  CliResult Cli(const std::vector<std::string>& args) { return RunProgram(VORLACIM_CLI, args, scratch_->path()); }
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

// The demo's sample pharmacy, restored as scripts/demo restores it: the
// formula's components reach the live database with the backup's quantities,
// the eight-decimal ones included.
TEST(DemoTest, TheSampleFormulaKeepsItsExactQuantities) {
  ScratchDir dir("demo");
  const auto sample = dir.path() / "sample";
  const CliResult setup = RunProgram(VORLACIM_DEMO_SETUP, {sample.string()}, dir.path());
  ASSERT_EQ(setup.status, 0) << setup.err;
  const auto config = sample / "vorlacim.ini";
  const CliResult run = RunProgram(VORLACIM_CLI, {"--config", config.string(), "01/12/26", "15/12/26"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;

  // Found as the program finds them, whatever the sample's folders.
  const Settings settings = LoadSettings(config);
  auto components = [&](const std::string& database) {
    Connection connection("check", settings.live_params, settings.drives);
    connection.Params().Set("DataBase", database);
    return connection.Select("SELECT COMPONENTE, QDE, VALOR, QDEDIG FROM COMPEDID ORDER BY COMPONENTE");
  };
  const ResultSet backup = components(std::string(kLocalBackupFolder) + "\\norbiqua.bd");
  const ResultSet live = components(settings.live_database);
  ASSERT_FALSE(backup.rows.empty());
  ASSERT_EQ(live.rows.size(), backup.rows.size());
  bool beyond_four_places = false;
  for (std::size_t r = 0; r < backup.rows.size(); ++r) {
    SCOPED_TRACE(backup.rows[r][0].text);
    EXPECT_EQ(live.rows[r][0].text, backup.rows[r][0].text);
    for (std::size_t c = 1; c < backup.rows[r].size(); ++c) {
      const CellValue& want = backup.rows[r][c];
      const CellValue& got = live.rows[r][c];
      if (want.kind == CellValue::Kind::Null) continue;  // written as 0
      EXPECT_EQ(got.integer, want.integer) << backup.columns[c].name;
      EXPECT_EQ(got.scale, want.scale);
      if (want.integer % 10000 != 0) beyond_four_places = true;
    }
  }
  EXPECT_TRUE(beyond_four_places) << "the sample holds a quantity of more than four decimals";
}

}  // namespace
}  // namespace vorlacim::test
