/*
 * Turns the state of a run into the window's Portuguese UTF-8 texts, with nothing kept between
 * calls. One group words the status line from the start of a run to its end or failure, with the
 * preview mode choosing the verbs. The other builds the summary as rows of styled pieces, which
 * PlainText flattens to a string. The failure report and the summary panel can share FailureLead,
 * so both introduce the counts of a broken run alike.
 */
#include "form_texts.h"

#include "run_summary.h"
#include "text_encoding.h"

namespace vorlacim::form {
namespace {

bool IsPreview(RunMode mode) { return mode == RunMode::Preview; }

}  // namespace

// Converting first is harmless to the byte scan below: no byte of a multi-byte UTF-8 character
// equals a carriage return. Both "a\r\nb" and "a\rb" become "a\nb", and a line feed on its own
// passes through unchanged.
std::string DisplayLine(const std::string& entry) {
  const std::string text = Cp1252ToUtf8(entry);
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      line += text[i];
      continue;
    }
    line += '\n';
    // Skips the line feed of a pair, which would otherwise add a second, empty line.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return line;
}

std::string StartText(RunMode mode, std::string_view first, std::string_view last) {
  const std::string period = std::string(first) + " a " + std::string(last);
  if (IsPreview(mode)) return "Simulando a restauração dos pedidos de " + period + " (nada será gravado)...";
  return "Restaurando os pedidos de " + period + "...";
}

std::string ProgressText(const RunProgress& p) {
  // How many orders the backup holds is known once its period query has ended.
  const std::string of = p.orders > 0 ? " de " + std::to_string(p.orders) : "";
  return "Banco " + std::to_string(p.database) + " de " + std::to_string(p.databases) + ", pedido " +
         std::to_string(p.order) + of + ", " +
         std::to_string(p.summary.Restored()) +
         (p.summary.preview ? " registros seriam restaurados" : " registros restaurados");
}

std::string StoppingText(RunMode mode, bool closing) {
  std::string text = IsPreview(mode) ? "Interrompendo a simulação" : "Interrompendo a restauração";
  if (closing) text += " para fechar";
  return text + ": o pedido atual será concluído...";
}

std::string EndText(const RunOutcome& outcome) {
  // A preview returns here, before the log file's fields are looked at; only a real run reports
  // whether its log was written, and where.
  if (outcome.summary.preview) {
    return outcome.stopped ? "Simulação interrompida pelo operador: nada foi gravado."
                           : "Simulação concluída: nada foi gravado no banco de dados nem no arquivo de log.";
  }
  const std::string ended = outcome.stopped ? "Restauração interrompida pelo operador" : "Restauração concluída";
  const std::string file = Utf8FromPath(outcome.error_log_file);
  if (outcome.error_log_written) return ended + ". Log gravado em " + file;
  return ended + ", mas o log não foi gravado em " + file + ": " + outcome.error_log_problem;
}

std::string FailureStatus(RunMode mode, std::string_view explanation) {
  return (IsPreview(mode) ? "Simulação interrompida por uma falha: " : "Restauração interrompida por uma falha: ") +
         std::string(explanation);
}

std::optional<std::string> WaitText(std::chrono::steady_clock::duration elapsed) {
  // The command line's notice, so both programs say the same.
  std::string notice = WaitNotice(elapsed);
  // WaitNotice says "nothing to tell yet" with an empty string; callers get nullopt instead, so
  // they never show a blank notice.
  if (notice.empty()) return std::nullopt;
  return notice;
}

// Each database has an equal share of the bar, filled by its orders. Database 2 of 4 at order 50
// of 200 gives 1 + 0.25 = 1.25, then 1.25 / 4 * 1000 = 312 after truncation. While the order count
// is still 0, the bar waits at the start of the database's share.
int ProgressSteps(const RunProgress& p) {
  if (p.databases <= 0) return 0;
  double done = p.database - 1;
  if (p.orders > 0) done += static_cast<double>(p.order) / static_cast<double>(p.orders);
  return static_cast<int>(done / p.databases * kProgressSteps);
}

std::string FailureLead() { return "Até a falha: "; }

std::string FailureReport(RunMode mode, const FailureText& failure, const RunSummary& so_far) {
  std::string text = IsPreview(mode) ? "A simulação foi interrompida por uma falha:\n\n"
                                     : "A restauração foi interrompida por uma falha:\n\n";
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of +.
  text.append(failure.explanation).append("\n\n");
  if (!failure.detail.empty()) text.append("Detalhe: ").append(failure.detail).append("\n\n");
  text.append(FailureLead()).append(SummaryLine(so_far));
  return text;
}

// Builds two rows, counts and databases, plus a third when something is unchecked. Separators are
// pieces of their own in the plain look, so the alarm colour covers only the words that deserve
// it.
std::vector<SummaryRow> SummaryRows(const RunSummary& summary, std::string_view lead) {
  using Look = SummaryPiece::Look;
  const SummaryText text = DescribeSummary(summary);
  SummaryRow rows;
  if (!text.stopped.empty()) rows.push_back({Look::Plain, text.stopped + ": "});
  if (!lead.empty()) rows.push_back({Look::Plain, std::string(lead)});
  rows.push_back({Look::Strong, text.rows});
  if (!text.failures.empty()) {
    rows.push_back({Look::Plain, "; "});
    // The failures text can be present with a failed count of zero; it then stays plain.
    rows.push_back({summary.Failed() > 0 ? Look::Alarm : Look::Plain, text.failures});
  }
  // An empty piece is skipped together with its "; ", so no separator is left dangling.
  for (const std::string* piece : {&text.unread, &text.damaged, &text.divergent}) {
    if (piece->empty()) continue;
    rows.push_back({Look::Plain, "; "});
    rows.push_back({Look::Alarm, *piece});
  }
  rows.push_back({Look::Plain, "."});
  SummaryRow databases{{Look::Plain, text.databases}};
  if (!text.unopened.empty()) {
    databases.push_back({Look::Plain, ", "});
    databases.push_back({Look::Alarm, text.unopened});
  }
  databases.push_back({Look::Plain, "."});
  if (text.unchecked.empty()) return {rows, databases};
  return {rows, databases, {{Look::Alarm, text.unchecked + "."}}};
}

std::string SummaryDetails(const RunSummary& summary) {
  const std::string reasons = ReasonsText(summary);
  if (reasons.empty()) return {};
  // Drops the last character of the reasons; the check above keeps size() - 1 from wrapping around
  // on an empty string.
  return "Detalhes:\n" + reasons.substr(0, reasons.size() - 1);
}

// Looks are lost here, and the last line gets no break after it.
std::string PlainText(const std::vector<SummaryRow>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    for (const SummaryPiece& piece : lines[i]) text += piece.text;
  }
  return text;
}

}  // namespace vorlacim::form
