#include "run_summary.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vorlacim {
namespace {

struct Noun {
  std::string_view singular;
  std::string_view plural;
  bool feminine;
};

// As kSummaryTables.
constexpr Noun kRowNouns[] = {
    {"pedido", "pedidos", false},  {"entrega", "entregas", true},        {"item", "itens", false},
    {"fórmula", "fórmulas", true}, {"componente", "componentes", false},
};

std::string Counted(long count, const Noun& noun) {
  return std::to_string(count) + " " + std::string(count == 1 ? noun.singular : noun.plural);
}

// "a", "a e b", "a, b e c".
std::string JoinList(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " e " : ", ";
    text += parts[i];
  }
  return text;
}

struct Listed {
  std::string text;
  bool plural = false;
  bool feminine = true;  // all of the nouns listed
};

template <typename Count>
Listed ListRows(const RunSummary& summary, Count count) {
  Listed listed;
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < kSummaryTables.size(); ++i) {
    const long n = count(summary.rows[i]);
    if (n == 0) continue;
    parts.push_back(Counted(n, kRowNouns[i]));
    listed.plural = listed.plural || n > 1;
    listed.feminine = listed.feminine && kRowNouns[i].feminine;
  }
  listed.plural = listed.plural || parts.size() > 1;
  listed.text = JoinList(parts);
  return listed;
}

std::string RowsPiece(const RunSummary& summary) {
  const Listed listed = ListRows(summary, [](const RowCounts& c) { return c.restored; });
  if (listed.text.empty()) {
    return summary.preview ? "Nenhum registro seria restaurado" : "Nenhum registro restaurado";
  }
  // Several nouns of both genders take the masculine.
  std::string participle = listed.feminine ? "restaurada" : "restaurado";
  if (listed.plural) participle += "s";
  if (summary.preview) return listed.text + (listed.plural ? " seriam " : " seria ") + participle;
  return listed.text + " " + participle;
}

std::string FailuresPiece(const RunSummary& summary) {
  if (summary.preview) return {};
  const long failed = summary.Failed();
  if (failed == 0) return "nenhuma falha";
  const Listed listed = ListRows(summary, [](const RowCounts& c) { return c.failed; });
  return std::to_string(failed) + (failed == 1 ? " falha (" : " falhas (") + listed.text + "; ver o log)";
}

std::string DivergentPiece(const RunSummary& summary) {
  const long n = summary.divergent;
  if (n == 0) return {};
  return std::to_string(n) + (n == 1 ? " pedido divergente" : " pedidos divergentes") + " (ver o log)";
}

std::string StoppedPiece(const RunSummary& summary) {
  if (!summary.stopped) return {};
  return summary.preview ? "Simulação interrompida pelo operador" : "Restauração interrompida pelo operador";
}

std::string DatabasesPiece(const RunSummary& summary) {
  const int scanned = summary.databases_scanned;
  std::string text =
      "Bancos de backup: " + std::to_string(scanned) + (scanned == 1 ? " rastreado" : " rastreados");
  if (summary.databases_without_orders > 0) {
    text += ", " + std::to_string(summary.databases_without_orders) + " sem pedidos no período";
  }
  return text;
}

std::string UnopenedPiece(const RunSummary& summary) {
  const int n = summary.databases_not_opened;
  if (n == 0) return {};
  return std::to_string(n) + (n == 1 ? " que não pôde ser aberto" : " que não puderam ser abertos");
}

}  // namespace

RowCounts& RunSummary::Of(const Table& table) {
  return const_cast<RowCounts&>(static_cast<const RunSummary&>(*this).Of(table));
}

const RowCounts& RunSummary::Of(const Table& table) const {
  for (std::size_t i = 0; i < kSummaryTables.size(); ++i) {
    if (kSummaryTables[i] == &table) return rows[i];
  }
  throw std::logic_error("tabela fora do resumo: " + std::string(table.name));
}

long RunSummary::Restored() const {
  long total = 0;
  for (const RowCounts& c : rows) total += c.restored;
  return total;
}

void RunSummary::Count(const RunEvent& event) {
  switch (event.kind) {
    case RunEventKind::Restored: ++Of(*event.table).restored; return;
    case RunEventKind::Refused: ++Of(*event.table).failed; break;
    case RunEventKind::FailedRead: ++Of(*event.table).unread; break;
    case RunEventKind::Divergent: ++divergent; return;
    case RunEventKind::Damaged: ++damaged; break;
    case RunEventKind::NotAnswering: ++databases_not_answering; [[fallthrough]];
    case RunEventKind::NotOpened: ++databases_not_opened; reasons.push_back(event); return;
  }
  const auto same_kind = std::count_if(reasons.begin(), reasons.end(),
                                       [&](const RunEvent& kept) { return kept.kind == event.kind; });
  if (same_kind < kReasonsKept) reasons.push_back(event);
}

long RunSummary::Unread() const {
  long total = 0;
  for (const RowCounts& c : rows) total += c.unread;
  return total;
}

bool RunSummary::Incomplete() const {
  const bool none_opened = databases_scanned > 0 && databases_not_opened == databases_scanned;
  return Failed() > 0 || Unread() > 0 || damaged > 0 || none_opened;
}

long RunSummary::Failed() const {
  long total = 0;
  for (const RowCounts& c : rows) total += c.failed;
  return total;
}

SummaryText DescribeSummary(const RunSummary& summary) {
  return {RowsPiece(summary),      FailuresPiece(summary), DivergentPiece(summary),
          DatabasesPiece(summary), UnopenedPiece(summary), StoppedPiece(summary)};
}

std::string SummaryLine(const RunSummary& summary) {
  const SummaryText text = DescribeSummary(summary);
  std::string line = text.rows;
  if (!text.failures.empty()) line += "; " + text.failures;
  if (!text.divergent.empty()) line += "; " + text.divergent;
  line += ". " + text.databases;
  if (!text.unopened.empty()) line += ", " + text.unopened;
  line += ".";
  if (!text.stopped.empty()) line += " " + text.stopped + ".";
  return line;
}

}  // namespace vorlacim
