/*
 * Lists past runs in a dialog that is filled anew each time it is shown. Show builds the rows and,
 * at the same index, the files that belong to each; activating a row leads to OpenRow, which hands
 * those files to the system. Rows and files_ must therefore keep the same order.
 */
#include "history_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "form_layout.h"
#include "form_texts.h"
#include "text_encoding.h"

namespace vorlacim::app {
namespace {

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

// True means that xdg-open was started, not that the file opened; nothing waits for it. The path
// is a separate argument, so blanks in it need no quoting.
bool OpenWithSystem(const std::filesystem::path& file) {
  return QProcess::startDetached(QStringLiteral("xdg-open"), {Text(Utf8FromPath(file))});
}

HistoryWindow::HistoryWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("historyWindow"));
  setWindowTitle(Text(form::kHistoryTitle));
  setModal(false);
  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("historyHeading"));
  rows_ = new QTreeWidget(this);
  rows_->setObjectName(QStringLiteral("historyList"));
  rows_->setRootIsDecorated(false);
  // Lets the tree take one row's height for all instead of measuring each.
  rows_->setUniformRowHeights(true);
  rows_->setAllColumnsShowFocus(true);
  QStringList headings;
  for (std::string_view heading : form::kHistoryHeadings) headings << Text(heading);
  rows_->setHeaderLabels(headings);
  for (std::size_t i = 0; i < form::kHistoryColumns; ++i) {
    rows_->setColumnWidth(static_cast<int>(i), form::kHistoryWidths[i]);
  }
  auto* hint = new QLabel(Text(form::kHistoryHint), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(rows_, 1);
  layout->addWidget(hint);
  // Enter and a double click both activate a row.
  connect(rows_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item, int) { OpenRow(rows_->indexOfTopLevelItem(item)); });
  resize(form::kHistoryWidth, form::kHistoryHeight);
}

void HistoryWindow::Show(const form::HistoryList& list) {
  heading_->setText(Text(list.Heading()));
  rows_->clear();
  files_.clear();
  const QColor alarm(form::kAlarm.red, form::kAlarm.green, form::kAlarm.blue);
  for (std::size_t i = 0; i < list.Rows().size(); ++i) {
    const form::HistoryRow& row = list.Rows()[i];
    // Giving the tree as parent appends the item, so row i matches files_[i] as long as the tree
    // is not sorted.
    auto* item = new QTreeWidgetItem(rows_);
    for (std::size_t c = 0; c < form::kHistoryColumns; ++c) item->setText(static_cast<int>(c), Text(row.cells[c]));
    // Counted from the end: with eight columns, the first of these would be index 6.
    for (std::size_t c : {form::kHistoryColumns - 2, form::kFailuresColumn}) {
      item->setTextAlignment(static_cast<int>(c), Qt::AlignRight | Qt::AlignVCenter);
    }
    if (row.failures_alarm) {
      item->setForeground(static_cast<int>(form::kFailuresColumn), alarm);
      QFont bold = item->font(static_cast<int>(form::kFailuresColumn));
      bold.setBold(true);
      item->setFont(static_cast<int>(form::kFailuresColumn), bold);
    }
    files_.push_back(list.FilesToOpen(i));
  }
  // A current row lets Enter work at once; an empty list has none to select.
  if (rows_->topLevelItemCount() > 0) rows_->setCurrentItem(rows_->topLevelItem(0));
  // The dialog may already be open behind another window, where show() alone would not bring it
  // forward.
  show();
  raise();
  activateWindow();
  rows_->setFocus();
}

// An item that is not a top-level row gives -1 and is ignored.
void HistoryWindow::OpenRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= files_.size()) return;
  for (const auto& file : files_[static_cast<std::size_t>(row)]) {
    if (!OpenWithSystem(file)) {
      // The next file would fail the same way: told once.
      QMessageBox::warning(this, Text(form::kTitle), Text(form::OpenFailedText(file)));
      return;
    }
  }
}

}  // namespace vorlacim::app
