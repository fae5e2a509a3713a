/*
 * Runs restores against test databases and checks the record each run leaves in the history
 * folder, a log and a semicolon-separated sheet. LiveRows and SheetRows reduce the live database
 * and the sheet to the same table-and-key lines, so the two can be compared directly as multisets.
 * The tests cover completed, previewed, stopped, failed and refused runs, a run with history
 * turned off, a folder that cannot be written, and the removal of old records. They change the
 * fixture's settings_ before a run, and the run and HistoryFolder both read it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>

#include "platform.h"
#include "record_sheet.h"
#include "restore_fixture.h"
#include "run_history.h"
#include "run_marker.h"
#include "schema.h"

namespace vorlacim::test {
namespace {

namespace fs = std::filesystem;

// A row as the sheet names it: table, then the key parts (empty where the
// table has none).
using KeyLine = std::vector<std::string>;

// Key lines have six parts in the sheet's order: table, station, order, product, formula and
// component. Both helpers must keep that order or their sets can never match.
class HistoryTest : public RestoreFixture {
 protected:
  fs::path HistoryFolder() const { return Local(settings_.history.folder); }

  // Every row of the live database's five tables, by table and key.
  std::multiset<KeyLine> LiveRows() {
    // Each select list has exactly five entries, with '' holding the place of a key part the table
    // lacks. ENTREGAR names its order number PEDIDO, not NPEDIDO.
    struct Keys {
      const char* table;
      const char* select;
    } keys[] = {
        {"PEDIDOS", "ESTACAO, NPEDIDO, '', '', ''"},
        {"ENTREGAR", "ESTACAO, PEDIDO, '', '', ''"},
        {"ITENS", "ESTACAO, NPEDIDO, CODPROD, '', ''"},
        {"PEDIFORM", "ESTACAO, NPEDIDO, '', NFORMULA, ''"},
        {"COMPEDID", "ESTACAO, NPEDIDO, '', NFORMULA, COMPONENTE"},
    };
    std::multiset<KeyLine> rows;
    for (const Keys& k : keys) {
      std::string sql = "SELECT ";
      for (int i = 0; i < 5; ++i) {
        // TRIM drops the padding of fixed-width columns and CAST turns numbers into text, so that
        // the cells equal the sheet's fields.
        sql += std::string(i ? ", " : "") + "CAST(TRIM(" + Column(k.select, i) + ") AS VARCHAR(100))";
      }
      for (const auto& row : QueryLive(sql + " FROM " + k.table).rows) {
        KeyLine line{k.table};
        for (const auto& cell : row) line.push_back(cell.text);
        rows.insert(line);
      }
    }
    return rows;
  }

  // The sheet's lines of one outcome, as table and key.
  static std::multiset<KeyLine> SheetRows(const RecordSheet& sheet, RunEventKind kind) {
    // A multiset keeps duplicates, so a row written twice in the sheet does not pass for one live
    // row.
    std::multiset<KeyLine> rows;
    for (const auto& line : sheet.lines) {
      if (line.at(kRecordOutcomeColumn) == Latin1(EventOutcomeName(kind))) {
        // Fields 1 to 6 are the table and its key; field 0 is the backup and field 7 the customer.
        rows.insert(KeyLine(line.begin() + 1, line.begin() + 7));
      }
    }
    return rows;
  }

 private:
  // Returns entry n, counted from zero, of a list separated by a comma and a space; n must be
  // within the list. Column("ESTACAO, PEDIDO, '', '', ''", 1) moves to position 9 and returns
  // PEDIDO. For the last entry the search finds nothing, and substr then takes the rest of the
  // text.
  static std::string Column(const char* list, int n) {
    std::string text = list;
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = text.find(", ", at) + 2;
    return text.substr(at, text.find(", ", at) - at);
  }
};

TEST_F(HistoryTest, ARunLeavesItsLogAndASheetOfExactlyWhatTheLiveDatabaseReceived) {
  // Station 02 has no backup; the local one holds the typical order, with a
  // text too long for the live column, and a second order whose item a
  // trigger of the live database refuses.
  WriteStations({{"02", "C:\\Caixa2\\12345678"}});
  InsertTypicalOrder(LocalBackup());
  // The backup column is widened so that it can hold the 90 letters. The UPDATE has no WHERE, so
  // it must run before the second order's items are inserted or it would overwrite their
  // description too.
  ExecBackup(LocalBackup(), "ALTER TABLE ITENS ALTER DESCRICAO TYPE VARCHAR(100);\n"
                            "UPDATE ITENS SET DESCRICAO = '" + std::string(90, 'D') + "';\n");
  // The name carries what a sheet can get wrong: accented letters, an apostrophe, the separator
  // itself and double quotes.
  InsertBackup(LocalBackup(), "PEDIDOS",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "4712"}, {"NOME", "'JO\xC3O D''\xC1VILA; \"JR\"'"},
                {"DATAPEDIDO", "'2024-02-06'"}, {"QDEFORMULAS", "0"}});
  for (const char* product : {"'55'", "'56'"}) {
    InsertBackup(LocalBackup(), "ITENS",
                 {{"ESTACAO", "'01'"}, {"NPEDIDO", "4712"}, {"CODPROD", product}, {"DESCRICAO", "'XAROPE'"}});
  }
  // The literal is split after \xE1 because the c that follows is a hexadecimal digit and would be
  // read as part of the escape.
  ExecLive("CREATE EXCEPTION SEM_ITEM 'item recusado pela farm\xE1" "cia';\n"
           "CREATE TRIGGER RECUSA_ITEM FOR ITENS BEFORE INSERT AS BEGIN "
           "IF (NEW.CODPROD = '56') THEN EXCEPTION SEM_ITEM; END;\n");

  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  ASSERT_EQ(run.outcome->history_problem, "");
  EXPECT_EQ(run.outcome->history_log.parent_path(), HistoryFolder());
  EXPECT_EQ(ReadFileBytes(run.outcome->history_log), ErrorLogText());

  const RecordSheet sheet = ReadRecordSheet(run.outcome->history_sheet);
  // Head names are looked up as spelled in this source, but the values are in the sheet's
  // single-byte encoding, so accented expected values go through Latin1.
  EXPECT_EQ(sheet.head.at("Período"), "01/02/24 a 15/02/24");
  EXPECT_EQ(sheet.head.at("Resultado"), Latin1("concluída"));
  EXPECT_EQ(sheet.head.at("Registros restaurados"), std::to_string(run.outcome->summary.Restored()));
  // The two refused items, 7891 of order 4711 and 56 of order 4712, plus the backup of station 02
  // that could not be opened.
  EXPECT_EQ(sheet.head.at("Falhas"), "3");
  EXPECT_EQ(sheet.head.at("Resumo"), Latin1(SummaryLine(run.outcome->summary)));
  EXPECT_GE(sheet.head.at("Fim"), sheet.head.at("Início"));
  EXPECT_EQ(SheetRows(sheet, RunEventKind::Restored), LiveRows());
  EXPECT_EQ(SheetRows(sheet, RunEventKind::Refused),
            (std::multiset<KeyLine>{{"ITENS", "01", "4711", "7891", "", ""}, {"ITENS", "01", "4712", "56", "", ""}}));

  // The refusals carry the client's reason and the order's customer; the
  // station's missing backup its own.
  int refused = 0;
  for (const auto& line : sheet.lines) {
    SCOPED_TRACE(Cp1252ToUtf8(line.at(kRecordOutcomeColumn)));
    if (line[kRecordOutcomeColumn] == Latin1(kRestoredName)) {
      // Joining the two reason fields checks in one comparison that both are empty.
      EXPECT_EQ(line[9] + line[10], "") << "a restored row has no reason";
      continue;
    }
    EXPECT_NE(line[9], "");
    // A backup that did not open has no row to name, so its table and customer are empty and only
    // the path and the reason are filled.
    if (line[kRecordOutcomeColumn] == Latin1(EventOutcomeName(RunEventKind::NotOpened))) {
      EXPECT_NE(line[0].find("Caixa2"), std::string::npos);
      EXPECT_EQ(line[1] + line[7], "");
      continue;
    }
    ++refused;
    EXPECT_EQ(line[0], "C:\\Norbiqua\\Bkpped\\norbiqua.bd");
    const bool by_trigger = line[3] == "4712";
    EXPECT_EQ(line[7], by_trigger ? "JO\xC3O D'\xC1VILA; \"JR\"" : "MARIA DA SILVA");
    EXPECT_NE(line[10].find(by_trigger ? "item recusado pela farm\xE1" "cia" : "string right truncation"),
              std::string::npos)
        << line[10];
  }
  // Without this count the checks above would also pass on a sheet with no refusals at all.
  EXPECT_EQ(refused, 2);

  // Our reader could agree with our writer on a wrong format: Python's csv
  // module, as a script would read the sheet, gives the same fields.
  const std::string python =
      "import csv, sys\n"
      "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='cp1252'), delimiter=';'))\n"
      "for r in rows[rows.index([]) + 2:]: print('\\x1f'.join(r).encode('cp1252').hex())\n";
  // The script finds the blank row that ends the head and skips it and the column titles after it.
  // It prints each line in hexadecimal, with \x1f between fields, so no encoding or embedded
  // separator can blur the comparison.
  const fs::path script = scratch_->path() / "read_sheet.py";
  std::ofstream(script) << python;
  std::string by_python;
  // If python3 cannot be run, by_python stays empty and the comparison at the end fails instead of
  // being skipped.
  if (FILE* out = popen(("python3 " + script.string() + " " + run.outcome->history_sheet.string()).c_str(), "r")) {
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, out)) by_python.append(buffer, n);
    EXPECT_EQ(pclose(out), 0);
  }
  std::string by_us;
  static const char* kHex = "0123456789abcdef";
  for (const auto& line : sheet.lines) {
    std::string joined;
    for (std::size_t i = 0; i < line.size(); ++i) joined += (i ? "\x1f" : "") + line[i];
    // The bytes are taken as unsigned because a negative char would index outside kHex; \xC3
    // becomes c3.
    for (const unsigned char c : joined) by_us += {kHex[c >> 4], kHex[c & 15]};
    by_us += '\n';
  }
  EXPECT_EQ(by_python, by_us);
}

TEST_F(HistoryTest, StoppedAndFailedRunsLeaveTheirRecordAndOnlyRealRunsLeaveOne) {
  for (const char* number : {"1", "2", "3"}) {
    InsertBackup(LocalBackup(), "PEDIDOS", {{"ESTACAO", "'01'"}, {"NPEDIDO", number}, {"DATAPEDIDO", "'2024-02-05'"}});
  }
  const Run preview = RunRestore("01/02/24", "15/02/24", RunMode::Preview);
  ASSERT_TRUE(preview.outcome) << preview.failure;
  EXPECT_TRUE(preview.outcome->history_sheet.empty());
  EXPECT_FALSE(fs::exists(HistoryFolder()));

  // The stop is requested while order 1 is reported. That order still reaches the live database
  // and the other two do not, hence the single live row below.
  const Run stopped = RunRestore("01/02/24", "15/02/24", RunMode::Restore, [](std::stop_source& stop, const RunProgress& p) {
    if (p.order == 1) stop.request_stop();
  });
  ASSERT_TRUE(stopped.outcome) << stopped.failure;
  EXPECT_EQ(ReadFileBytes(stopped.outcome->history_log), ErrorLogText());
  const RecordSheet stopped_sheet = ReadRecordSheet(stopped.outcome->history_sheet);
  EXPECT_EQ(stopped_sheet.head.at("Resultado"), "interrompida pelo operador");
  EXPECT_EQ(SheetRows(stopped_sheet, RunEventKind::Restored), LiveRows());
  EXPECT_EQ(LiveRows().size(), 1u);

  // The live database cannot be reached: the run ends at its first order.
  const Settings saved = settings_;
  settings_.live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd";
  const Run failed = RunRestore("01/02/24", "15/02/24");
  settings_ = saved;
  ASSERT_FALSE(failed.outcome);
  // The newest run comes first: the failed one, then the stopped one. The preview is not among
  // them.
  std::vector<PastRun> runs = ReadPastRuns(HistoryFolder());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].outcome, RecordOutcome::Failed);
  // A failed run has no outcome to give the log's path, so the file is found through the history
  // and compared with the lines the run reported.
  EXPECT_EQ(ReadFileBytes(runs[0].log_file), JoinCrLf(failed.log));
  EXPECT_NE(ReadRecordSheet(runs[0].sheet_file).head.at(kHeadFailure), "");
  EXPECT_EQ(runs[1].outcome, RecordOutcome::Stopped);
  EXPECT_EQ(runs[1].restored, 1);

  // Turned off, a run leaves none and says nothing of it.
  TDM dm(settings_);
  RestoreEngine engine(dm, settings_);
  engine.SetHistory(false);
  const RunOutcome unrecorded = engine.RestoreRun(PeriodOf("01/02/24", "15/02/24"));
  EXPECT_EQ(unrecorded.summary.Restored(), 2);
  EXPECT_TRUE(unrecorded.history_sheet.empty());
  EXPECT_EQ(unrecorded.history_problem, "");
  EXPECT_EQ(ReadPastRuns(HistoryFolder()).size(), 2u);
}

// Refused because another run holds the live database: the record says so
// and why, and holds no line.
TEST_F(HistoryTest, ARefusedRunLeavesItsRecordToo) {
  InsertTypicalOrder(LocalBackup());
  // Holds the live database under the same settings until the test ends, so it must exist before
  // the run starts.
  const RunMarker other(settings_);
  const Run refused = RunRestore("01/02/24", "15/02/24");
  ASSERT_FALSE(refused.outcome);
  const std::vector<PastRun> runs = ReadPastRuns(HistoryFolder());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].outcome, RecordOutcome::Refused);
  const RecordSheet sheet = ReadRecordSheet(runs[0].sheet_file);
  // The sheet stores the reason in code page 1252, while the run reports it in UTF-8.
  EXPECT_EQ(Cp1252ToUtf8(sheet.head.at(kHeadFailure)), refused.failure);
  EXPECT_TRUE(sheet.lines.empty());
  EXPECT_EQ(ReadFileBytes(runs[0].log_file), "");
}

// Where the program does not run on Windows, a history folder on a drive
// the map does not place cannot be written: the run completes all the same.
TEST_F(HistoryTest, AFolderTheDriveMapDoesNotPlaceIsToldAndTheRunCompletes) {
  if (kRunsOnWindows) GTEST_SKIP() << "every drive is the system's own";
  InsertTypicalOrder(LocalBackup());
  settings_.history.folder = "Q:\\Historico";
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  EXPECT_EQ(run.outcome->summary.Restored(), 5);
  EXPECT_TRUE(run.outcome->error_log_written);
  // The problem is reported in the outcome and must name the drive, while the restore and its
  // error log are unaffected.
  EXPECT_TRUE(run.outcome->history_problem.starts_with("O histórico não foi gravado: ")) << run.outcome->history_problem;
  EXPECT_NE(run.outcome->history_problem.find("Q:"), std::string::npos) << run.outcome->history_problem;
  EXPECT_TRUE(run.outcome->history_sheet.empty());
}

TEST_F(HistoryTest, AtTheEndOfARunRecordsOlderThanTheKeptDaysGo) {
  settings_.history.keep_days = 30;
  const fs::path folder = HistoryFolder();
  // No run has created the folder yet, and ofstream does not create directories.
  fs::create_directories(folder);
  // With 30 days kept, 31 days is just past the limit and 7 days well within it. The files
  // themselves are written now, so only the date in their names can make them old.
  std::tm month_ago = LocalTime(std::time(nullptr) - 31 * 24 * 60 * 60);
  // The stem takes 27 characters and its terminator, so 32 are enough.
  char old_stem[32];
  std::strftime(old_stem, sizeof old_stem, "%Y-%m-%d_%H-%M-%S_CAIXA09", &month_ago);
  const std::tm week_ago = LocalTime(std::time(nullptr) - 7 * 24 * 60 * 60);
  char recent_stem[32];
  std::strftime(recent_stem, sizeof recent_stem, "%Y-%m-%d_%H-%M-%S_CAIXA09", &week_ago);
  for (const std::string stem : {old_stem, recent_stem}) {
    for (const char* extension : {".txt", ".csv"}) std::ofstream(folder / (stem + extension)) << "x";
  }
  // Its name does not begin with a date and time as a record's does, so the cleanup must leave it
  // alone.
  std::ofstream(folder / "anotacoes.txt") << "the technician's own file";

  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  // Both files of the old record must go, the log as well as the sheet.
  EXPECT_FALSE(fs::exists(folder / (std::string(old_stem) + ".txt")));
  EXPECT_FALSE(fs::exists(folder / (std::string(old_stem) + ".csv")));
  EXPECT_TRUE(fs::exists(folder / (std::string(recent_stem) + ".csv")));
  EXPECT_TRUE(fs::exists(folder / "anotacoes.txt"));
  EXPECT_TRUE(fs::exists(run.outcome->history_sheet));
}

}  // namespace
}  // namespace vorlacim::test
