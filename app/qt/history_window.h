#pragma once

#include <QDialog>

#include <filesystem>
#include <functional>
#include <vector>

#include "history_list.h"

class QLabel;
class QTreeWidget;

namespace vorlacim::app {

// The list of past runs beside the main window, not modal: a run may go on
// while it is open. Enter or a double click on a run opens its log and its
// sheet.
class HistoryWindow : public QDialog {
  Q_OBJECT

 public:
  explicit HistoryWindow(QWidget* parent);

  // Shows the list as the form has just read it.
  void Show(const form::HistoryList& list);

 private:
  void OpenRow(int row);

  QLabel* heading_ = nullptr;
  QTreeWidget* rows_ = nullptr;
  std::vector<std::vector<std::filesystem::path>> files_;  // by row
};

// Opens a file with the system's own program for its kind (xdg-open).
bool OpenWithSystem(const std::filesystem::path& file);  // false: not started

}  // namespace vorlacim::app
