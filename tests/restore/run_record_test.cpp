/*
 * Checks the record a restore run leaves on disk, a .txt log beside a .csv sheet of the same base
 * name, and what is later done with such files. A RunRecord gathers log entries and events, writes
 * them out at each Flush and completes the sheet's head at Finish. The tests read both files back
 * between those steps, with expected lines built from the same events that were handed in.
 * ReadPastRuns then lists runs from the sheets, and RemoveOldRecords deletes files by the date in
 * their names.
 */
#include "run_record.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "csv_text.h"
#include "platform.h"
#include "record_sheet.h"
#include "run_history.h"
#include "schema.h"
#include "temp_folder.h"
#include "text_encoding.h"

namespace vorlacim {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using ReadSheet = test::RecordSheet;

// A field is quoted only when it holds a semicolon, a quote, a CR or an LF, and quotes inside it
// are doubled. A lone quote so becomes four: two that enclose and two for the one inside. Commas
// and apostrophes need nothing, as the separator is the semicolon.
TEST(CsvTest, QuotesOnlyWhatASpreadsheetWouldSplit) {
  struct Case {
    std::string field;
    std::string written;
  } cases[] = {
      {"CREME 30G", "CREME 30G"},
      {"", ""},
      {"  espa\xE7os  ", "  espa\xE7os  "},  // blanks and a Windows-1252 accent stay as they are
      {"A;B", "\"A;B\""},
      {"DIGA \"SIM\"", "\"DIGA \"\"SIM\"\"\""},
      {"\"", "\"\"\"\""},
      {"TOMAR 1X\r\nAO DIA", "\"TOMAR 1X\r\nAO DIA\""},
      {"so LF\naqui", "\"so LF\naqui\""},
      {"so CR\raqui", "\"so CR\raqui\""},
      {"D'\xC1GUA, 5%", "D'\xC1GUA, 5%"},
  };
  std::vector<std::string> all;
  std::string expected_line;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(CsvLine(std::vector<std::string>{c.field}), c.written + "\r\n");
    // Asks `all` whether a field came before, since the text itself could still be empty after an
    // empty first field.
    expected_line += (all.empty() ? "" : ";") + c.written;
    all.push_back(c.field);
  }
  const std::string line = CsvLine(all);
  EXPECT_EQ(line, expected_line + "\r\n");
  // Read back, among other lines, every field is what was written.
  const auto records = ParseCsv("a;b\r\n" + line + "\r\nc\n");
  // `line` already ends in CRLF, so the CRLF after it makes an empty line, read as one empty
  // field. The LF after c closes the fourth record and starts no fifth.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(records[1], all);
  EXPECT_EQ(records[2], std::vector<std::string>{""});
  EXPECT_EQ(records[3], std::vector<std::string>{"c"});
}

// Local time from calendar numbers: tm counts years from 1900 and months from 0. With tm_isdst at
// -1 mktime works out daylight saving itself; a fixed value could shift the hour that the file
// names and heads are compared with.
std::time_t At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

RecordHead Head(std::time_t start, std::string machine = "CAIXA01") {
  return {"01/12/26 a 15/12/26", std::move(machine), "maria", start, "0.1.0"};
}

// The customer's accent, semicolon and quotes make every sheet line built from this event pass
// through the quoting and the Windows-1252 bytes.
RunEvent Restored(std::string product) {
  RunEvent e;
  e.kind = RunEventKind::Restored;
  e.backup = "C:\\Norbiqua\\Bkpped\\norbiqua.bd";
  e.table = &kItens;
  e.key = {"01", "4711", std::move(product), "", ""};
  e.customer = "JO\xC3O D'\xC1VILA; \"JR\"";
  return e;
}

RunEvent Refused() {
  RunEvent e = Restored("7891");
  e.kind = RunEventKind::Refused;
  e.statement = StatementKind::Insert;
  // The LF inside the message makes one sheet record span two lines of the file, so a sheet cannot
  // be read line by line.
  e.reason = {335544321, "arithmetic exception, numeric overflow, or string truncation\n-string right truncation",
              "Um texto é maior do que a coluna do banco de dados aceita."};
  return e;
}

// The sheet's columns in order. Key and customer go in as they are, already Windows-1252, while
// the program's own texts pass through Latin1. An event without a table gives an empty name.
std::vector<std::string> Fields(const RunEvent& e) {
  return {e.backup,          std::string(e.table ? e.table->name : ""),
          e.key.station,     e.key.order,
          e.key.product,     e.key.formula,
          e.key.component,   e.customer,
          Latin1(EventOutcomeName(e.kind)), Latin1(e.reason.explanation),
          Latin1(e.reason.message)};
}

ReadSheet Read(const fs::path& sheet) { return test::ReadRecordSheet(sheet); }

