#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <string>

#include "data_module.h"
#include "form1.h"
#include "restore_run.h"
#include "settings.h"

class QLabel;
class QPlainTextEdit;

namespace vorlacim::test {

// The window with its data module and engine, made in the program's order
// and let go in the reverse.
class WindowHarness {
 public:
  explicit WindowHarness(const Settings& settings);
  ~WindowHarness();

  app::TForm1& form() { return form_; }
  RestoreEngine& engine() { return engine_; }
  QPlainTextEdit* pane() const;
  QString PaneText() const;
  QString Status() const;
  QString Summary() const;      // the summary panel as plain text
  QString SummaryHtml() const;  // and as shown
  // Shows the window and waits until it has the focus.
  bool ShowActive();
  // Types the period's digits into the two date fields.
  void TypePeriod(const char* first, const char* last);
  // Waits for the run going on to end; false on a timeout.
  bool WaitForRunEnd(int timeout_ms = 60000);

 private:
  app::TForm1 form_;
  TDM dm_;
  RestoreEngine engine_;
};

// Records the period a run was given, its dates as "dd/mm/yy", and can hold
// the worker until released.
class RunProbe {
 public:
  explicit RunProbe(app::TForm1& form, bool hold = false);
  ~RunProbe() { Release(); }  // never leave a worker waiting

  int Runs() const;
  std::string First() const;
  std::string Last() const;
  bool WaitHeld(int timeout_ms = 10000) const;  // the worker is in the hook
  void Release();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool hold_;
  bool released_ = false;
  int runs_ = 0;
  std::string first_, last_;
};

// Closes the message box that opens while it lives, recording what it said:
// with the button whose caption is `button` (mnemonic left out), or accepted.
class MessageBoxCloser : public QObject {
 public:
  explicit MessageBoxCloser(QString button = QString());
  int Seen() const { return seen_; }
  QString Text() const { return text_; }
  QMessageBox::Icon Icon() const { return icon_; }

 private:
  void Poll();

  QTimer timer_;
  QString button_;
  int seen_ = 0;
  QString text_;
  QMessageBox::Icon icon_ = QMessageBox::NoIcon;
};

}  // namespace vorlacim::test
