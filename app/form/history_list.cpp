/*
 * Turns the records of a history folder into display rows and words the texts around them.
 * SetFolderOf stores either the folder or the reason it has none, and Load then rebuilds the rows
 * from it. Heading and FilesToOpen answer from that stored state without reading the folder again,
 * so Load must run first.
 */
#include "history_list.h"

#include "text_encoding.h"

namespace vorlacim::form {

std::string OutcomeText(RecordOutcome outcome, bool in_progress) {
  if (outcome == RecordOutcome::InProgress && !in_progress) return "não terminou: o programa foi encerrado";
  return std::string(OutcomeName(outcome));
}

void HistoryList::SetFolderOf(const RestoreEngine& engine) {
  try {
    folder_ = engine.HistoryFolder();
    unplaced_.clear();
  } catch (const std::exception& unmapped) {
    folder_.clear();
    unplaced_ = unmapped.what();
  }
}

void HistoryList::Load(bool run_going) {
  rows_.clear();
  // The rows are already cleared, so none from an earlier folder remain under the error heading.
  if (!unplaced_.empty()) return;
  bool newest = true;
  for (const PastRun& run : ReadPastRuns(folder_)) {
    HistoryRow row;
    row.cells = {run.started,
                 Cp1252ToUtf8(run.machine),
                 Cp1252ToUtf8(run.period),
                 OutcomeText(run.outcome, run_going && newest),
                 std::to_string(run.restored),
                 std::to_string(run.failures)};
    row.failures_alarm = run.failures > 0;
    row.log_file = run.log_file;
    row.sheet_file = run.sheet_file;
    rows_.push_back(std::move(row));
    newest = false;
  }
}

std::string HistoryList::Heading() const {
  if (!unplaced_.empty()) return "O histórico não pode ser lido: " + unplaced_;
  const std::string folder = Utf8FromPath(folder_);
  if (rows_.empty()) return "Nenhuma restauração registrada em " + folder + ".";
  const std::string count = rows_.size() == 1 ? "1 restauração" : std::to_string(rows_.size()) + " restaurações";
  return count + " em " + folder + ", a mais recente primeiro.";
}

std::vector<std::filesystem::path> HistoryList::FilesToOpen(std::size_t row) const {
  // A stale or missing selection yields no files.
  if (row >= rows_.size()) return {};
  return {rows_[row].log_file, rows_[row].sheet_file};
}

std::string OpenFailedText(const std::filesystem::path& file) {
  return "Não foi possível abrir " + Utf8FromPath(file) +
         " com o programa do sistema (no Debian, ele vem do pacote xdg-utils).";
}

}  // namespace vorlacim::form