TEST(RunRecordTest, WrittenAsTheRunGoesAndHeadedWithItsEndWhenItEnds) {
  TempFolder dir;
  const fs::path folder = dir.path() / "Hist\xF3rico";  // made when missing
  RunRecord record(folder, Head(At(2027, 1, 3, 12, 15, 58)));
  ASSERT_EQ(record.Problem(), "");
  EXPECT_EQ(record.LogFile(), folder / "2027-01-03_12-15-58_CAIXA01.txt");
  EXPECT_EQ(record.SheetFile(), folder / "2027-01-03_12-15-58_CAIXA01.csv");
  // Compared for equality, so any permission for group or others fails. Windows has no such modes
  // to compare.
  if (!kRunsOnWindows) {
    for (const fs::path& file : {record.LogFile(), record.SheetFile()}) {
      EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write) << file;
    }
  }
  // The first order: its log entries (one holding a bare CR) and its events.
  RunLog log;
  for (const char* entry : {"Rastreando o BD X", "  Restaurando Item CREME do pedido 01.4711.",
                            "Erro tentando abrir ItensBK\rselect 1"}) {
    log.Append(entry);
  }
  record.Entries(log);
  record.Event(Restored("1234"));
  record.Event(Refused());
  record.Flush();
  // The second order is under way: nothing of it is in the files yet.
  log.Append("  Restaurando o pedido 01.4712.");
  // Takes the whole log again, not just the new entry; the file must still end up with each entry
  // once, as the comparison after Finish shows.
  record.Entries(log);
  record.Event(Restored("99"));
  EXPECT_EQ(test::ReadFileBytes(record.LogFile()), "Rastreando o BD X\r\n  Restaurando Item CREME do pedido 01.4711.\r\n"
                                         "Erro tentando abrir ItensBK\rselect 1\r\n");
  ReadSheet so_far = Read(record.SheetFile());
  EXPECT_EQ(so_far.head["Período"], "01/12/26 a 15/12/26");
  EXPECT_EQ(so_far.head["Máquina"], "CAIXA01");
  EXPECT_EQ(so_far.head["Usuário"], "maria");
  EXPECT_EQ(so_far.head["Início"], "03/01/2027 12:15:58");
  EXPECT_EQ(so_far.head["Fim"], "");
  // An empty Fim and "em andamento" stay in the head until Finish, which is how a run that died
  // can be told from one that ended.
  EXPECT_EQ(so_far.head["Resultado"], "em andamento");
  EXPECT_EQ(so_far.head["Versão"], "0.1.0");
  EXPECT_EQ(so_far.lines, (std::vector<std::vector<std::string>>{Fields(Restored("1234")), Fields(Refused())}));

  log.Append("   ");
  log.Append(Latin1("  Procedimento concluído"));
  record.Entries(log);
  RecordEnd end;
  end.end = At(2027, 1, 3, 12, 16, 10);
  end.summary.Count(Restored("1234"));
  // Finish also writes what is still waiting: the second order was never flushed, yet its event is
  // the last line below.
  record.Finish(end);
  ASSERT_EQ(record.Problem(), "");
  std::string joined;
  for (const std::string& entry : log.Entries()) joined += entry + "\r\n";
  EXPECT_EQ(test::ReadFileBytes(record.LogFile()), joined);
  const ReadSheet whole = Read(record.SheetFile());
  EXPECT_EQ(whole.head.at("Fim"), "03/01/2027 12:16:10");
  EXPECT_EQ(whole.head.at("Resultado"), Latin1("concluída"));
  // Counted from the events given to the record, 1234 and 99 restored and one refused. end.summary
  // counted a single row and feeds only Resumo.
  EXPECT_EQ(whole.head.at("Registros restaurados"), "2");
  EXPECT_EQ(whole.head.at("Falhas"), "1");
  EXPECT_EQ(whole.head.at("Resumo"), Latin1(SummaryLine(end.summary)));
  EXPECT_EQ(whole.lines.size(), 3u);
  EXPECT_EQ(whole.lines.back(), Fields(Restored("99")));
  EXPECT_FALSE(fs::exists(fs::path(record.SheetFile()) += ".tmp"));
}

TEST(RunRecordTest, AFolderThatCannotBeWrittenIsToldAndNothingThrows) {
  TempFolder dir;
  // A plain file where a parent folder should be stops the folder from being made, whatever rights
  // the user running the test has.
  const fs::path blocker = dir.Write("arquivo", "not a folder");
  RunRecord record(blocker / "Historico", Head(At(2027, 1, 3, 8, 0, 0)));
  EXPECT_NE(record.Problem().find("O histórico não foi gravado em " + (blocker / "Historico").string()),
            std::string::npos)
      << record.Problem();
  RunLog log;
  log.Append("Rastreando o BD X");
  // After the failed start each call must still be harmless, so a run can go on without its
  // record.
  record.Entries(log);
  record.Event(Restored("1"));
  record.Flush();
  record.Finish({});
  EXPECT_FALSE(fs::exists(blocker / "Historico"));
}

