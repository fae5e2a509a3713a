/*
 * Checks how a restore run is tallied and told in Portuguese. RunSummary::Count files each event
 * under its table, its order or its database, and keeps the first few failures as reasons.
 * SummaryLine and DescribeSummary turn the counts into text, ReasonsText lists the kept failures,
 * and Incomplete judges the run. The text tests mostly fill the counts directly through small
 * helpers, while the counting tests send events through Count.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "run_summary.h"

namespace vorlacim {
namespace {

// Rows per table in the summary's order: pedidos, entregas, itens, fórmulas, componentes.
using PerTable = std::array<long, 5>;

// Position i means the same table in both arrays, and `{}` stands for five zeros. The third count
// of each row, unread, is left for Unread to set.
RunSummary Summary(bool preview, PerTable restored, PerTable failed, int scanned, int not_opened = 0,
                   int without_orders = 0) {
  RunSummary s;
  s.preview = preview;
  for (std::size_t i = 0; i < restored.size(); ++i) s.rows[i] = {restored[i], failed[i]};
  s.databases_scanned = scanned;
  s.databases_not_opened = not_opened;
  s.databases_without_orders = without_orders;
  return s;
}

// Works on its own copy and returns it, so the helpers can be nested inside one table entry.
RunSummary With(RunSummary s, long divergent, bool stopped) {
  s.divergent = divergent;
  s.stopped = stopped;
  return s;
}

// Sets only the unread count of each row, so the restored and failed counts put there by Summary
// survive the wrapping.
RunSummary Unread(RunSummary s, PerTable unread, long damaged = 0, int not_answering = 0) {
  for (std::size_t i = 0; i < unread.size(); ++i) s.rows[i].unread = unread[i];
  s.damaged = damaged;
  s.databases_not_answering = not_answering;
  return s;
}

// Tables with a zero count are left out and the last noun is joined with "e". The participle
// agrees with all the nouns: "1 entrega e 2 fórmulas restauradas", but "1 item e 1 fórmula
// restaurados", as one masculine noun is enough. A preview puts "seria" or "seriam" before it.
// "nenhuma falha" appears only in a real run with no refusal, failed read, damaged or divergent
// order, or unopened backup; a backup without orders in the period does not take it away.
TEST(RunSummaryText, ReadsNaturallyInEveryNumberAndGender) {
  struct Case {
    const char* name;
    RunSummary summary;
    const char* line;
  } cases[] = {
      {"nothing at all", Summary(false, {}, {}, 1, 0, 1),
       "Nenhum registro restaurado; nenhuma falha. Bancos de backup: 1 rastreado, 1 sem pedidos no período."},
      {"every table, failures listed", Summary(false, {12, 3, 30, 9, 41}, {0, 1, 1, 0, 0}, 3, 1),
       "12 pedidos, 3 entregas, 30 itens, 9 fórmulas e 41 componentes restaurados; 2 falhas (1 entrega e 1 "
       "item; ver o log). Bancos de backup: 3 rastreados, 1 que não pôde ser aberto."},
      {"one order", Summary(false, {1, 0, 0, 0, 0}, {}, 1),
       "1 pedido restaurado; nenhuma falha. Bancos de backup: 1 rastreado."},
      {"one delivery", Summary(false, {0, 1, 0, 0, 0}, {}, 1),
       "1 entrega restaurada; nenhuma falha. Bancos de backup: 1 rastreado."},
      {"only feminine nouns", Summary(false, {0, 1, 0, 2, 0}, {}, 2),
       "1 entrega e 2 fórmulas restauradas; nenhuma falha. Bancos de backup: 2 rastreados."},
      {"both genders take the masculine", Summary(false, {0, 0, 1, 1, 0}, {}, 1),
       "1 item e 1 fórmula restaurados; nenhuma falha. Bancos de backup: 1 rastreado."},
      {"one failure, nothing restored", Summary(false, {}, {0, 0, 0, 0, 1}, 1),
       "Nenhum registro restaurado; 1 falha (1 componente; ver o log). Bancos de backup: 1 rastreado."},
      {"several unopened is no clean run", Summary(false, {}, {}, 5, 2, 3),
       "Nenhum registro restaurado. Bancos de backup: 5 rastreados, 3 sem pedidos no período, 2 "
       "que não puderam ser abertos."},
      {"unopened, one of them not answering", Unread(Summary(false, {1, 0, 0, 0, 0}, {}, 3, 2), {}, 0, 1),
       "1 pedido restaurado. Bancos de backup: 3 rastreados, 2 que não puderam ser abertos (1 sem resposta)."},
      {"one failed read", Unread(Summary(false, {1, 0, 0, 0, 0}, {}, 1), {0, 0, 1, 0, 0}),
       "1 pedido restaurado; 1 leitura do backup falhou (1 de itens; ver o log). Bancos de backup: 1 rastreado."},
      {"reads of two tables and a refusal", Unread(Summary(false, {}, {0, 1, 0, 0, 0}, 1), {0, 0, 2, 1, 0}),
       "Nenhum registro restaurado; 1 falha (1 entrega; ver o log); 3 leituras do backup falharam (2 de itens "
       "e 1 de fórmulas; ver o log). Bancos de backup: 1 rastreado."},
      {"damaged orders", Unread(Summary(false, {3, 0, 0, 0, 0}, {}, 1), {0, 0, 2, 0, 0}, 2),
       "3 pedidos restaurados; 2 leituras do backup falharam (2 de itens; ver o log); 2 pedidos não lidos por "
       "inteiro (ver o log). Bancos de backup: 1 rastreado."},
      {"one damaged order in a preview", Unread(Summary(true, {}, {}, 1), {0, 0, 0, 0, 1}, 1),
       "Nenhum registro seria restaurado; 1 leitura do backup falhou (1 de componentes; ver o log); 1 pedido "
       "não lido por inteiro (ver o log). Bancos de backup: 1 rastreado."},
      {"preview, one row", Summary(true, {1, 0, 0, 0, 0}, {}, 1),
       "1 pedido seria restaurado. Bancos de backup: 1 rastreado."},
      {"preview, several rows", Summary(true, {0, 0, 2, 0, 0}, {}, 1),
       "2 itens seriam restaurados. Bancos de backup: 1 rastreado."},
      {"preview, feminine", Summary(true, {0, 1, 0, 0, 0}, {}, 1),
       "1 entrega seria restaurada. Bancos de backup: 1 rastreado."},
      {"preview, nothing", Summary(true, {}, {}, 0),
       "Nenhum registro seria restaurado. Bancos de backup: 0 rastreados."},
      {"one divergent order", With(Summary(false, {1, 0, 0, 0, 0}, {}, 1), 1, false),
       "1 pedido restaurado; 1 pedido divergente (ver o log). Bancos de backup: 1 rastreado."},
      {"divergent orders in a preview", With(Summary(true, {}, {}, 2), 3, false),
       "Nenhum registro seria restaurado; 3 pedidos divergentes (ver o log). Bancos de backup: 2 rastreados."},
      {"stopped", With(Summary(false, {0, 0, 2, 0, 0}, {0, 0, 1, 0, 0}, 2, 1), 0, true),
       "2 itens restaurados; 1 falha (1 item; ver o log). Bancos de backup: 2 rastreados, 1 que não pôde ser "
       "aberto. Restauração interrompida pelo operador."},
      {"stopped preview", With(Summary(true, {}, {}, 1), 0, true),
       "Nenhum registro seria restaurado. Bancos de backup: 1 rastreado. Simulação interrompida pelo operador."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SummaryLine(c.summary), c.line);
  }
}

TEST(RunSummaryText, FailuresStandApartAsTheirOwnPiece) {
  // The same counts that SummaryLine would join into one sentence. The pieces come without
  // separators or a final full stop, so whoever shows them apart adds its own.
  const SummaryText failing = DescribeSummary(Summary(false, {1, 0, 0, 0, 0}, {0, 0, 2, 0, 0}, 2, 1));
  EXPECT_EQ(failing.rows, "1 pedido restaurado");
  EXPECT_EQ(failing.failures, "2 falhas (2 itens; ver o log)");
  EXPECT_EQ(failing.databases, "Bancos de backup: 2 rastreados");
  EXPECT_EQ(failing.unopened, "1 que não pôde ser aberto");
  EXPECT_EQ(DescribeSummary(Summary(true, {1, 0, 0, 0, 0}, {}, 1)).failures, "")
      << "a preview tries no INSERT";
}

}  // namespace
}  // namespace vorlacim

namespace vorlacim {
namespace {

// The order doubles as a mark by which a test recognises the event later. Events about a whole
// database pass a null table.
RunEvent Event(RunEventKind kind, const Table* table, std::string order) {
  RunEvent event;
  event.kind = kind;
  event.table = table;
  event.key.order = std::move(order);
  return event;
}

TEST(RunSummaryCount, EachKindCountsApartAndKeepsItsFirstReasons) {
  RunSummary summary;
  // Five rounds go past the three reasons kept for a kind, so the counts must reach 5 while the
  // kept list stops at orders 0, 1 and 2.
  for (int i = 0; i < 5; ++i) {
    const std::string order = std::to_string(i);
    summary.Count(Event(RunEventKind::Restored, &kItens, order));
    summary.Count(Event(RunEventKind::Refused, &kItens, order));
    summary.Count(Event(RunEventKind::FailedRead, &kPediform, order));
    summary.Count(Event(RunEventKind::Damaged, &kCompedid, order));
    summary.Count(Event(RunEventKind::Divergent, &kPedidos, order));
    // Rounds 0, 2 and 4 are not opened, rounds 1 and 3 not answering.
    summary.Count(Event(i % 2 == 0 ? RunEventKind::NotOpened : RunEventKind::NotAnswering, nullptr, order));
  }
  // The three numbers are restored, failed and unread. A refusal raises the second and a failed
  // read the third, so the two are never mixed.
  EXPECT_EQ(summary.Of(kItens), (RowCounts{5, 5, 0}));
  EXPECT_EQ(summary.Of(kPediform), (RowCounts{0, 0, 5}));
  EXPECT_EQ(summary.damaged, 5);
  EXPECT_EQ(summary.divergent, 5);
  // Three not opened plus two not answering: the second kind raises both counters, and
  // databases_not_answering is a part of this number, not an addition to it.
  EXPECT_EQ(summary.databases_not_opened, 5) << "a station not answering is a backup not opened";
  EXPECT_EQ(summary.databases_not_answering, 2);

  std::map<RunEventKind, std::vector<std::string>> kept;
  // All kinds share one list in order of arrival; grouping them here keeps that order within each
  // kind.
  for (const RunEvent& event : summary.reasons) kept[event.kind].push_back(event.key.order);
  const std::vector<std::string> first{"0", "1", "2"};
  EXPECT_EQ(kept[RunEventKind::Refused], first);
  EXPECT_EQ(kept[RunEventKind::FailedRead], first);
  EXPECT_EQ(kept[RunEventKind::Damaged], first);
  // The limit holds for each kind by itself. Were it shared with NotAnswering, orders 0, 1 and 2
  // would fill it, and 3 and 4 would be missing from these two lists.
  EXPECT_EQ(kept[RunEventKind::NotOpened], (std::vector<std::string>{"0", "2", "4"}));
  EXPECT_EQ(kept[RunEventKind::NotAnswering], (std::vector<std::string>{"1", "3"}));
  // Asked with contains, as operator[] would add the key. Neither kind is a failure, so Count
  // keeps no reason for it however many arrive.
  EXPECT_FALSE(kept.contains(RunEventKind::Restored));
  EXPECT_FALSE(kept.contains(RunEventKind::Divergent));
}

TEST(RunSummaryText, ReasonsTellWhatFailedWhereAndTheClientsMessageIndented) {
  RunSummary summary;
  summary.databases_scanned = 2;
  RunEvent refused = Event(RunEventKind::Refused, &kItens, "4711");
  // Replaces the whole key, the order given to Event included. Station and order print as 01.4711,
  // the empty formula and component are left out, and the byte C9 must come out as a UTF-8 É.
  refused.key = {"01", "4711", "CREME \xC9", "", ""};  // Windows-1252 as the backup holds it
  refused.backup = "/srv/bkp/norbiqua.bd";
  // The message differs from the explanation, so it follows as Detalhe. Its second line is
  // indented as deep as the first, which keeps a message of several lines under its own reason.
  refused.reason = {335544517, "exception 1\nrecusado", "O banco de dados recusou uma operação."};
  summary.Count(refused);
  RunEvent unopened = Event(RunEventKind::NotOpened, nullptr, "");
  unopened.backup = "C:\\Caixa2\\Bkpped\\norbiqua.bd";
  // Message and explanation are the same text here, so no Detalhe line repeats it.
  unopened.reason = {0, "o arquivo não existe", "o arquivo não existe"};
  summary.Count(unopened);
  EXPECT_EQ(ReasonsText(summary, "  "),
            "  INSERT recusado em ITENS, pedido 01.4711 CODPROD CREME É em /srv/bkp/norbiqua.bd: O banco de dados "
            "recusou uma operação.\n"
            "    Detalhe: exception 1\n"
            "    recusado\n"
            "  Banco de backup não aberto: C:\\Caixa2\\Bkpped\\norbiqua.bd: o arquivo não existe\n");
  EXPECT_EQ(ReasonsText(RunSummary{}), "");
}

// Backups that could not be opened because the embedded engine is missing
// say so once in the summary, whatever else failed to open beside them.
TEST(RunSummaryCount, BackupsWithoutTheEmbeddedEngineAreToldInTheSummary) {
  RunSummary summary;
  // Set by hand, since Count leaves it alone: after three unopened backups the line still reads "3
  // rastreados".
  summary.databases_scanned = 3;
  for (const char* backup : {"C:\\Norbiqua\\Bkpped\\norbiqua.bd", "\\\\CAIXA2\\norbiqua\\Bkpped\\norbiqua.bd"}) {
    RunEvent event = Event(RunEventKind::NotOpened, nullptr, "");
    event.backup = backup;
    event.reason.engine_missing = true;
    summary.Count(event);
  }
  // A third backup fails for another reason, so both explanations must share one pair of
  // parentheses. Only the unanswered one gets a number there; the missing engine is told once for
  // both of its backups.
  summary.Count(Event(RunEventKind::NotAnswering, nullptr, ""));
  EXPECT_EQ(summary.databases_without_engine, 2);
  EXPECT_EQ(SummaryLine(summary),
            "Nenhum registro restaurado. Bancos de backup: 3 rastreados, 3 que não puderam ser abertos (1 sem "
            "resposta; o motor embutido do Firebird não está instalado).");
  // All three scanned backups stayed closed, so nothing at all could be read.
  EXPECT_TRUE(summary.Incomplete());
}

// A refused row, a failed read or a damaged order is enough by itself. An unopened backup counts
// only when no other was opened: one of two leaves the run complete, one of one does not. A
// divergent order never makes it incomplete here.
TEST(RunSummaryCount, IncompleteWhenSomethingTheBackupsHoldDidNotArrive) {
  struct Case {
    const char* name;
    RunEventKind kind;
    const Table* table;
    int scanned;
    bool incomplete;
  } cases[] = {
      {"a restored row", RunEventKind::Restored, &kItens, 1, false},
      {"a divergent order, left out on purpose", RunEventKind::Divergent, &kPedidos, 1, false},
      {"one station of two not opened", RunEventKind::NotOpened, nullptr, 2, false},
      {"one station of two not answering", RunEventKind::NotAnswering, nullptr, 2, false},
      {"the only backup not opened", RunEventKind::NotOpened, nullptr, 1, true},
      {"a refused row", RunEventKind::Refused, &kItens, 1, true},
      {"a failed read", RunEventKind::FailedRead, &kItens, 1, true},
      {"a damaged order", RunEventKind::Damaged, &kItens, 1, true},
  };
  for (const Case& c : cases) {
    // A new summary for each case, as counts only grow and one failure would mark all the cases
    // after it.
    RunSummary summary;
    summary.databases_scanned = c.scanned;
    summary.Count(Event(c.kind, c.table, "1"));
    EXPECT_EQ(summary.Incomplete(), c.incomplete) << c.name;
  }
}

}  // namespace
}  // namespace vorlacim
