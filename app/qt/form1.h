#pragma once

#include <QMainWindow>

#include <memory>

#include "activation_tracker.h"
#include "form_view.h"
#include "restore_form.h"
#include "restore_run.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWindow;

namespace vorlacim::app {

class DateField;
class HistoryWindow;

// The operator's window: the period, the button that restores its orders and
// the run log. A view over the form, which holds what it does.
class TForm1 : public QMainWindow, private form::FormView {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The engine is created after the window; the window drives it but does
  // not own it. SetEngine(nullptr) waits for a run still going and lets go.
  void SetEngine(RestoreEngine* engine);
  form::RunWorker* Runs() const { return form_.Runs(); }
  bool Running() const { return form_.Running(); }

  DateField* medt1() const { return medt1_; }
  DateField* medt2() const { return medt2_; }
  QPushButton* btn1() const { return btn1_; }
  QCheckBox* chk1() const { return chk1_; }
  HistoryWindow* History() const { return history_; }  // null until first opened

 public slots:
  void FormActivate();
  void btn1Click();
  void btn2Click();
  void btn3Click();  // Parar
  void btnHistoryClick();
  // The session ends the program (SIGTERM): closing, answered Sim.
  void Terminate();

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
  void FocusWindowChanged(QWindow* window);

  // Does what the form asked for and shows its texts and flags.
  void Apply(form::Update update);
  QWidget* ControlWidget(form::Control control) const;

  // The form's view.
  void ClearPane() override;
  void AppendToPane(const std::vector<std::string>& lines) override;
  void ShowForm() override;
  void Focus(form::Control control, bool along_path) override;
  void ShowFailureReport(const std::string& text) override;
  bool AskClose() override;
  void ShowHistory(const form::HistoryList& list) override;
  void RunEnded(bool completed) override;
  void CloseWindow() override;

  form::RestoreForm form_;
  std::unique_ptr<form::EngineBackend> backend_;

  QPushButton* btn1_ = nullptr;
  DateField* medt1_ = nullptr;
  DateField* medt2_ = nullptr;
  QPlainTextEdit* mmo1_ = nullptr;
  QPushButton* btn2_ = nullptr;
  QPushButton* btn3_ = nullptr;  // Parar
  QCheckBox* chk1_ = nullptr;    // the preview: everything but the INSERTs
  QPushButton* btn_history_ = nullptr;
  HistoryWindow* history_ = nullptr;
  QLabel* lbl1_ = nullptr;
  QLabel* lbl2_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* summary_ = nullptr;
  QTimer* ticks_ = nullptr;  // during a run: the status of a statement that waits

  form::ActivationTracker activation_;
  bool shown_once_ = false;
  bool reporting_failure_ = false;
};

}  // namespace vorlacim::app
