/*
 * Tallies the events of a restore run and turns the tallies into Portuguese text for the operator.
 * Count feeds one RunSummary, raising counters and keeping some events as reasons; the totals and
 * Incomplete are worked out from those counters on each call, so nothing has to be kept in step.
 * DescribeSummary builds the text through one helper per piece, where an empty string means
 * nothing to tell, and SummaryLine joins the pieces. DescribeReasons and ReasonsText do the same
 * for the kept events. Rows and nouns are matched to kSummaryTables by index alone.
 */
#include "run_summary.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "text_encoding.h"

namespace vorlacim {
namespace {

// Both forms are spelled out because the plurals are not regular ("item", "itens"); the gender
// decides the ending of the participle in RowsPiece.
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
    // The last part is tested first, so two parts give "a e b" with no comma.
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

// `count` picks which counter of a row to list, so restored and refused rows share the same
// wording and agreement.
template <typename Count>
Listed ListRows(const RunSummary& summary, Count count) {
  Listed listed;
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < kSummaryTables.size(); ++i) {
    const long n = count(summary.rows[i]);
    if (n == 0) continue;
    parts.push_back(Counted(n, kRowNouns[i]));
    listed.plural = listed.plural || n > 1;
    // One masculine noun turns this false for good: "2 entregas e 1 item" is masculine. An empty
    // list leaves it true, so callers look at the text first.
    listed.feminine = listed.feminine && kRowNouns[i].feminine;
  }
  // Two nouns of one each still take a plural verb: "1 pedido e 1 item seriam restaurados".
  listed.plural = listed.plural || parts.size() > 1;
  listed.text = JoinList(parts);
  return listed;
}

std::string RowsPiece(const RunSummary& summary) {
  const Listed listed = ListRows(summary, [](const RowCounts& c) { return c.restored; });
  // Zero counts are skipped in ListRows, so empty text means no row of any table.
  if (listed.text.empty()) {
    return summary.preview ? "Nenhum registro seria restaurado" : "Nenhum registro restaurado";
  }
  // Several nouns of both genders take the masculine.
  std::string participle = listed.feminine ? "restaurada" : "restaurado";
  if (listed.plural) participle += "s";
  if (summary.preview) return listed.text + (listed.plural ? " seriam " : " seria ") + participle;
  return listed.text + " " + participle;
}

// Wider than Incomplete: divergent orders and a single unopened database count here too, because
// "nenhuma falha" must not stand beside either of them.
bool NothingFailed(const RunSummary& summary) {
  return summary.Failed() == 0 && summary.Unread() == 0 && summary.damaged == 0 && summary.divergent == 0 &&
         summary.databases_not_opened == 0;
}

std::string FailuresPiece(const RunSummary& summary) {
  if (summary.preview) return {};
  if (NothingFailed(summary)) return summary.ended_on_failure ? "nenhum registro recusado" : "nenhuma falha";
  const long failed = summary.Failed();
  // Something else went wrong but no INSERT was refused, as with 2 failed reads. The piece stays
  // empty, and the other pieces tell of it.
  if (failed == 0) return {};
  const Listed listed = ListRows(summary, [](const RowCounts& c) { return c.failed; });
  return std::to_string(failed) + (failed == 1 ? " falha (" : " falhas (") + listed.text + "; ver o log)";
}

// As kSummaryTables, for the reads by table.
constexpr std::string_view kReadNouns[] = {"de pedidos", "de entregas", "de itens", "de fórmulas",
                                           "de componentes"};

std::string UnreadPiece(const RunSummary& summary) {
  const long unread = summary.Unread();
  if (unread == 0) return {};
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < kSummaryTables.size(); ++i) {
    const long n = summary.rows[i].unread;
    if (n > 0) parts.push_back(std::to_string(n) + " " + std::string(kReadNouns[i]));
  }
  // The total and the list come from the same rows, so they add up: 3 reads as "2 de itens e 1 de
  // fórmulas".
  return std::to_string(unread) + (unread == 1 ? " leitura do backup falhou (" : " leituras do backup falharam (") +
         JoinList(parts) + "; ver o log)";
}

