/*
 * Checks the Portuguese text that the counts of a RunSummary turn into. Summary and With build the
 * counts by hand, so no database is needed; SummaryLine gives the full line and DescribeSummary
 * the separate pieces. The expected texts pin singular and plural, gender, the joining of lists,
 * and the wording that differs between a run and a preview.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "run_summary.h"

namespace vorlacim {
namespace {

// Rows per table in the summary's order: pedidos, entregas, itens, fórmulas, componentes.
using PerTable = std::array<long, 5>;

// An empty PerTable is zero for the five tables, so a case spells out just what it tests. The last
// two counts are part of scanned: 5, 2, 3 means five backups scanned, of which two could not be
// opened and three had no orders.
RunSummary Summary(bool preview, PerTable restored, PerTable failed, int scanned, int not_opened = 0,
                   int without_orders = 0) {
  RunSummary s;
  s.preview = preview;
  // Index i must mean the same table in both arrays and in s.rows, since the position alone
  // decides which noun is printed.
  for (std::size_t i = 0; i < restored.size(); ++i) s.rows[i] = {restored[i], failed[i]};
  s.databases_scanned = scanned;
  s.databases_not_opened = not_opened;
  s.databases_without_orders = without_orders;
  return s;
}

// The summary is taken by value, so the call can wrap a Summary(...) directly inside the table of
// cases.
RunSummary With(RunSummary s, long divergent, bool stopped) {
  s.divergent = divergent;
  s.stopped = stopped;
  return s;
}

// Tables with a count of zero are left out, and the participle follows the rest: a single row
// takes the singular, feminine nouns alone the feminine, a mixture the masculine. Failures are
// added up and then listed, so {0, 1, 1, 0, 0} gives 2 falhas with 1 entrega and 1 item. A preview
// line leaves the failures out.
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
      {"several unopened", Summary(false, {}, {}, 5, 2, 3),
       "Nenhum registro restaurado; nenhuma falha. Bancos de backup: 5 rastreados, 3 sem pedidos no período, "
       "2 "
       "que não puderam ser abertos."},
      {"preview, one row", Summary(true, {1, 0, 0, 0, 0}, {}, 1),
       "1 pedido seria restaurado. Bancos de backup: 1 rastreado."},
      {"preview, several rows", Summary(true, {0, 0, 2, 0, 0}, {}, 1),
       "2 itens seriam restaurados. Bancos de backup: 1 rastreado."},
      {"preview, feminine", Summary(true, {0, 1, 0, 0, 0}, {}, 1),
       "1 entrega seria restaurada. Bancos de backup: 1 rastreado."},
      {"preview, nothing", Summary(true, {}, {}, 0),
       "Nenhum registro seria restaurado. Bancos de backup: 0 rastreados."},
      {"one divergent order", With(Summary(false, {1, 0, 0, 0, 0}, {}, 1), 1, false),
       "1 pedido restaurado; nenhuma falha; 1 pedido divergente (ver o log). Bancos de backup: 1 rastreado."},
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
  // The pieces come without the separators and full stops of the whole line, and the unopened
  // backups stand apart from the scanned ones.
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