TEST(RunHistoryTest, PastRunsNewestFirstFromTheirHeads) {
  // Declared before the records, so it is destroyed after them and the folder outlives their
  // files.
  TempFolder dir;
  const std::time_t start = At(2026, 12, 20, 9, 5, 0);
  {
    RunRecord older(dir.path(), Head(start, "CAIXA/02"));  // a name a file cannot hold
    older.Event(Refused());
    RecordEnd end;
    end.outcome = RecordOutcome::Stopped;
    end.end = start + 5;
    older.Finish(end);
  }
  // Two runs in one second, the later one ended while it ran.
  RunRecord first_of_second(dir.path(), Head(start + 3600));
  first_of_second.Event(Restored("1"));
  first_of_second.Finish({RecordOutcome::Completed, start + 3601, {}, {}});
  RunRecord killed(dir.path(), Head(start + 3600));
  killed.Event(Restored("1"));
  killed.Event(Restored("2"));
  killed.Event(Refused());
  killed.Flush();
  killed.Event(Restored("3"));  // never flushed
  EXPECT_EQ(killed.SheetFile().filename(), "2026-12-20_10-05-00_CAIXA01-2.csv");
  dir.Write("leia-me.csv", "not a record\r\n");
  // Named like a record but without a record's head, so the content is checked too, not the name
  // alone.
  dir.Write("2026-12-20_11-00-00_OUTRA.csv", "Outra planilha;1\r\n");

  const std::vector<PastRun> runs = ReadPastRuns(dir.path());
  ASSERT_EQ(runs.size(), 3u);
  // Both runs started at 10:05:00, so the suffix decides. Sorting whole file names downwards would
  // fail here: '-' comes before '.', which would put the plain name ahead of "-2".
  EXPECT_EQ(runs[0].sheet_file, killed.SheetFile());
  EXPECT_EQ(runs[0].log_file, killed.LogFile());
  EXPECT_EQ(runs[0].outcome, RecordOutcome::InProgress);
  // Products 1 and 2 only; the third event never reached the sheet.
  EXPECT_EQ(runs[0].restored, 2);
  EXPECT_EQ(runs[0].failures, 1);
  EXPECT_EQ(runs[1].sheet_file, first_of_second.SheetFile());
  EXPECT_EQ(runs[1].outcome, RecordOutcome::Completed);
  EXPECT_EQ(runs[1].restored, 1);
  // Read from the head, which keeps the slash that the file name replaces with an underscore.
  EXPECT_EQ(runs[2].machine, "CAIXA/02");
  EXPECT_EQ(runs[2].sheet_file.filename(), "2026-12-20_09-05-00_CAIXA_02.csv");
  EXPECT_EQ(runs[2].started, "20/12/2026 09:05:00");
  EXPECT_EQ(runs[2].period, "01/12/26 a 15/12/26");
  EXPECT_EQ(runs[2].user, "maria");
  EXPECT_EQ(runs[2].outcome, RecordOutcome::Stopped);
  EXPECT_EQ(runs[2].restored, 0);
  EXPECT_EQ(runs[2].failures, 1);
  EXPECT_TRUE(ReadPastRuns(dir.path() / "nao-existe").empty());
}

TEST(RunHistoryTest, RecordsOlderThanTheKeptDaysGoAndNothingElse) {
  TempFolder dir;
  const std::time_t now = At(2027, 1, 3, 12, 0, 0);
  const std::vector<std::string> old = {"2025-01-03_11-59-59_CAIXA01.txt", "2025-01-03_11-59-59_CAIXA01.csv",
                                        "2024-06-30_08-00-00_CAIXA02-2.csv"};
  const std::vector<std::string> kept = {"2025-01-03_12-00-01_CAIXA01.txt", "2027-01-03_11-00-00_CAIXA01.csv",
                                         "2020-01-01_00-00-00_CAIXA01.xlsx", "2020-01-01.csv", "notas.txt"};
  // All files are written now and hold just "x", so only the date in the name can tell old from
  // kept. One second on either side of the limit decides between 11:59:59 and 12:00:01.
  for (const auto& name : old) dir.Write(name, "x");
  for (const auto& name : kept) dir.Write(name, "x");
  RemoveOldRecords(dir.path(), 730, now);  // 2025-01-03 12:00:00 is the limit
  for (const auto& name : old) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  // A folder that does not exist must be passed over without an exception.
  RemoveOldRecords(dir.path() / "nao-existe", 1, now);
}

}  // namespace
}  // namespace vorlacim