std::string DamagedPiece(const RunSummary& summary) {
  const long n = summary.damaged;
  if (n == 0) return {};
  return std::to_string(n) + (n == 1 ? " pedido não lido por inteiro" : " pedidos não lidos por inteiro") +
         " (ver o log)";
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

// The text has no noun of its own: it reads on from DatabasesPiece, after the comma SummaryLine
// puts between them.
std::string UnopenedPiece(const RunSummary& summary) {
  const int n = summary.databases_not_opened;
  if (n == 0) return {};
  std::string text = std::to_string(n) + (n == 1 ? " que não pôde ser aberto" : " que não puderam ser abertos");
  std::string notes;
  if (summary.databases_not_answering > 0) notes = std::to_string(summary.databases_not_answering) + " sem resposta";
  if (summary.databases_without_engine > 0) {
    // The std::string is needed: without it this would add two character pointers, which does not
    // compile.
    notes += (notes.empty() ? "" : "; ") + std::string("o motor embutido do Firebird não está instalado");
  }
  if (!notes.empty()) text += " (" + notes + ")";
  return text;
}

std::string UncheckedPiece(const RunSummary& summary) {
  if (!summary.runs_unchecked) return {};
  return "Não foi possível ver se outra restauração estava em andamento (as tabelas de monitoramento do banco "
         "de dados não puderam ser lidas)";
}

// Each part brings its own leading separator, so callers append the result directly, and an event
// with neither key nor backup adds nothing.
std::string Where(const RunEvent& event) {
  std::string text;
  const std::string key = KeyText(event.key);
  if (!key.empty()) text += ", pedido " + Cp1252ToUtf8(key);
  if (!event.backup.empty()) text += " em " + Cp1252ToUtf8(event.backup);
  return text;
}

std::string What(const RunEvent& event) {
  // An event without a table gives an empty name here, while Count needs the table for restored,
  // refused and failed-read events.
  const std::string table = event.table != nullptr ? std::string(event.table->name) : std::string();
  switch (event.kind) {
    case RunEventKind::Refused: return "INSERT recusado em " + table + Where(event);
    case RunEventKind::FailedRead: return "Leitura de " + table + " falhou" + Where(event);
    case RunEventKind::Damaged: return "Pedido não lido por inteiro (leitura de " + table + ")" + Where(event);
    case RunEventKind::NotOpened: return "Banco de backup não aberto: " + Cp1252ToUtf8(event.backup);
    case RunEventKind::NotAnswering: return "Estação sem resposta: " + Cp1252ToUtf8(event.backup);
    case RunEventKind::Restored:
    // Count keeps neither kind as a reason; they are listed so that the switch names them.
    case RunEventKind::Divergent: break;
  }
  return table + Where(event);
}

}  // namespace

RowCounts& RunSummary::Of(const Table& table) {
  // The cast only takes off the const added on this line to reach the other overload; the object
  // itself is not const here.
  return const_cast<RowCounts&>(static_cast<const RunSummary&>(*this).Of(table));
}

const RowCounts& RunSummary::Of(const Table& table) const {
  for (std::size_t i = 0; i < kSummaryTables.size(); ++i) {
    // Tables are matched by address, not by name, so a copy of a listed table is not found and
    // ends in the logic_error below.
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
    // A station that does not answer is also a database not opened, so it raises both counters,
    // and the first stays a part of the second.
    case RunEventKind::NotAnswering: ++databases_not_answering; [[fallthrough]];
    case RunEventKind::NotOpened:
      ++databases_not_opened;
      if (event.reason.engine_missing) ++databases_without_engine;
      reasons.push_back(event);
      // Returns before the limit below, so these reasons are kept however many there are.
      return;
  }
  // The limit is per kind: after three refused INSERTs a fourth raises `failed` to 4 but keeps no
  // reason, while a first failed read is still kept.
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
  // Without the first test a run that scanned nothing would match as 0 == 0. With 3 scanned, 2
  // unopened do not make the run incomplete, but 3 do.
  const bool none_opened = databases_scanned > 0 && databases_not_opened == databases_scanned;
  return Failed() > 0 || Unread() > 0 || damaged > 0 || none_opened;
}

long RunSummary::Failed() const {
  long total = 0;
  for (const RowCounts& c : rows) total += c.failed;
  return total;
}

SummaryText DescribeSummary(const RunSummary& summary) {
  // The order must follow the fields of SummaryText: all are strings, so two swapped pieces would
  // still compile.
  return {RowsPiece(summary),     FailuresPiece(summary),  UnreadPiece(summary),
          DamagedPiece(summary),  DivergentPiece(summary), DatabasesPiece(summary),
          UnopenedPiece(summary), StoppedPiece(summary),   UncheckedPiece(summary)};
}

std::vector<ReasonText> DescribeReasons(const RunSummary& summary) {
  std::vector<ReasonText> texts;
  for (const RunEvent& event : summary.reasons) {
    texts.push_back({What(event), event.reason.explanation, event.reason.message});
  }
  return texts;
}

std::string ReasonsText(const RunSummary& summary, std::string_view indent) {
  std::string text;
  const std::string inner = std::string(indent) + "  ";
  for (const ReasonText& reason : DescribeReasons(summary)) {
    text.append(indent).append(reason.what).append(": ").append(reason.explanation).append("\n");
    // A message that only repeats the explanation is not printed twice.
    if (reason.detail.empty() || reason.detail == reason.explanation) continue;
    text.append(inner).append("Detalhe: ");
    for (const char c : reason.detail) {
      text += c;
      // The indent goes in after each line break, so further lines stay under "Detalhe:". Going
      // byte by byte is fine in UTF-8, where a line break is never part of a longer character.
      if (c == '\n') text += inner;
    }
    text += '\n';
  }
  return text;
}

std::string SummaryLine(const RunSummary& summary) {
  const SummaryText text = DescribeSummary(summary);
  std::string line = text.rows;
  for (const std::string* piece : {&text.failures, &text.unread, &text.damaged, &text.divergent}) {
    // The separator is added only with a piece, giving "1 pedido restaurado; 1 falha (1 item; ver
    // o log)" when the other three are empty.
    if (!piece->empty()) line += "; " + *piece;
  }
  line += ". " + text.databases;
  if (!text.unopened.empty()) line += ", " + text.unopened;
  line += ".";
  if (!text.stopped.empty()) line += " " + text.stopped + ".";
  if (!text.unchecked.empty()) line += " " + text.unchecked + ".";
  return line;
}

}  // namespace vorlacim
