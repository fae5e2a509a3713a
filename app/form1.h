#pragma once

#include <QMainWindow>

#include <memory>

#include "activation_tracker.h"
#include "restore_run.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWindow;

namespace vorlacim::app {

class DateField;
class RunController;

// The operator's window: the period, the button that restores its orders and
// the run log.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The engine is created after the window; the window drives it but does
  // not own it. SetEngine(nullptr) waits for a run still going and lets go.
  void SetEngine(RestoreEngine* engine);
  RunController* Runs() const { return runs_.get(); }
  bool Running() const;

  DateField* medt1() const { return medt1_; }
  DateField* medt2() const { return medt2_; }
  QPushButton* btn1() const { return btn1_; }
  QCheckBox* chk1() const { return chk1_; }

 public slots:
  void FormActivate();
  void btn1Click();
  void btn2Click();

 signals:
  // A run ended and the window has shown how (after the failure report closed).
  void RunFinished(bool completed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // FormClose

 private:
  bool medt1KeyPress(QKeyEvent* key);
  bool medt2KeyPress(QKeyEvent* key);
  // Enter in a date field: on to `next` unless the field must keep the focus.
  void EnterIn(DateField* field, QWidget* next);
  void FocusWindowChanged(QWindow* window);

  void AppendLines(const QStringList& lines);
  void ShowProgress(const RunProgress& progress);
  void RunCompleted(const RunOutcome& outcome);
  void RunFailed(const QString& message);
  void EndRun(bool completed);
  void SetStatus(const QString& text);
  // What the run did, beside the status line; `lead` comes before the counts.
  void ShowSummary(const RunSummary& summary, const QString& lead = QString());

  QPushButton* btn1_ = nullptr;
  DateField* medt1_ = nullptr;
  DateField* medt2_ = nullptr;
  QPlainTextEdit* mmo1_ = nullptr;
  QPushButton* btn2_ = nullptr;
  QCheckBox* chk1_ = nullptr;  // the preview: everything but the INSERTs
  QLabel* lbl1_ = nullptr;
  QLabel* lbl2_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* summary_ = nullptr;

  RestoreEngine* engine_ = nullptr;
  std::unique_ptr<RunController> runs_;
  ActivationTracker activation_;
  bool shown_once_ = false;
  bool close_pending_ = false;
  bool reporting_failure_ = false;
  bool previewing_ = false;  // the run going on (or just ended) is a preview
  RunSummary last_counts_;   // from the latest progress: what a failed run did before it stopped
};

}  // namespace vorlacim::app
