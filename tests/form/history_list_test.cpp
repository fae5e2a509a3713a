/*
 * Builds a small folder of run records and checks what the history list makes of it: row texts,
 * order, alarm marks, heading and the files to open. The fixture writes two finished records and
 * holds a third without an end. The flag given to Load says whether a run is going on, and it
 * changes how the newest record without an end is worded. After adding events the tests flush the
 * record and load the list again before they look at its counts.
 */
#include "history_list.h"

#include <gtest/gtest.h>

#include <ctime>

#include "run_record.h"
#include "schema.h"
#include "temp_folder.h"

namespace vorlacim::form {
namespace {

// Local time, so the hour given here is the hour the list shows: At(20, 9) reads back as
// 20/12/2026 09:00:00.
std::time_t At(int day, int hour) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  // Months count from 0 in std::tm, so 11 is December.
  t.tm_mon = 11;
  t.tm_mday = day;
  t.tm_hour = hour;
  // A negative value lets mktime work out whether daylight saving applies; 0 or 1 would force the
  // choice and could shift the hour.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Each event carries the same order key, yet the list counts events and not keys: two restored
// ones for this key show as 2.
RunEvent Event(RunEventKind kind) {
  RunEvent e;
  e.kind = kind;
  e.backup = "C:\\Norbiqua\\Bkpped\\norbiqua.bd";
  e.table = &kItens;
  e.key = {"01", "4711", "7891", "", ""};
  return e;
}

// Three records: an older run that completed with a refusal, a stopped one
// without failures, and a newest one without an end.
class HistoryListTest : public testing::Test {
 protected:
  void SetUp() override {
    {
      // The station name holds a single-byte letter, which the list must give back as UTF-8
      // ("CAIXAÇ"). The inner block destroys both finished records before the third is created.
      RunRecord completed(dir_.path(), {"01/12/26 a 15/12/26", "CAIXA\xC7", "maria", At(20, 9), "0.1.0"});
      completed.Event(Event(RunEventKind::Restored));
      completed.Event(Event(RunEventKind::Refused));
      completed.Finish({RecordOutcome::Completed, At(20, 9) + 4, {}, {}});
      RunRecord stopped(dir_.path(), {"16/12/26 a 31/12/26", "CAIXA01", "jose", At(21, 9), "0.1.0"});
      stopped.Event(Event(RunEventKind::Restored));
      stopped.Finish({RecordOutcome::Stopped, At(21, 9) + 4, {}, {}});
    }
    // Finish is not called on this one, which is what makes it a record without an end.
    unfinished_ = std::make_unique<RunRecord>(dir_.path(), RecordHead{"01/01/27 a 02/01/27", "CAIXA01", "jose",
                                                                      At(22, 9), "0.1.0"});
    unfinished_->Event(Event(RunEventKind::FailedRead));
    unfinished_->Flush();
    list_.SetFolder(dir_.path());
  }

  // Declared first so that it is destroyed last, after the record that writes into it.
  test::TempFolder dir_;
  std::unique_ptr<RunRecord> unfinished_;
  HistoryList list_;
};

// The last two cells are the restored count and the failures. A refused order and a failed read
// both count as failures, so rows 0 and 2 show 1 and are marked, while the stopped run shows 0 and
// is not.
TEST_F(HistoryListTest, NewestFirstWithItsTextsAndFailuresInRed) {
  list_.Load(/*run_going=*/false);
  ASSERT_EQ(list_.Rows().size(), 3u);
  using Cells = std::array<std::string, kHistoryColumns>;
  EXPECT_EQ(list_.Rows()[0].cells, (Cells{"22/12/2026 09:00:00", "CAIXA01", "01/01/27 a 02/01/27",
                                          "não terminou: o programa foi encerrado", "0", "1"}));
  EXPECT_EQ(list_.Rows()[1].cells,
            (Cells{"21/12/2026 09:00:00", "CAIXA01", "16/12/26 a 31/12/26", "interrompida pelo operador", "1", "0"}));
  EXPECT_EQ(list_.Rows()[2].cells,
            (Cells{"20/12/2026 09:00:00", "CAIXAÇ", "01/12/26 a 15/12/26", "concluída", "1", "1"}));
  EXPECT_TRUE(list_.Rows()[0].failures_alarm);
  EXPECT_FALSE(list_.Rows()[1].failures_alarm);
  EXPECT_TRUE(list_.Rows()[2].failures_alarm);
  EXPECT_EQ(list_.Heading(), "3 restaurações em " + dir_.path().string() + ", a mais recente primeiro.");

  // Opened from the list, a run's log and then its sheet.
  EXPECT_EQ(list_.FilesToOpen(0), (std::vector<std::filesystem::path>{unfinished_->LogFile(), unfinished_->SheetFile()}));
  // Index 3 is one past the last row and gives an empty list.
  EXPECT_TRUE(list_.FilesToOpen(3).empty());
}

TEST_F(HistoryListTest, DuringARunItsRecordIsInProgressAndTheListReadsWhatItHasSoFar) {
  list_.Load(/*run_going=*/true);
  EXPECT_EQ(list_.Rows()[0].cells[3], "em andamento");
  unfinished_->Event(Event(RunEventKind::Restored));
  unfinished_->Event(Event(RunEventKind::Restored));
  unfinished_->Flush();
  list_.Load(true);
  EXPECT_EQ(list_.Rows()[0].cells[4], "2");
  // An older record without an end is never the run going on.
  RunRecord newer(dir_.path(), {"03/01/27 a 03/01/27", "CAIXA01", "jose", At(23, 9), "0.1.0"});
  // The record of the 23rd is now the newest and takes "em andamento"; the one of the 22nd drops
  // to row 1 and is worded as ended, though the flag is still true.
  list_.Load(true);
  EXPECT_EQ(list_.Rows()[0].cells[3], "em andamento");
  EXPECT_EQ(list_.Rows()[1].cells[3], "não terminou: o programa foi encerrado");
}

// The subfolder is not created here, so a folder that does not exist gives an empty list and its
// own heading.
TEST(HistoryListEmpty, SaysWhereItLooked) {
  test::TempFolder dir;
  HistoryList list;
  list.SetFolder(dir.path() / "Historico");
  list.Load(false);
  EXPECT_TRUE(list.Rows().empty());
  EXPECT_EQ(list.Heading(), "Nenhuma restauração registrada em " + (dir.path() / "Historico").string() + ".");
}

}  // namespace
}  // namespace vorlacim::form
