#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "restore_run.h"
#include "run_history.h"

// The list of past runs that the "Histórico" button opens, without its
// toolkit: read from the history folder, newest first, every text in UTF-8.
namespace vorlacim::form {

inline constexpr const char* kHistoryTitle = "Histórico de restaurações";
inline constexpr const char* kHistoryHint =
    "Enter ou duplo clique abre o registro e a planilha da restauração escolhida.";

inline constexpr std::size_t kHistoryColumns = 6;
inline constexpr std::array<std::string_view, kHistoryColumns> kHistoryHeadings = {
    "Data e hora", "Estação", "Período", "Resultado", "Restaurados", "Falhas"};
// The columns' widths at 96 DPI; the view scales them as it scales the window.
inline constexpr std::array<int, kHistoryColumns> kHistoryWidths = {150, 110, 150, 240, 90, 70};
inline constexpr std::size_t kFailuresColumn = 5;
// The list window's size at 96 DPI.
inline constexpr int kHistoryWidth = 840;
inline constexpr int kHistoryHeight = 420;

struct HistoryRow {
  std::array<std::string, kHistoryColumns> cells;
  bool failures_alarm = false;  // the failures in red
  std::filesystem::path log_file;
  std::filesystem::path sheet_file;
};

class HistoryList {
 public:
  void SetFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  // The engine's history folder; one the drive map does not place is told
  // by Heading() instead of a list.
  void SetFolderOf(const RestoreEngine& engine);

  // Reads the folder again. While `run_going`, the newest record without an
  // end is the run in progress; any other such record is a run whose
  // program was ended before it finished.
  void Load(bool run_going);
  const std::vector<HistoryRow>& Rows() const { return rows_; }
  // What the list says above its rows: how many, or that there are none.
  std::string Heading() const;

  // Enter or a double click on a row: its files, for the view to open with
  // the system's own program; none for a row that is not there.
  std::vector<std::filesystem::path> FilesToOpen(std::size_t row) const;

 private:
  std::filesystem::path folder_;
  std::string unplaced_;  // why the folder has no place here (UTF-8)
  std::vector<HistoryRow> rows_;
};

// Told when the system's program for a record's file could not be started
// (no xdg-open on Debian, no program for the file's type on Windows).
std::string OpenFailedText(const std::filesystem::path& file);

// "concluída", "em andamento", ... as the list's outcome column says it.
std::string OutcomeText(RecordOutcome outcome, bool in_progress);

}  // namespace vorlacim::form
