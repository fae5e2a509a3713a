#include "form_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "activation_tracker.h"

namespace vorlacim::form {
namespace {

using namespace std::chrono_literals;

struct DisplayCase {
  const char* name;
  std::string entry;
  std::string shown;
};

class DisplayLineTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayLineTest, EntryAsThePaneShowsIt) { EXPECT_EQ(DisplayLine(GetParam().entry), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayLineTest,
    testing::Values(DisplayCase{"BareCarriageReturn", "Erro tentando abrir ItensBK\rselect * from ITENS",
                                "Erro tentando abrir ItensBK\nselect * from ITENS"},
                    DisplayCase{"CrLfIsOneBreak", "a\r\nb", "a\nb"},
                    DisplayCase{"TwoBreaks", "a\r\rb\n", "a\n\nb\n"},
                    DisplayCase{"Windows1252Letters", "  Procedimento conclu\xED" "do \x93ok\x94 \x80",
                                "  Procedimento concluído “ok” €"}),
    [](const testing::TestParamInfo<DisplayCase>& param_info) { return std::string(param_info.param.name); });

TEST(WaitText, OnlyPastTwoSecondsWithTheWholeSeconds) {
  EXPECT_FALSE(WaitText(0s));
  EXPECT_FALSE(WaitText(2s));
  EXPECT_EQ(WaitText(2001ms), "Aguardando o banco de dados há 2 s (registro em uso por outra estação?)");
  EXPECT_EQ(WaitText(7999ms), "Aguardando o banco de dados há 7 s (registro em uso por outra estação?)");
  EXPECT_EQ(WaitText(125s), "Aguardando o banco de dados há 125 s (registro em uso por outra estação?)");
}

// A backup's order count is known once its period query has ended; until
// then the status names the order alone, and the bar stands at the backup.
TEST(ProgressText, NamesTheOrderCountOnceKnown) {
  RunProgress known{2, 3, 40, 300, {}};
  RunProgress unknown{2, 3, 40, 0, {}};
  EXPECT_EQ(ProgressText(known), "Banco 2 de 3, pedido 40 de 300, 0 registros restaurados");
  EXPECT_EQ(ProgressText(unknown), "Banco 2 de 3, pedido 40, 0 registros restaurados");
  EXPECT_GT(ProgressSteps(known), ProgressSteps(unknown));
  EXPECT_EQ(ProgressSteps(unknown), kProgressSteps / 3);
}

using Look = SummaryPiece::Look;

// The looks of a summary's pieces, one letter each: P plain, S strong, A alarm.
std::string Looks(const std::vector<SummaryRow>& rows) {
  std::string looks;
  for (const SummaryRow& row : rows) {
    if (!looks.empty()) looks += '|';
    for (const SummaryPiece& piece : row) looks += piece.look == Look::Plain ? 'P' : piece.look == Look::Strong ? 'S' : 'A';
  }
  return looks;
}

TEST(SummaryRows, FailuresDivergentAndUnopenedAreSetApart) {
  RunSummary summary;
  summary.databases_scanned = 2;
  summary.rows[0].restored = 2;
  EXPECT_EQ(PlainText(SummaryRows(summary)), "2 pedidos restaurados; nenhuma falha.\nBancos de backup: 2 rastreados.");
  EXPECT_EQ(Looks(SummaryRows(summary)), "SPPP|PP");  // "nenhuma falha" is no alarm

  summary.rows[2].failed = 1;
  summary.divergent = 1;
  summary.databases_not_opened = 1;
  const auto rows = SummaryRows(summary, FailureLead());
  EXPECT_EQ(PlainText(rows),
            "Até a falha: 2 pedidos restaurados; 1 falha (1 item; ver o log); 1 pedido divergente (ver o log).\n"
            "Bancos de backup: 2 rastreados, 1 que não pôde ser aberto.");
  EXPECT_EQ(Looks(rows), "PSPAPAP|PPAP");

  summary.rows[3].unread = 2;
  summary.damaged = 1;
  EXPECT_EQ(Looks(SummaryRows(summary)), "SPAPAPAPAP|PPAP") << "failed reads and damaged orders are alarms";
}

TEST(SummaryRows, DetailsGiveEachKeptReasonOnlyWhenOneIsKept) {
  RunSummary summary;
  summary.databases_scanned = 1;
  EXPECT_EQ(SummaryDetails(summary), "");
  RunEvent unopened;
  unopened.kind = RunEventKind::NotOpened;
  unopened.backup = "C:\\Caixa2\\Bkpped\\norbiqua.bd";
  unopened.reason = {335544344, "I/O error during \"open\"", "O arquivo do banco de dados não existe."};
  summary.Count(unopened);
  EXPECT_EQ(SummaryDetails(summary),
            "Detalhes:\nBanco de backup não aberto: C:\\Caixa2\\Bkpped\\norbiqua.bd: O arquivo do banco de dados "
            "não existe.\n  Detalhe: I/O error during \"open\"");
}

TEST(SummaryRows, StoppedRunSaysSoBeforeTheCounts) {
  RunSummary summary;
  summary.stopped = true;
  summary.databases_scanned = 1;
  EXPECT_EQ(PlainText(SummaryRows(summary)),
            "Restauração interrompida pelo operador: Nenhum registro restaurado; nenhuma falha.\n"
            "Bancos de backup: 1 rastreado.");
}

TEST(ActivationTracker, OnlyTheProgramsOwnWindowsCount) {
  struct Case {
    const char* focus;        // F form, O another window of ours, Q the failure report, N none
    const char* activations;  // 1 where the form is activated
  };
  const Case cases[] = {
      {"F", "0"},          // first focus (showing activates)
      {"FOF", "001"},      // back from a message box
      {"FNF", "000"},      // back from another program
      {"FONOF", "00001"},  // another program while a message box was open
      {"FONF", "0001"},    // from another program to the form, message box left open
      {"FQF", "000"},      // back from the failure report
      {"FQNQF", "00000"},  // failure report, another program, back
  };
  for (const Case& c : cases) {
    ActivationTracker tracker;
    std::string seen;
    for (const char* f = c.focus; *f != '\0'; ++f) {
      const FocusTarget target = *f == 'F'   ? FocusTarget::Form
                                 : *f == 'O' ? FocusTarget::Other
                                 : *f == 'Q' ? FocusTarget::Quiet
                                             : FocusTarget::None;
      seen += tracker.FocusMovedTo(target) ? '1' : '0';
    }
    EXPECT_EQ(seen, c.activations) << c.focus;
  }
}

}  // namespace
}  // namespace vorlacim::form
