#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>

#include "backup_folders.h"
#include "platform.h"
#include "restore_fixture.h"

namespace vorlacim::test {
namespace {

// What one program run left; the status stays at -1 if no exit code could be had, a value that no
// test here expects.
struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program through the shell, its output going to files in `folder`;
// `env` ("NAME=value ...", quoted as needed) goes before it.
CliResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& folder, const std::string& env = {}) {
  const auto out_file = folder / "cli.out";
  const auto err_file = folder / "cli.err";
  std::string command = env + " " + ShellQuote(program);
  for (const auto& a : args) command.append(" ").append(ShellQuote(a));
  command.append(" </dev/null >").append(ShellQuote(out_file.string()));
  command.append(" 2>").append(ShellQuote(err_file.string()));
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes(out_file), ReadFileBytes(err_file)};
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
    // It holds a password: readable by others, it would be warned about.
    std::filesystem::permissions(file, std::filesystem::perms::others_read, std::filesystem::perm_options::remove);
    return file;
  }

  CliResult Cli(const std::vector<std::string>& args, const std::string& env = {}) {
    return RunProgram(VORLACIM_CLI, args, scratch_->path(), env);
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
  const std::string traced = ReadFileBytes(trace);
  EXPECT_NE(traced.find("-- BkpPed "), std::string::npos);
  EXPECT_NE(traced.find("-- NorbiquaDados "), std::string::npos);
  EXPECT_NE(traced.find("\nINSERT INTO PEDIDOS ("), std::string::npos);
}

