#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "run_event.h"
#include "schema.h"

namespace vorlacim {

struct RowCounts {
  long restored = 0;  // in a preview: rows that would be restored
  long failed = 0;    // INSERTs the live database refused
  long unread = 0;    // backup reads of the table that failed, one per order
  bool operator==(const RowCounts&) const = default;
};

// The five tables in the order a summary names them: orders, deliveries,
// items, formulas, components.
inline constexpr std::array<const Table*, 5> kSummaryTables = {&kPedidos, &kEntregar, &kItens, &kPediform,
                                                               &kCompedid};

// How many failures of each kind keep their reason in the summary; every
// backup database not opened keeps its own.
inline constexpr int kReasonsKept = 3;

// What a run did, told beside the run log and never in it, counted from the
// run's events. Every backup database scanned is exactly one of: with
// orders, not opened, without orders.
struct RunSummary {
  bool preview = false;
  bool stopped = false;  // the operator stopped it between orders
  // A failure ended the run: the counts are what it did before. Its summary
  // then says no row was refused, never that nothing failed.
  bool ended_on_failure = false;
  std::array<RowCounts, kSummaryTables.size()> rows{};  // as kSummaryTables
  // Backup orders left out whole because the live database holds another
  // order under their number (another customer or another day).
  long divergent = 0;
  // Backup orders left out whole because a read of their rows failed as a
  // damaged or vanished backup fails.
  long damaged = 0;
  int databases_scanned = 0;
  int databases_not_opened = 0;      // the run log's error lines for a backup that cannot be opened
  int databases_without_engine = 0;  // of them, backups the embedded engine was missing for
  int databases_not_answering = 0;   // of them, station folders that did not answer in time
  int databases_without_orders = 0;  // opened, but no order of the period
  // The live database's monitoring tables could not be read, so the run
  // could not see whether another restore run was going on.
  bool runs_unchecked = false;
  // The failures whose reason is kept, in the order of the run: the first
  // kReasonsKept of each kind, and every database not opened.
  std::vector<RunEvent> reasons;

  // Counts one event of the run.
  void Count(const RunEvent& event);

  RowCounts& Of(const Table& table);
  const RowCounts& Of(const Table& table) const;
  long Restored() const;
  long Failed() const;  // INSERTs refused
  long Unread() const;  // backup reads failed
  // Something the backups hold did not arrive: a refused row, a failed read,
  // a damaged order left out, or no backup database opened at all. Orders
  // left out as divergent are left out on purpose and do not count.
  bool Incomplete() const;
  bool operator==(const RunSummary&) const = default;
};

// The summary in Portuguese (UTF-8), in pieces so that the window can set the
// failures apart. Each piece is empty when it has nothing to tell:
// `failures` in a preview (it tries no INSERT), `unread`, `damaged` and
// `divergent` when no read failed and no order was left out, `unopened`
// when every database opened, `stopped` when the run was not stopped.
// `failures` says "nenhuma falha" only when nothing at all failed.
struct SummaryText {
  std::string rows;       // "12 pedidos, 3 entregas e 1 item restaurados"
  std::string failures;   // "2 falhas (1 entrega e 1 item; ver o log)" or "nenhuma falha"
  std::string unread;     // "3 leituras do backup falharam (2 de itens e 1 de fórmulas; ver o log)"
  std::string damaged;    // "2 pedidos não lidos por inteiro (ver o log)"
  std::string divergent;  // "1 pedido divergente (ver o log)"
  std::string databases;  // "Bancos de backup: 3 rastreados, 1 sem pedidos no período"
  std::string unopened;   // "2 que não puderam ser abertos (1 sem resposta)"
  std::string stopped;    // "Restauração interrompida pelo operador"
  std::string unchecked;  // "Não foi possível ver se outra restauração estava em andamento (...)"
};
SummaryText DescribeSummary(const RunSummary& summary);

// The pieces as one line of text:
// "rows; failures; unread; damaged; divergent. databases, unopened. stopped. unchecked."
std::string SummaryLine(const RunSummary& summary);

// One kept reason told to the operator (UTF-8): what failed and where, the
// explanation, and the client's own message as the detail.
struct ReasonText {
  std::string what;  // "INSERT recusado em ITENS, pedido 01.4711 CODPROD 7891"
  std::string explanation;
  std::string detail;
  bool operator==(const ReasonText&) const = default;
};
std::vector<ReasonText> DescribeReasons(const RunSummary& summary);

// The reasons as lines, "what: explanation" and, indented below it,
// "Detalhe: message" (each further line of the message indented too);
// empty when no reason is kept.
std::string ReasonsText(const RunSummary& summary, std::string_view indent = {});

}  // namespace vorlacim
