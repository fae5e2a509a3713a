#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure_text.h"
#include "restore_run.h"

// The window's own texts, in UTF-8, for any toolkit to show.
namespace vorlacim::form {

inline constexpr const char* kTitle = "Restauração de Pedidos";
inline constexpr const char* kDateRefused = "Data inválida: informe os dois dígitos do ano.";
inline constexpr const char* kCloseQuestion =
    "Interromper a restauração em andamento? O pedido atual será concluído.";
inline constexpr int kProgressSteps = 1000;

// A run-log entry as the pane shows it: decoded from the single-byte text, a
// carriage return inside it (alone or before a line feed) one line break "\n".
std::string DisplayLine(const std::string& entry);

// The status line.
std::string StartText(RunMode mode, std::string_view first, std::string_view last);
std::string ProgressText(const RunProgress& progress);
std::string StoppingText(RunMode mode, bool closing);
std::string EndText(const RunOutcome& outcome);
std::string FailureStatus(RunMode mode, std::string_view explanation);
// While a statement has been running for more than two seconds.
std::optional<std::string> WaitText(std::chrono::steady_clock::duration elapsed);

// Where the progress bar stands, 0 to kProgressSteps.
int ProgressSteps(const RunProgress& progress);

// The report a failure that ended the run opens: what happened in
// Portuguese, the database client's own message as the detail, the counts.
std::string FailureReport(RunMode mode, const FailureText& failure, const RunSummary& so_far);

// The summary panel: lines of pieces, each shown plain, strong or as an alarm (red).
struct SummaryPiece {
  enum class Look { Plain, Strong, Alarm };
  Look look = Look::Plain;
  std::string text;
  bool operator==(const SummaryPiece&) const = default;
};
using SummaryRow = std::vector<SummaryPiece>;
// `lead` comes before the counts ("Até a falha: "); a stopped run's lead says so.
std::vector<SummaryRow> SummaryRows(const RunSummary& summary, std::string_view lead = {});
// The kept reasons under "Detalhes:", for the summary panel's tooltip: what
// failed and where, the explanation, the client's message indented below;
// empty when no reason is kept.
std::string SummaryDetails(const RunSummary& summary);
// The summary as one plain text, a line break between the lines.
std::string PlainText(const std::vector<SummaryRow>& lines);

// What comes before the counts of a run a failure ended.
std::string FailureLead();

}  // namespace vorlacim::form