// The trace holds patients' names: a new file is its owner's alone; one that
// others can already read keeps its mode and what it held, and is told once.
TEST_F(CliTest, TraceFileIsTheOwnersAloneWhenNew) {
  InsertTypicalOrder(LocalBackup());
  const auto config = WriteConfig();
  struct Case {
    const char* name;
    std::optional<std::filesystem::perms> existing;  // nullopt: no file yet
    std::filesystem::perms after;
    bool warned;
  };
  using std::filesystem::perms;
  const perms owner = perms::owner_read | perms::owner_write;
  const perms all_read = owner | perms::group_read | perms::others_read;
  for (const Case& c : {Case{"new", std::nullopt, owner, false}, Case{"owner's", owner, owner, false},
                        Case{"readable by others", all_read, all_read, true},
                        Case{"readable by the group", owner | perms::group_read, owner | perms::group_read, true}}) {
    SCOPED_TRACE(c.name);
    const auto trace = scratch_->path() / (std::string("trace-") + c.name);
    if (c.existing) {
      std::ofstream(trace, std::ios::binary) << "antes\n";
      std::filesystem::permissions(trace, *c.existing);
    }
    const CliResult r = Cli({"--config", config.string(), "--trace-sql", trace.string(), "--simular", "01/02/24",
                             "15/02/24"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::filesystem::status(trace).permissions(), c.after);
    const std::string warning = "aviso: outros usuários podem ler o arquivo de rastreio " + trace.string();
    int warnings = 0;
    for (auto at = r.err.find(warning); at != std::string::npos; at = r.err.find(warning, at + 1)) ++warnings;
    EXPECT_EQ(warnings, c.warned ? 1 : 0) << r.err;
    const std::string traced = ReadFileBytes(trace);
    EXPECT_EQ(traced.rfind("antes\n", 0) == 0, c.existing.has_value()) << "appended to";
    EXPECT_NE(traced.find("-- NorbiquaDados "), std::string::npos);
  }
}

// What a run here leaves behind, the next program on the same backup meets: a
// preview from the command line after the window's (or any engine's) run.
// A settings file holds the database password: one that every user may
// read is warned about once, and the run goes on; the group's members may
// read it, as the package installs it.
TEST_F(CliTest, SettingsFileWithAPasswordReadableByEveryoneIsWarnedOnce) {
  InsertTypicalOrder(LocalBackup());
  using std::filesystem::perms;
  const perms owner = perms::owner_read | perms::owner_write;
  struct Case {
    const char* name;
    perms mode;
    bool warned;
  } cases[] = {
      {"readable by everyone", owner | perms::group_read | perms::others_read, true},
      {"readable by the group", owner | perms::group_read, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto config = WriteConfig();  // it sets the password
    std::filesystem::permissions(config, c.mode);
    const CliResult r = Cli({"--config", config.string(), "--simular", "01/02/24", "15/02/24"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string warning = "vorlacim-cli: aviso: qualquer usuário deste computador pode ler o arquivo de "
                                "configuração " + config.string() + ", que guarda a senha do banco de dados";
    int warnings = 0;
    for (auto at = r.err.find(warning); at != std::string::npos; at = r.err.find(warning, at + 1)) ++warnings;
    EXPECT_EQ(warnings, c.warned ? 1 : 0) << r.err;
    EXPECT_EQ(r.err.find("plovudrin"), std::string::npos);
  }
}

TEST_F(CliTest, SecondProgramOpensTheBackupARunHereScanned) {
  InsertTypicalOrder(LocalBackup());
  TDM dm(settings_);
  RestoreEngine engine(dm, settings_);
  ASSERT_TRUE(engine.RestoreRun(PeriodOf("01/02/24", "15/02/24")).error_log_written);
  ExecBackup(LocalBackup(), "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, DATAPEDIDO, QDEFORMULAS) "
                            "VALUES ('01', 4712, '2024-02-06', 0)");

  const CliResult r = Cli({"--config", WriteConfig().string(), "--simular", "01/02/24", "15/02/24"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("ERRO AO TENTAR ABRIR"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Restaurando o pedido 01.4712.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("01.4711"), std::string::npos) << r.out;
}

// A failed formula INSERT shows its statement; the label's CR LF is one line
// break on the terminal, while the file keeps the bytes.
TEST_F(CliTest, CarriageReturnsInsideAnEntryAreOneLineBreak) {
  const auto backup = LocalBackup();
  InsertBackup(backup, "PEDIDOS",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "7"}, {"DATAPEDIDO", "'2024-02-05'"}, {"QDEFORMULAS", "1"}});
  InsertBackup(backup, "PEDIFORM",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "7"}, {"NFORMULA", "1"},
                {"ROTULO", "'TOMAR 1''X' || ascii_char(13) || ascii_char(10) || 'AO DIA'"}});
  ExecLive("CREATE EXCEPTION SEM_FORMULA 'recusada'");
  ExecLive("CREATE TRIGGER RECUSA_FORMULA FOR PEDIFORM BEFORE INSERT AS BEGIN EXCEPTION SEM_FORMULA; END");
  // A backup read that fails writes its query after a bare CR.
  ExecBackup(backup, "DROP TABLE ITENS");

  const CliResult r = Cli({"--config", WriteConfig().string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(r.status, 5) << "a refused formula and failed item reads: " << r.err;
  EXPECT_NE(r.out.find("'TOMAR 1''X\nAO DIA'"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\n\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Erro tentando abrir ItensBK\nselect "), std::string::npos) << r.out;
  EXPECT_NE(ErrorLogText().find("'TOMAR 1''X\r\nAO DIA'"), std::string::npos);
  EXPECT_NE(ErrorLogText().find("Erro tentando abrir ItensBK\rselect "), std::string::npos);
}

TEST_F(CliTest, ExitStatusTellsHowTheRunEnded) {
  InsertTypicalOrder(LocalBackup());
  EXPECT_EQ(Cli({"--help"}).status, 0);
  // A usage fault is one line and the way to the help, not the whole help.
  const std::pair<std::vector<std::string>, std::string> usage_faults[] = {
      {{}, "informe as duas datas do período, a primeira e a última"},
      {{"01/02/24"}, "falta a última data do período"},
      {{"01/02/24", "15/02/24", "20/02/24"}, "argumentos demais: informe só as duas datas do período (recebi 3)"},
      {{"--bogus", "01/02/24", "15/02/24"}, "opção desconhecida: --bogus"},
      {{"01/02/24", "15/02/24", "--config"}, "falta o valor de --config"},
  };
  for (const auto& [args, message] : usage_faults) {
    const CliResult r = Cli(args);
    EXPECT_EQ(r.status, 2) << message;
    EXPECT_EQ(r.err, "vorlacim-cli: " + message + "; use --help para ver o uso\n");
    EXPECT_TRUE(r.out.empty());
  }
  // A trace that cannot be opened is refused before the run.
  const CliResult no_trace = Cli({"--config", WriteConfig().string(), "--trace-sql",
                                  (scratch_->path() / "nao" / "trace.sql").string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(no_trace.status, 2);
  EXPECT_EQ(no_trace.err, "vorlacim-cli: não foi possível abrir o arquivo de rastreio " +
                              (scratch_->path() / "nao" / "trace.sql").string() +
                              ": a pasta ou o arquivo não existe\n");
  EXPECT_TRUE(no_trace.out.empty()) << no_trace.out;
  EXPECT_EQ(Cli({"--config", WriteConfig("[Nada]\n").string(), "01/02/24", "15/02/24"}).status, 2);
  const CliResult no_config = Cli({"--config", (scratch_->path() / "nao-existe.ini").string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(no_config.status, 2) << "a named settings file must exist";
  EXPECT_NE(no_config.err.find("nao-existe.ini"), std::string::npos) << no_config.err;
  EXPECT_TRUE(no_config.out.empty()) << no_config.out;

  const Settings saved = settings_;
  settings_.live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd";
  const CliResult down = Cli({"--config", WriteConfig().string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(down.status, 1);
  EXPECT_FALSE(down.err.empty());
  EXPECT_EQ(down.out.find("Procedimento"), std::string::npos);

  // A folder in the error-log file's place: the run completes, the failure is told.
  settings_ = saved;
  std::filesystem::create_directory(Local("c:\\norbiqua\\ErrosDoVorlacim.txt"));
  const CliResult no_file = Cli({"--config", WriteConfig().string(), "--sem-historico", "01/02/24", "15/02/24"});
  EXPECT_EQ(no_file.status, 3) << no_file.err;
  EXPECT_NE(no_file.err.find("ErrosDoVorlacim.txt"), std::string::npos) << no_file.err;
  EXPECT_EQ(LiveInsertOrder().size(), 5u) << no_file.out;

  // No folder for the file and no backup either: that nothing could arrive
  // comes first.
  std::filesystem::rename(scratch_->path() / "c" / "norbiqua", scratch_->path() / "c" / "outra");
  settings_.alias_folder = "C:\\outra\\dados";
  const CliResult nothing = Cli({"--config", WriteConfig().string(), "--sem-historico", "01/02/24", "15/02/24"});
  EXPECT_EQ(nothing.status, 5) << nothing.err;
  EXPECT_NE(nothing.err.find("ErrosDoVorlacim.txt"), std::string::npos) << nothing.err;
}

// A failure that ends the run is explained in Portuguese; the client's own
// message follows as the detail, and the run log itself is left alone.
TEST_F(CliTest, RunEndingFailureIsExplainedWithTheClientsMessageAsDetail) {
  InsertTypicalOrder(LocalBackup());
  // Each case spoils one setting and starts from this copy, so the faults do not add up.
  const Settings saved = settings_;
  // One way to break the settings, the Portuguese explanation it should give and a piece of the
  // client's own message.
  struct Case {
    const char* what;
    std::function<void(Settings&)> spoil;
    std::string explanation;
    std::string detail;
  };
  const Case cases[] = {
      {"nobody listens", [](Settings& s) { s.live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd"; },
       "O servidor do banco de dados não respondeu.", "Unable to complete network request"},
      {"wrong password", [](Settings& s) { s.live_params.Set("Password", "nao-e-esta"); },
       "O servidor do banco de dados recusou o usuário ou a senha.", "password"},
      {"no such file", [](Settings& s) { s.live_database += ".nao"; },
       "O arquivo do banco de dados não existe, não pôde ser lido ou não é um banco de dados.", "I/O error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_ = saved;
    c.spoil(settings_);
    const CliResult r = Cli({"--config", WriteConfig().string(), "01/02/24", "15/02/24"});
    EXPECT_EQ(r.status, 1);
    const std::string heading = "vorlacim-cli: a restauração foi interrompida por uma falha: " + c.explanation;
    // Has to be the very start of standard error, so the explanation comes before any technical
    // text.
    EXPECT_EQ(r.err.rfind(heading, 0), 0u) << r.err;
    const std::size_t detail = r.err.find("\n  Detalhe: ");
    ASSERT_NE(detail, std::string::npos) << r.err;
    // Searched from the detail heading on, so the client's wording counts only where it is given
    // as the detail.
    EXPECT_NE(r.err.find(c.detail, detail), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Detalhe"), std::string::npos) << r.out;
    // The rejected password from the settings must not be repeated in the message.
    EXPECT_EQ(r.err.find("nao-e-esta"), std::string::npos) << r.err;
  }
  settings_ = saved;
}

// A period the run could not use is refused before the settings are read
// and before anything is written: the old log file stays.
TEST_F(CliTest, RefusesAPeriodItCannotRunAndTouchesNothing) {
  InsertTypicalOrder(LocalBackup());
  const std::string config = WriteConfig().string();
  const auto log_file = scratch_->path() / "c" / "norbiqua" / "ErrosDoVorlacim.txt";
  std::ofstream(log_file) << "o log anterior";
  struct Case {
    std::string first, last, message;
  };
  const std::string hint = "; use dd/mm/aa, por exemplo 01/12/26";
  const Case cases[] = {
      {"xx", "15/02/24", "Data inicial inválida: xx" + hint},
      {"01/02/24", "1/1", "Data final inválida: 1/1" + hint},
      {"31/02/24", "15/03/24", "Data inicial inválida: 31/02/24" + hint},
      {"31/2/24", "15/03/24", "Data inicial inválida: 31/ 2/24" + hint},
      {"01/02/24", "01/13/24", "Data final inválida: 01/13/24" + hint},
      {"01/02/1924", "15/02/24", "Data inicial inválida: 01/02/1924" + hint},
      {"", "", "Data inicial não preenchida" + hint},
      {"15/02/24", "01/02/24", "A data inicial é posterior à final"},
      {"15/2/2024", "1/02/24", "A data inicial é posterior à final"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " " + c.last);
    for (const bool preview : {false, true}) {
      std::vector<std::string> args{"--config", config, c.first, c.last};
      if (preview) args.insert(args.begin(), "--simular");
      const CliResult r = Cli(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "vorlacim-cli: " + c.message + "\n");
      EXPECT_TRUE(r.out.empty()) << r.out;
    }
  }
  // Checked before the settings file is looked for.
  EXPECT_EQ(Cli({"--config", (scratch_->path() / "nao-existe.ini").string(), "xx", "xx"}).err,
            "vorlacim-cli: Data inicial inválida: xx" + hint + "\n");
  EXPECT_EQ(ReadFileBytes(log_file), "o log anterior");
  EXPECT_TRUE(LiveInsertOrder().empty());
}

// One digit for the day or the month, and a four-digit year of the window,
// run the period the window would run.
TEST_F(CliTest, ReadsDatesAsTheWindowDoes) {
  InsertTypicalOrder(LocalBackup());
  const CliResult r = Cli({"--config", WriteConfig().string(), "1/2/24", "15/02/2024"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LiveInsertOrder().size(), 5u) << r.out;
}

// The settings file the package installs, with only the folders and the
// live database filled in: no password there, or no server, ends on that
// fault's explanation, and the counts so far never say nothing failed.
TEST_F(CliTest, ShippedSettingsEndOnTheFaultsExplanation) {
  InsertTypicalOrder(LocalBackup());
  const std::string shipped = ReadFileBytes(VORLACIM_SHIPPED_SETTINGS);
  ASSERT_FALSE(shipped.empty());
  struct Case {
    const char* what;
    std::string live;
    std::string explanation;
  };
  for (const Case& c : {Case{"no password", settings_.live_database,
                             "O servidor do banco de dados recusou o usuário ou a senha."},
                        Case{"no server", "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd",
                             "O servidor do banco de dados não respondeu."}}) {
    SCOPED_TRACE(c.what);
    const auto config = scratch_->path() / "vorlacim-instalado.ini";
    std::ofstream out(config, std::ios::binary);
    out << shipped << "\n[Databases]\nLive=" << c.live << "\n[Aliases]\nNORBIQUA=" << settings_.alias_folder
        << "\n[Drives]\n";
    for (const auto& [drive, folder] : settings_.drives.entries) out << drive << "=" << folder.string() << "\n";
    out.close();
    const CliResult r = Cli({"--config", config.string(), "--sem-historico", "01/02/24", "15/02/24"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("vorlacim-cli: a restauração foi interrompida por uma falha: " + c.explanation, 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("\nResumo até a falha: Nenhum registro restaurado; nenhum registro recusado."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("nenhuma falha"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(LiveInsertOrder().empty());
}

// The demo's sample pharmacy, restored as scripts/demo restores it. It is laid
// out as the pharmacy's disk would be ("C:\norbiqua" and "C:\Norbiqua" are one
// folder holding the live database, the local backup and the error-log file),
// and the formula's components reach the live database with the backup's
// quantities, the eight-decimal ones included.
TEST(DemoTest, TheSampleIsOneDiskAndKeepsItsExactQuantities) {
  ScratchDir dir("demo");
  // The setup program creates this folder's content itself; the test hands over just the path.
  const auto sample = dir.path() / "sample";
  const CliResult setup = RunProgram(VORLACIM_DEMO_SETUP, {sample.string()}, dir.path());
  ASSERT_EQ(setup.status, 0) << setup.err;
  std::vector<std::string> under_c;
  // A second entry, such as the same name in another case, would mean that the live database and
  // the backup had landed in separate folders.
  for (const auto& entry : std::filesystem::directory_iterator(sample / "c")) {
    under_c.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(under_c, std::vector<std::string>{"norbiqua"});
  for (const char* held : {"dados/norbiqua.bd", "dados/estacoes.DB", "Bkpped/norbiqua.bd"}) {
    EXPECT_TRUE(std::filesystem::exists(sample / "c" / "norbiqua" / held)) << held;
  }
  const auto config = sample / "vorlacim.ini";
  const CliResult run = RunProgram(VORLACIM_CLI, {"--config", config.string(), "01/12/26", "15/12/26"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  Restaurando o pedido 01.4711.\n"), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::exists(sample / "c" / "norbiqua" / "ErrosDoVorlacim.txt"));

  // Found as the program finds them, whatever the sample's folders.
  const Settings settings = LoadSettings(config);
  // Opens either database with the live connection's parameters, changing the file alone. Ordering
  // by component lets the two results be compared row by row.
  auto components = [&](const std::string& database) {
    Connection connection("check", settings.live_params, settings.drives);
    connection.Params().Set("DataBase", database);
    return connection.Select("SELECT COMPONENTE, QDE, VALOR, QDEDIG FROM COMPEDID ORDER BY COMPONENTE");
  };
  const ResultSet backup = components(std::string(kLocalBackupFolder) + "\\norbiqua.bd");
  const ResultSet live = components(settings.live_database);
  ASSERT_FALSE(backup.rows.empty());
  // Must hold before the loop, which uses the backup's row numbers to index the live rows.
  ASSERT_EQ(live.rows.size(), backup.rows.size());
  bool beyond_four_places = false;
  for (std::size_t r = 0; r < backup.rows.size(); ++r) {
    SCOPED_TRACE(backup.rows[r][0].text);
    EXPECT_EQ(live.rows[r][0].text, backup.rows[r][0].text);
    // Column 0 is the name compared above; the numbers start at 1.
    for (std::size_t c = 1; c < backup.rows[r].size(); ++c) {
      const CellValue& want = backup.rows[r][c];
      const CellValue& got = live.rows[r][c];
      if (want.kind == CellValue::Kind::Null) continue;  // written as 0
      // Comparing the stored integer and its scale keeps floating point out, so a difference in
      // the last decimal is not rounded away.
      EXPECT_EQ(got.integer, want.integer) << backup.columns[c].name;
      EXPECT_EQ(got.scale, want.scale);
      // An eight-decimal quantity of 0.12345678 is held as 12345678, and 5678 remains after
      // dividing by 10000; 0.1234 leaves 0. This keeps the test from passing on a sample whose
      // values would survive a cut to four places.
      if (want.integer % 10000 != 0) beyond_four_places = true;
    }
  }
  EXPECT_TRUE(beyond_four_places) << "the sample holds a quantity of more than four decimals";

  // A second run over the same period must find each order already in place, so restoring twice
  // adds nothing.
  const CliResult again = RunProgram(VORLACIM_CLI, {"--config", config.string(), "01/12/26", "15/12/26"}, dir.path());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out.find("Restaurando"), std::string::npos) << "nothing is missing any more";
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
  EXPECT_EQ(ReadFileBytes(json),
            "{\n  \"simulacao\": true,\n  \"concluida\": true,\n  \"interrompida\": false,\n  \"incompleta\": false,\n"
            "  \"outra_restauracao_nao_verificada\": false,\n"
            "  \"restaurados\": 5,\n  \"falhas\": 0,\n  \"recusados\": 0,\n  \"leituras_falhas\": 0,\n"
            "  \"danificados\": 0,\n  \"divergentes\": 0,\n"
            "  \"tabelas\": {\n"
            "    \"PEDIDOS\": {\"restaurados\": 1, \"falhas\": 0, \"leituras_falhas\": 0},\n"
            "    \"ENTREGAR\": {\"restaurados\": 1, \"falhas\": 0, \"leituras_falhas\": 0},\n"
            "    \"ITENS\": {\"restaurados\": 1, \"falhas\": 0, \"leituras_falhas\": 0},\n"
            "    \"PEDIFORM\": {\"restaurados\": 1, \"falhas\": 0, \"leituras_falhas\": 0},\n"
            "    \"COMPEDID\": {\"restaurados\": 1, \"falhas\": 0, \"leituras_falhas\": 0}\n"
            "  },\n  \"bancos\": {\"rastreados\": 1, \"nao_abertos\": 0, \"sem_resposta\": 0, \"sem_pedidos\": 0},\n"
            "  \"motivos\": []\n}\n");
  EXPECT_EQ(ErrorLogText(), "<missing>");
  EXPECT_TRUE(LiveInsertOrder().empty());

  const CliResult run = Cli({"--config", config, "--summary-json", json.string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Encontrei apenas uma pasta para rastrear.\n", 0), 0u) << run.out;
  EXPECT_EQ(
      run.err,
      "Resumo: 1 pedido, 1 entrega, 1 item, 1 fórmula e 1 componente restaurados; nenhuma falha. Bancos de "
      "backup: 1 rastreado.\n");
  EXPECT_NE(ReadFileBytes(json).find("\"simulacao\": false,\n  \"concluida\": true,\n  \"interrompida\": false,\n"
                                 "  \"incompleta\": false,\n  \"outra_restauracao_nao_verificada\": false,\n"
                                 "  \"restaurados\": 5,"),
            std::string::npos);
  EXPECT_EQ(LiveInsertOrder().size(), 5u);

  // The figures file that cannot be written fails a run that completed, and says why.
  const CliResult no_json = Cli({"--config", config, "--summary-json", scratch_->path().string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(no_json.status, 4);
  EXPECT_NE(no_json.err.find("\nvorlacim-cli: a restauração foi concluída, mas não foi possível gravar o resumo em " +
                             scratch_->path().string() + ": o caminho é de uma pasta, não de um arquivo\n"),
            std::string::npos)
      << no_json.err;
  EXPECT_EQ(Cli({"--config", config, "01/02/24", "15/02/24", "--summary-json"}).status, 2);

  settings_.live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd";  // nothing listens there
  const CliResult down =
      Cli({"--config", WriteConfig().string(), "--summary-json", json.string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(down.status, 1);
  EXPECT_NE(
      down.err.find("\nResumo até a falha: Nenhum registro restaurado; nenhum registro recusado. Bancos de "
                    "backup: 1 rastreado.\n"),
      std::string::npos)
      << down.err;
  EXPECT_NE(ReadFileBytes(json).find("\"concluida\": false,"), std::string::npos);
}

// Another station holds order 01.4711's header in an open transaction: the
// header's INSERT waits out the lock limit, which standard error tells once.
TEST_F(CliTest, AWaitingStatementIsToldOnceOnStandardError) {
  InsertTypicalOrder(LocalBackup());
  Connection station("estacao", ServerParams(DefaultLiveParams()));
  station.Params().Set("DataBase", live_database_);
  Connection::WriteBatch open_transaction(station);
  station.ExecuteDirect("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME) VALUES ('01', 4711, 'JOSE')");

  const CliResult r = Cli({"--config", WriteConfig("[SQLConnection1]\nLockTimeout=5\n").string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(r.status, 5) << "the header was refused: " << r.err;
  const std::string notice = "Aguardando o banco de dados há 2 s (registro em uso por outra estação?)\n";
  EXPECT_EQ(r.err.rfind(notice, 0), 0u) << r.err;
  EXPECT_EQ(r.err.find("Aguardando", 1), std::string::npos) << "told once: " << r.err;
  EXPECT_NE(r.out.find("Erro tentando inserir o seguinte registro: \nINSERT INTO PEDIDOS"), std::string::npos) << r.out;
}

// The history is listed from its folder alone: no period, no database.
TEST_F(CliTest, HistoryListsTheLastRunsNewestFirstWithoutAPeriodOrADatabase) {
  InsertTypicalOrder(LocalBackup());
  const auto config = WriteConfig();
  ASSERT_EQ(Cli({"--config", config.string(), "01/02/24", "15/02/24"}).status, 0);
  ASSERT_EQ(Cli({"--config", config.string(), "01/02/24", "15/02/24"}).status, 0);
  ASSERT_EQ(Cli({"--config", config.string(), "--sem-historico", "01/02/24", "15/02/24"}).status, 0);

  settings_.live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd";
  const auto unreachable = WriteConfig();
  const CliResult all = Cli({"--config", unreachable.string(), "--historico"});
  EXPECT_EQ(all.status, 0) << all.err;
  const std::regex line(
      "[0-3][0-9]/[01][0-9]/20[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]  [^ ]+  01/02/24 a 15/02/24  concluída  "
      "([0-9]+) restaurados  0 falhas  (.*\\.csv)");
  std::vector<std::string> restored;
  std::istringstream lines(all.out);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, line)) << text;
    EXPECT_TRUE(std::filesystem::exists(match[2].str())) << text;
    restored.push_back(match[1]);
  }
  EXPECT_EQ(restored, (std::vector<std::string>{"0", "5"})) << "newest first, the unrecorded run left out";

  const CliResult last = Cli({"--config", unreachable.string(), "--historico", "1"});
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(last.out, all.out.substr(0, all.out.find('\n') + 1));

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--historico", "0"}, {"--historico", "01/02/24", "15/02/24"}}) {
    const CliResult refused = Cli(args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--historico"), std::string::npos) << refused.err;
  }
}

// Rows the live database refuses: the run completes, exits 5, and keeps the
// client's reason for each on standard error and in the JSON, while the run
// log's lines stay the system's own.
TEST_F(CliTest, RefusedRowsExitFiveWithTheClientsReasons) {
  InsertTypicalOrder(LocalBackup());
  ExecBackup(LocalBackup(), "ALTER TABLE PEDIFORM ALTER FORMAFARMA TYPE VARCHAR(400);\n"
                            "UPDATE PEDIFORM SET FORMAFARMA = '" + std::string(300, 'F') + "';\n");
  ExecLive("CREATE EXCEPTION ITEM_REFUSED 'item bloqueado pelo estoque';\n"
           "CREATE TRIGGER REFUSE_ITEM FOR ITENS BEFORE INSERT AS BEGIN EXCEPTION ITEM_REFUSED; END;\n");
  const auto json = scratch_->path() / "resumo.json";
  const CliResult r = Cli({"--config", WriteConfig().string(), "--summary-json", json.string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.out.find("Erro carregando Item:\nINSERT INTO Itens ("), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("bloqueado"), std::string::npos) << "the run log keeps its own lines";
  EXPECT_NE(r.err.find("; 2 falhas (1 item e 1 fórmula; ver o log)."), std::string::npos) << r.err;
  const std::size_t item = r.err.find("\n  INSERT recusado em ITENS, pedido 01.4711 CODPROD 7891 em ");
  ASSERT_NE(item, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n    Detalhe: ", item), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("item bloqueado pelo estoque", item), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n  INSERT recusado em PEDIFORM, pedido 01.4711 NFORMULA 1 em "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("truncation"), std::string::npos) << r.err;

  const std::string figures = ReadFileBytes(json);
  EXPECT_NE(figures.find("\"incompleta\": true,"), std::string::npos) << figures;
  EXPECT_NE(figures.find("\"falhas\": 2,\n  \"recusados\": 2,"), std::string::npos) << figures;
  EXPECT_NE(figures.find("{\"tipo\": \"recusado\", \"banco\": \""), std::string::npos) << figures;
  EXPECT_NE(figures.find("\"tabela\": \"ITENS\", \"chave\": \"01.4711 CODPROD 7891\", \"comando\": \"INSERT\", "
                         "\"gdscode\": 335544517, \"mensagem\": \""),
            std::string::npos)
      << figures;
  EXPECT_NE(figures.find("\"tabela\": \"PEDIFORM\", \"chave\": \"01.4711 NFORMULA 1\""), std::string::npos) << figures;
}

// An older station's backup whose ITENS lacks a column: every order's item
// read fails the same way, the other restorers still run, and the run counts
// the failed reads and exits 5.
TEST_F(CliTest, BackupWhoseItemsLackAColumnCountsFailedReads) {
  InsertTypicalOrder(LocalBackup());
  ExecBackup(LocalBackup(), "ALTER TABLE ITENS DROP VALUNIT;\n");
  const auto json = scratch_->path() / "resumo.json";
  const CliResult r = Cli({"--config", WriteConfig().string(), "--summary-json", json.string(), "01/02/24", "15/02/24"});
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.out.find("Erro tentando abrir ItensBK\nselect "), std::string::npos) << r.out;
  EXPECT_EQ(LiveInsertOrder(), (std::vector<std::string>{"ENTREGAR", "COMPEDID", "PEDIFORM", "PEDIDOS"}));
  EXPECT_NE(r.err.find("Resumo: 1 pedido, 1 entrega, 1 fórmula e 1 componente restaurados; 1 leitura do backup "
                       "falhou (1 de itens; ver o log)."),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("\n  Leitura de ITENS falhou, pedido 01.4711 em "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("VALUNIT"), std::string::npos) << "the client's message names the column: " << r.err;
  const std::string figures = ReadFileBytes(json);
  EXPECT_NE(figures.find("\"ITENS\": {\"restaurados\": 0, \"falhas\": 0, \"leituras_falhas\": 1}"), std::string::npos)
      << figures;
  EXPECT_NE(figures.find("\"tipo\": \"leitura_falhou\""), std::string::npos) << figures;
  EXPECT_NE(figures.find("\"comando\": \"SELECT\""), std::string::npos) << figures;
}

// A backup that cannot be opened is named with the engine's reason. When no
// backup opens at all nothing can arrive, and the run exits 5; a station
// switched off while the local backup opens still exits 0.
TEST_F(CliTest, UnopenedBackupsAreNamedWithTheirReason) {
  InsertTypicalOrder(LocalBackup());
  WriteStations({{"02", "C:\\Caixa2\\12345678"}});
  const std::string config = WriteConfig().string();

  // The embedded engine cannot make its lock files: every backup fails to open.
  const auto not_a_folder = scratch_->path() / "lock-is-a-file";
  std::ofstream(not_a_folder).put('x');
  const CliResult none = Cli({"--config", config, "01/02/24", "15/02/24"},
                             "FIREBIRD_LOCK=" + ShellQuote((not_a_folder / "lock").string()));
  EXPECT_EQ(none.status, 5) << none.err;
  EXPECT_NE(none.err.find("Resumo: Nenhum registro restaurado. Bancos de backup: 2 rastreados, 2 que não puderam "
                          "ser abertos.\n"),
            std::string::npos)
      << none.err;
  EXPECT_NE(none.err.find("\n  Banco de backup não aberto: "), std::string::npos) << none.err;
  EXPECT_NE(none.err.find("operating system directive access failed"), std::string::npos) << none.err;
  EXPECT_TRUE(LiveInsertOrder().empty());

  const CliResult one_off = Cli({"--config", config, "01/02/24", "15/02/24"});
  EXPECT_EQ(one_off.status, 0) << one_off.err;
  const std::size_t named = one_off.err.find("\n  Banco de backup não aberto: ");
  ASSERT_NE(named, std::string::npos) << one_off.err;
  EXPECT_NE(one_off.err.find("Caixa2", named), std::string::npos) << one_off.err;
  EXPECT_NE(one_off.err.find("\n    Detalhe: ", named), std::string::npos) << one_off.err;
}

// Two runs pressed at the same instant over one live database, as two
// stations would: exactly one goes on, the other goes back before it reads or
// writes anything and names the station that runs. Another program's open
// transaction beside them refuses neither; it holds the run that goes on at
// the order's header until the other has ended, so the two surely overlap.
TEST_F(CliTest, OfTwoRunsStartedTogetherOneGoesBack) {
  InsertTypicalOrder(LocalBackup());
  const std::string config = WriteConfig("[SQLConnection1]\nLockTimeout=60\n").string();
  Connection station("outro-programa", ServerParams(DefaultLiveParams()));
  station.Params().Set("DataBase", live_database_);
  std::optional<Connection::WriteBatch> held(std::in_place, station);
  station.ExecuteDirect("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME) VALUES ('01', 4711, 'MARIA DA SILVA')");

  auto start = [&](const std::string& name) {
    const auto folder = scratch_->path() / name;
    std::filesystem::create_directories(folder);
    return std::async(std::launch::async, [folder, config] {
      return RunProgram(VORLACIM_CLI, {"--config", config, "01/02/24", "15/02/24"}, folder);
    });
  };
  std::array<std::future<CliResult>, 2> runs{start("a"), start("b")};
  std::optional<std::size_t> back;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
       !back && std::chrono::steady_clock::now() < deadline;) {
    for (std::size_t i = 0; i < runs.size() && !back; ++i) {
      if (runs[i].wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) back = i;
    }
  }
  held.reset();  // the other program rolls back: the header goes in
  ASSERT_TRUE(back) << "neither run went back";
  const CliResult refused = runs[*back].get();
  const CliResult went_on = runs[1 - *back].get();

  EXPECT_EQ(refused.status, 6) << refused.err << refused.out;
  const std::regex message("vorlacim-cli: Outra restauração está em andamento \\(estação " + MachineName() +
                           ", desde [0-2][0-9]:[0-5][0-9]\\)\\. Tente de novo quando ela terminar\\.\n");
  EXPECT_TRUE(std::regex_match(refused.err, message)) << refused.err;
  EXPECT_TRUE(refused.out.empty()) << "nothing read: " << refused.out;

  EXPECT_EQ(went_on.status, 0) << went_on.err;
  EXPECT_NE(went_on.out.find("  Restaurando o pedido 01.4711.\n"), std::string::npos) << went_on.out;
  EXPECT_EQ(LiveInsertOrder().size(), 5u) << "each row once";
  EXPECT_NE(ErrorLogText().find(L1("  Procedimento concluído")), std::string::npos) << "the refused run replaced nothing";

  // The run that went on has let go: the next one is not refused.
  const CliResult next = Cli({"--config", config, "01/02/24", "15/02/24"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.out.find("Restaurando"), std::string::npos) << next.out;
}

}  // namespace
}  // namespace vorlacim::test
