/*
 * Lets a test drive the restore window and watch its run. The harness owns form, data module and
 * engine and finds widgets by object name; the probe hooks the start of a run on the worker's
 * side; the closer answers modal boxes from a timer. Probe state is shared between threads under
 * one mutex, so a test can start a run, wait until it is held, look, release it and wait for the
 * end.
 */
#include "window_harness.h"

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <chrono>
#include <cstdio>

#include "date_field.h"
#include "run_worker.h"

namespace vorlacim::test {

WindowHarness::WindowHarness(const Settings& settings) : dm_(settings), engine_(dm_, settings) {
  form_.SetEngine(&engine_);
}

// The form is declared first and so destroyed last; without this it would outlive the engine it
// points to.
WindowHarness::~WindowHarness() { form_.SetEngine(nullptr); }

QPlainTextEdit* WindowHarness::pane() const { return form_.findChild<QPlainTextEdit*>("mmo1"); }

QString WindowHarness::PaneText() const { return pane()->toPlainText(); }

QString WindowHarness::Status() const { return form_.findChild<QLabel*>("status")->text(); }

QString WindowHarness::SummaryHtml() const { return form_.findChild<QLabel*>("summary")->text(); }

QString WindowHarness::Summary() const {
  QTextDocument document;
  document.setHtml(SummaryHtml());
  return document.toPlainText();
}

bool WindowHarness::ShowActive() {
  form_.show();
  form_.activateWindow();
  return QTest::qWaitForWindowActive(&form_);
}

void WindowHarness::TypePeriod(const char* first, const char* last) {
  QTest::keyClicks(form_.medt1(), first);
  QTest::keyClicks(form_.medt2(), last);
}

bool WindowHarness::WaitForRunEnd(int timeout_ms) {
  // qWait runs the event loop between looks, so the window keeps working while the test waits.
  QDeadlineTimer deadline(timeout_ms);
  while (form_.Running() && !deadline.hasExpired()) QTest::qWait(10);
  // The ending is handled on the GUI thread after the worker stops.
  QTest::qWait(10);
  return !form_.Running();
}

RunProbe::RunProbe(app::TForm1& form, bool hold) : hold_(hold) {
  form.Runs()->SetStartHook([this](const Period& period) {
    const auto shown = [](const DateTime& d) {
      char text[16];
      // 5 March 2024 gives "05/03/24".
      std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.day, d.month, d.year % 100);
      return std::string(text);
    };
    std::unique_lock lock(mutex_);
    ++runs_;
    first_ = shown(period.first);
    last_ = shown(period.last);
    changed_.notify_all();
    // Waiting gives up the mutex, so the getters work while the worker is held; an earlier Release
    // passes straight through.
    if (hold_) changed_.wait(lock, [this] { return released_; });
  });
}

int RunProbe::Runs() const {
  std::lock_guard lock(mutex_);
  return runs_;
}

std::string RunProbe::First() const {
  std::lock_guard lock(mutex_);
  return first_;
}

std::string RunProbe::Last() const {
  std::lock_guard lock(mutex_);
  return last_;
}

bool RunProbe::WaitHeld(int timeout_ms) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return runs_ > 0; });
}

void RunProbe::Release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

MessageBoxCloser::MessageBoxCloser(QString button) : button_(std::move(button)) {
  connect(&timer_, &QTimer::timeout, this, &MessageBoxCloser::Poll);
  // The timer also fires inside a modal box's own event loop.
  timer_.start(20);
}

void MessageBoxCloser::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr) return;
  ++seen_;
  text_ = box->text();
  icon_ = box->icon();
  for (QAbstractButton* choice : box->buttons()) {
    // text() returns a copy: "&Sim" matches "Sim" and the caption keeps its mnemonic.
    if (!button_.isEmpty() && choice->text().remove(u'&') == button_) {
      choice->click();
      return;
    }
  }
  box->accept();
}

}  // namespace vorlacim::test
