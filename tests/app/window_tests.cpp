/*
 * Tests the restore window by keys, clicks and closes, and the built program as a child process.
 * The in-process run tests build a Pharmacy, put a WindowHarness on its settings, activate the
 * window, fill in a period and press the run button, then compare pane, status line, summary and
 * log file. Where the middle of a run matters, a RunProbe holds the worker and has to be released
 * before the test waits for the end. Activation comes before typing, because it clears the pane
 * and puts the focus on the first date field.
 */
#include "window_tests.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWindow>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "date_field.h"
#include "pharmacy.h"
#include "text_encoding.h"
#include "window_harness.h"
#include "window_options.h"

namespace vorlacim::test {
namespace {

using app::DateField;

QWidget* Focused() { return QApplication::focusWidget(); }

// Keys go to the window, which hands them to the focused widget, as typing does.
void Press(WindowHarness& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // The native window exists only once the form has been shown. Going through it, rather than to a
  // widget, lets Tab, Alt+letter and Escape take their usual way through shortcuts and focus
  // changes.
  QTest::keyClick(w.form().windowHandle(), key, modifiers);
}

// Needs a focused widget, so the window must be active first; the keys follow the focus wherever
// the last Press left it.
void Type(const QString& keys) { QTest::keyClicks(Focused(), keys); }

// Delivers every event already posted, those the delivery posts too: what
// the window was going to do in answer has then been done, with no wait.
void DrainEvents() {
  // The count is fixed, so handlers that keep posting to each other cannot hold the test here for
  // good.
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// Whether the process has blocked SIGTERM in its main thread: from then on
// its own thread takes the signal, whatever the program is doing.
bool TakesItsSignals(qint64 pid) {
  // If the process is gone the file does not open, no line is read and the answer is false, so a
  // caller can simply ask again.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigBlk:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    // Signal n is bit n - 1 of the hexadecimal mask. SIGTERM is 15 on Linux, so a mask of 4000
    // shifted right by 14 leaves 1.
    return (mask >> (SIGTERM - 1) & 1) != 0;
  }
  return false;
}

// Searches the whole tree under the form by type and object name. A wrong name ends the test
// program with that name in the message, so callers use the result without a null check.
template <typename T>
T* Child(WindowHarness& w, const char* name) {
  T* child = w.form().findChild<T*>(name);
  if (child == nullptr) qFatal("no widget named %s", name);
  return child;
}

const QColor kNavy(0, 0, 128);

// Some pixel of the widget as drawn is exactly `colour`.
bool Draws(QWidget* widget, const QColor& colour) {
  // The comparison is exact, so blended edge pixels of smoothed text do not count; one solid pixel
  // of the colour is enough. It serves both ways: navy must be there while a button is enabled and
  // gone once it is disabled.
  const QImage image = widget->grab().toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y).rgb() == colour.rgb()) return true;
    }
  }
  return false;
}

// A period the window lets through to a run.
void SetPeriod(WindowHarness& w) {
  // Sets the texts directly, leaving the focus where it is, for tests that are not about typing.
  Child<DateField>(w, "medt1")->setText(QStringLiteral("01/02/24"));
  Child<DateField>(w, "medt2")->setText(QStringLiteral("15/02/24"));
}

}  // namespace

// Runs before each test function and data row. Several tests close or hide their window, and the
// application they share must not quit when the last one goes.
void WindowTest::init() { QApplication::setQuitOnLastWindowClosed(false); }

void WindowTest::Layout() {
  Pharmacy pharmacy("layout");
  WindowHarness w(pharmacy.settings());
  QCOMPARE(w.form().windowTitle(), QStringLiteral("  Restauração de Pedidos"));
  QCOMPARE(Child<QPushButton>(w, "btn1")->text(), QStringLiteral("Restaurar os pedidos deste período"));
  QVERIFY(Draws(Child<QPushButton>(w, "btn1"), kNavy));
  // Read before the window is activated: activation empties the pane, so this text is only there
  // now.
  QCOMPARE(w.PaneText(), QStringLiteral("mmo1"));
  QCOMPARE(Child<DateField>(w, "medt1")->FieldText(), QStringLiteral("  /  /  "));
  QVERIFY(w.ShowActive());

  // Tab walks the controls in this order and comes round again.
  Child<QPushButton>(w, "btn1")->setFocus();
  // Starting from btn1, five presses of Tab end on btn1 again. btn3 is not in the round, being
  // disabled while no run is going on.
  for (const char* next : {"medt1", "medt2", "mmo1", "btn2", "btn1"}) {
    Press(w, Qt::Key_Tab);
    QCOMPARE(Focused()->objectName(), QString::fromLatin1(next));
  }
  Press(w, Qt::Key_Backtab);
  QCOMPARE(Focused()->objectName(), QStringLiteral("btn2"));

  // At the fonts this machine puts for the captions, a label ends before its field.
  for (const auto& [label, field] : {std::pair{"lbl1", "medt1"}, std::pair{"lbl2", "medt2"}}) {
    const auto* caption = Child<QLabel>(w, label);
    // Measures where the text itself ends, from the left edge plus its width in the label's font,
    // and asks for 4 pixels of air. The check after it does the same for the label's whole box,
    // which may be wider than its text.
    const int drawn_right = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text());
    QVERIFY2(drawn_right + 4 <= Child<QWidget>(w, field)->x(), label);
    QVERIFY2(caption->geometry().right() < Child<QWidget>(w, field)->x(), label);
  }

  // Made smaller than the controls need, the window keeps every one in view.
  w.form().resize(700, 450);
  // The layout follows a resize through the event loop, hence the retry. The status line's top is
  // mapped to the form because its own position is relative to its parent.
  QTRY_VERIFY(Child<QWidget>(w, "summary")->geometry().bottom() < Child<QWidget>(w, "status")->mapTo(&w.form(), QPoint(0, 0)).y());
  const QRect inside = w.form().rect();
  for (const char* name : {"btn1", "medt1", "medt2", "mmo1", "btn2", "btn3", "chk1", "lbl1", "lbl2", "summary",
                           "status", "progress"}) {
    const QWidget* control = Child<QWidget>(w, name);
    // Positions are relative to each parent, so nested controls are mapped to the form before they
    // are compared with its rectangle.
    const QRect at(control->mapTo(&w.form(), QPoint(0, 0)), control->size());
    QVERIFY2(control->isVisible() && inside.contains(at), name);
  }
  // Being in view is not enough for the pane: it has to keep a usable height when the others have
  // taken theirs.
  QVERIFY(Child<QWidget>(w, "mmo1")->height() >= 100);
}

// Walks the whole keyboard route: activation focuses the first field, Enter moves to the second,
// Enter again to the button, and a last Enter presses it.
void WindowTest::KeyboardPathStartsRunWithTypedPeriod() {
  Pharmacy pharmacy("keyboard");
  WindowHarness w(pharmacy.settings());
  RunProbe probe(w.form());
  QVERIFY(w.ShowActive());
  auto* medt1 = Child<DateField>(w, "medt1");
  auto* medt2 = Child<DateField>(w, "medt2");
  auto* btn1 = Child<QPushButton>(w, "btn1");
  QCOMPARE(Focused(), medt1);

  // Only the digits are typed; the field supplies the slashes, so these six keys read 01/02/24.
  Type("010224");
  Press(w, Qt::Key_Return);
  QCOMPARE(Focused(), medt2);
  QCOMPARE(medt1->displayText(), QStringLiteral("01/02/24"));  // Enter added nothing

  Type("150224");
  // The keypad's Enter is a different key code from Return, and both must move the focus on.
  Press(w, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(Focused(), btn1);
  QCOMPARE(medt2->displayText(), QStringLiteral("15/02/24"));

  Press(w, Qt::Key_Return);
  QVERIFY(w.WaitForRunEnd());
  // Exactly one run: the Enters that moved the focus along did not start one as well.
  QCOMPARE(probe.Runs(), 1);
  QCOMPARE(probe.First(), std::string("01/02/24"));
  QCOMPARE(probe.Last(), std::string("15/02/24"));
}

void WindowTest::FieldTextsReachRun_data() {
  QTest::addColumn<QString>("keys1");
  QTest::addColumn<QString>("keys2");
  QTest::addColumn<QString>("shown1");  // without the focus
  QTest::addColumn<QString>("shown2");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("last");
  // Each row gives the keys for both fields, then what the fields show, then the dates the run
  // receives. Here a space stands for a missing tens digit: " 5 324" shows as " 5/ 3/24" and
  // reaches the run as 05/03/24.
  QTest::newRow("blank day and month digits")
      << " 5 324" << "15 324" << " 5/ 3/24" << "15/ 3/24" << "05/03/24" << "15/03/24";
  // A slash typed after one digit closes that part and moves the digit to the units place:
  // "1/1/26" shows as " 1/ 1/26", not as 11 followed by a gap.
  QTest::newRow("slash after one digit")
      << "1/1/26" << "15/1/26" << " 1/ 1/26" << "15/ 1/26" << "01/01/26" << "15/01/26";
  // After two digits the part is already full, so the typed slash must not skip the next one:
  // "01/12/26" and "151226" fill their fields alike.
  QTest::newRow("slashes after two digits")
      << "01/12/26" << "151226" << "01/12/26" << "15/12/26" << "01/12/26" << "15/12/26";
}

void WindowTest::FieldTextsReachRun() {
  QFETCH(QString, keys1);
  QFETCH(QString, keys2);
  QFETCH(QString, shown1);
  QFETCH(QString, shown2);
  QFETCH(QString, first);
  QFETCH(QString, last);
  Pharmacy pharmacy("field-texts");
  WindowHarness w(pharmacy.settings());
  RunProbe probe(w.form());
  QVERIFY(w.ShowActive());

  Type(keys1);
  Press(w, Qt::Key_Return);
  Type(keys2);
  // The second field has to lose the focus too, or its text would be compared with the place
  // holders still showing.
  Press(w, Qt::Key_Return);
  QCOMPARE(Focused()->objectName(), QStringLiteral("btn1"));
  // Without the focus a field shows blanks where the mask shows place holders.
  QCOMPARE(Child<DateField>(w, "medt1")->displayText(), shown1);
  QCOMPARE(Child<DateField>(w, "medt2")->displayText(), shown2);
  // The press comes from the mouse here, so this test does not depend on Enter working on the
  // button.
  QTest::mouseClick(Child<QPushButton>(w, "btn1"), Qt::LeftButton);
  QVERIFY(w.WaitForRunEnd());
  QVERIFY2(probe.Runs() == 1, qPrintable(w.Status()));
  QCOMPARE(QString::fromStdString(probe.First()), first);
  QCOMPARE(QString::fromStdString(probe.Last()), last);
}

void WindowTest::PeriodRefusedBeforeAnyRun_data() {
  QTest::addColumn<QString>("keys1");
  QTest::addColumn<QString>("keys2");
  QTest::addColumn<QString>("refusal");
  QTest::addColumn<QString>("focus");
  // Nothing typed is told apart from a wrong date: an empty field is "não preenchida", while a
  // filled one is quoted back as it stands.
  QTest::newRow("untouched") << "" << "" << "Data inicial não preenchida" << "medt1";
  QTest::newRow("no such day") << "310226" << "150326" << "Data inicial inválida: 31/02/26" << "medt1";
  QTest::newRow("no such month") << "011226" << "011326" << "Data final inválida: 01/13/26" << "medt2";
  // Four spaces skip day and month, and 26 fills the year. A whole year lets the field go, so this
  // text gets as far as the button and is refused there.
  QTest::newRow("only the year") << "    26" << "151226" << "Data inicial inválida:   /  /26" << "medt1";
  // Both dates are valid by themselves; only their order is wrong, and the focus goes to the first
  // field.
  QTest::newRow("reversed") << "151226" << "011226" << "A data inicial é posterior à final" << "medt1";
}

// A refusal after a finished run leaves nothing of that run in view, says
// itself in red in the summary, and goes once its field is edited.
void WindowTest::PeriodRefusedBeforeAnyRun() {
  QFETCH(QString, keys1);
  QFETCH(QString, keys2);
  QFETCH(QString, refusal);
  QFETCH(QString, focus);
  Pharmacy pharmacy("period-refused");
  WindowHarness w(pharmacy.settings());
  RunProbe probe(w.form());
  QVERIFY(w.ShowActive());
  SetPeriod(w);
  QTest::mouseClick(Child<QPushButton>(w, "btn1"), Qt::LeftButton);
  QVERIFY(w.WaitForRunEnd());
  // The checks further down prove nothing unless there is something to clear, so the first run
  // must have left a summary, lines in the pane and a full progress bar.
  QVERIFY(!w.Summary().isEmpty() && !w.PaneText().isEmpty());
  QCOMPARE(Child<QProgressBar>(w, "progress")->value(), Child<QProgressBar>(w, "progress")->maximum());
  // A click into the right half of a filled field keeps the place clicked;
  // into the emptied field it types from its first place.
  auto* medt1 = Child<DateField>(w, "medt1");
  // Three quarters across falls in the right half of the field. In dd/mm/yy the places count from
  // 0, so a cursor beyond 3 is past the start of the month.
  QTest::mouseClick(medt1, Qt::LeftButton, {}, QPoint(medt1->width() * 3 / 4, medt1->height() / 2));
  QVERIFY2(medt1->cursorPosition() > 3, qPrintable(QString::number(medt1->cursorPosition())));
  for (const char* name : {"medt1", "medt2"}) Child<DateField>(w, name)->setText(QString());
  QTest::mouseClick(medt1, Qt::LeftButton, {}, QPoint(medt1->width() * 3 / 4, medt1->height() / 2));
  // The field was clicked on its right side while empty; the keys only make the expected date if
  // typing starts at the first place.
  Type(keys1);
  Press(w, Qt::Key_Return);
  Type(keys2);
  Press(w, Qt::Key_Return);
  // The two Returns before this one moved from field to field and on to the button; this one
  // presses it.
  Press(w, Qt::Key_Return);
  QCOMPARE(w.Summary(), refusal);
  QVERIFY2(w.SummaryHtml().contains(QStringLiteral("color:#c00000")), qPrintable(w.SummaryHtml()));
  QCOMPARE(w.PaneText(), QString());
  QCOMPARE(Child<QProgressBar>(w, "progress")->value(), 0);
  QCOMPARE(w.Status(), QString());
  QCOMPARE(Focused()->objectName(), focus);
  // Still the one run from the start of the test: the refused period never reached the worker.
  QCOMPARE(probe.Runs(), 1);
  QVERIFY(!w.form().Running());
  QVERIFY(QApplication::activeModalWidget() == nullptr);

  // A key that changes the field takes the refusal away.
  Press(w, Qt::Key_Home);
  // Home was pressed first, so the digit lands in the first place wherever the refusal left the
  // cursor. The year rows thus get a key that really alters the text.
  Type(QStringLiteral("9"));
  QCOMPARE(w.Summary(), QString());

  // Put right, the period runs.
  SetPeriod(w);
  // SetPeriod has replaced both texts, the stray 9 included, so this press gets through.
  QTest::mouseClick(Child<QPushButton>(w, "btn1"), Qt::LeftButton);
  QVERIFY(w.WaitForRunEnd());
  QCOMPARE(probe.Runs(), 2);
  QVERIFY2(w.Status().startsWith(QStringLiteral("Restauração concluída")), qPrintable(w.Status()));
}

namespace {

// The ways of leaving a date field. The values travel through an int column of the data table and
// are cast back in the test's switch.
enum class Leave { Tab, Backtab, Enter, ClickPane, ClickRunButton };

}  // namespace

void WindowTest::IncompleteYearKeepsFocus_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("leave");
  QTest::addColumn<QString>("rest");
  // Turns the enum into the int the column holds, so the rows below can name it.
  const auto row = [](const char* name, const char* field, const char* typed, Leave leave, const char* rest) {
    QTest::newRow(name) << field << typed << static_cast<int>(leave) << rest;
  };
  // The last text completes the first: "0102" with "24", or "01022" with "4", both make 01/02/24.
  row("no year, Tab", "medt1", "0102", Leave::Tab, "24");
  row("one year digit, Shift+Tab", "medt1", "01022", Leave::Backtab, "4");
  row("no year, Enter", "medt1", "0102", Leave::Enter, "24");
  row("second field, Enter", "medt2", "1502", Leave::Enter, "24");
  row("click on the pane", "medt1", "0102", Leave::ClickPane, "24");
  // The click that tries to leave the field is also a press of the run button, so this row shows
  // that no run starts with the year unfinished.
  row("click on the run button", "medt2", "15022", Leave::ClickRunButton, "4");
}

void WindowTest::IncompleteYearKeepsFocus() {
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(int, leave);
  QFETCH(QString, rest);
  Pharmacy pharmacy("incomplete-year");
  WindowHarness w(pharmacy.settings());
  RunProbe probe(w.form());
  QVERIFY(w.ShowActive());
  auto* date = Child<DateField>(w, field.toLatin1().constData());
  // Activation leaves the focus on medt1, so the rows for medt2 need it moved before typing.
  date->setFocus(Qt::TabFocusReason);
  Type(typed);

  switch (static_cast<Leave>(leave)) {
    case Leave::Tab: Press(w, Qt::Key_Tab); break;
    case Leave::Backtab: Press(w, Qt::Key_Backtab, Qt::ShiftModifier); break;
    case Leave::Enter: Press(w, Qt::Key_Return); break;
    // A scroll area takes its mouse events on the viewport, so the click goes there and not to the
    // pane's frame.
    case Leave::ClickPane: QTest::mouseClick(w.pane()->viewport(), Qt::LeftButton); break;
    case Leave::ClickRunButton: QTest::mouseClick(Child<QPushButton>(w, "btn1"), Qt::LeftButton); break;
  }
  // The focus may go and be brought back by a later event, so the first look retries. After the
  // queue is emptied it is looked at again, to catch anything pending that would move it away.
  QTRY_COMPARE(Focused(), date);
  DrainEvents();
  QCOMPARE(Focused(), date);
  QVERIFY2(w.Status().contains(QStringLiteral("Data inválida")), qPrintable(w.Status()));
  QVERIFY(QApplication::activeModalWidget() == nullptr);  // said in the status line, not a dialog
  QCOMPARE(probe.Runs(), 0);

  // Once the year is whole the field lets go.
  Type(rest);
  // The missing digits were typed without placing the cursor, so they complete the date only if
  // the field kept it where typing had stopped.
  Press(w, Qt::Key_Tab);
  QVERIFY(Focused() != date);
}

void WindowTest::ActivationClearsPaneAndFolders() {
  Pharmacy pharmacy("activation");
  WindowHarness w(pharmacy.settings());
  // Filled in before the window is first activated, so that the empty strings found afterwards are
  // the work of the activation.
  w.engine().Folders()[1] = "C:\\Norbiqua\\Bkpped";
  w.engine().Folders()[30] = "\\\\CAIXA9\\norbiqua";
  QVERIFY(w.ShowActive());
  QCOMPARE(w.PaneText(), QString());
  QCOMPARE(w.engine().Folders()[1], std::string());
  QCOMPARE(w.engine().Folders()[30], std::string());
  QCOMPARE(Focused()->objectName(), QStringLiteral("medt1"));

  // Back from a message box of ours: activated again.
  w.pane()->setPlainText(QStringLiteral("linha anterior"));
  w.engine().Folders()[2] = "\\\\CAIXA2\\norbiqua";
  // Takes the focus off the first field, so finding it there again at the end shows that
  // activation moved it.
  Child<QPushButton>(w, "btn2")->setFocus();
  QMessageBox box(QMessageBox::Information, QStringLiteral("Aviso"), QStringLiteral("outra janela"));
  box.show();
  box.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  // Losing the activation changes nothing; the lines go only when the window gets it back.
  QCOMPARE(w.PaneText(), QStringLiteral("linha anterior"));
  box.hide();
  w.form().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w.form()));
  QTRY_COMPARE(w.PaneText(), QString());
  QCOMPARE(w.engine().Folders()[2], std::string());
  QCOMPARE(Focused()->objectName(), QStringLiteral("medt1"));
}

void WindowTest::CompletedRunTellsWhereTheLogWent_data() {
  QTest::addColumn<bool>("log_blocked");
  QTest::addColumn<QString>("status");
  // The status is searched for this part of the sentence, because the log's path follows or
  // surrounds it.
  QTest::newRow("log saved") << false << "Restauração concluída. Log gravado em";
  QTest::newRow("log not saved") << true << "o log não foi gravado";
}

void WindowTest::CompletedRunTellsWhereTheLogWent() {
  QFETCH(bool, log_blocked);
  QFETCH(QString, status);
  Pharmacy pharmacy("completed");
  // A folder where the file should go: the log cannot be written.
  if (log_blocked) std::filesystem::create_directories(pharmacy.ErrorLogFile());
  WindowHarness w(pharmacy.settings());
  RunProbe probe(w.form(), /*hold=*/true);
  QVERIFY(w.ShowActive());
  SetPeriod(w);
  auto* btn1 = Child<QPushButton>(w, "btn1");

  QTest::mouseClick(btn1, Qt::LeftButton);
  // From here the worker waits in the hook, so the run cannot end between the check of the button
  // and the second click.
  QVERIFY(probe.WaitHeld());
  QVERIFY(!btn1->isEnabled());
  // click() does nothing on a disabled button; the count of one run below confirms it.
  btn1->click();  // no second run
  probe.Release();
  QVERIFY(w.WaitForRunEnd());
  QCOMPARE(probe.Runs(), 1);
  QVERIFY(btn1->isEnabled());

  QVERIFY2(w.Status().contains(status), qPrintable(w.Status()));
  // The path is named whether or not the log could be written there.
  QVERIFY(w.Status().contains(QString::fromStdString(pharmacy.ErrorLogFile().string())));
  QVERIFY2(w.PaneText().contains(QStringLiteral("\nRastreando o BD ")), qPrintable(w.PaneText()));
  QVERIFY(w.PaneText().endsWith(QStringLiteral("\n  Procedimento concluído")));
  // The file is Latin-1 with CRLF line ends, while the pane holds Unicode with plain newlines, so
  // the same line is looked for in two forms.
  if (!log_blocked) QVERIFY(pharmacy.ErrorLogText().find(Latin1("  Procedimento concluído\r\n")) != std::string::npos);
}

void WindowTest::CloseDuringARunAsks_data() {
  QTest::addColumn<bool>("by_button");
  QTest::addColumn<QString>("answer");
  QTest::newRow("close box, Sim") << false << "Sim";
  QTest::newRow("Sair, Sim") << true << "Sim";
  QTest::newRow("close box, Não") << false << "Não";
  QTest::newRow("Sair, Não") << true << "Não";
}

// Asks to close in the middle of a held run, by the button or by the window itself, and answers
// the question. Yes must stop the run, save the log and then close; No must let the run finish
// with the window still open.
void WindowTest::CloseDuringARunAsks() {
  QFETCH(bool, by_button);
  QFETCH(QString, answer);
  Pharmacy pharmacy("close");
  pharmacy.AddMissingStation();  // a second backup: the run can stop before it
  WindowHarness w(pharmacy.settings());
  RunProbe probe(w.form(), /*hold=*/true);
  QVERIFY(w.ShowActive());
  SetPeriod(w);
  QTest::mouseClick(Child<QPushButton>(w, "btn1"), Qt::LeftButton);
  QVERIFY(probe.WaitHeld());

  // Made before the close is requested: should the question hold up that call, the timer is
  // already running to answer it.
  MessageBoxCloser closer(answer);
  if (by_button) {
    QTest::mouseClick(Child<QPushButton>(w, "btn2"), Qt::LeftButton);
  } else {
    w.form().close();
  }
  QTRY_COMPARE(closer.Seen(), 1);
  QCOMPARE(closer.Text(),
           QStringLiteral("Interromper a restauração em andamento? O pedido atual será concluído."));
  DrainEvents();
  QVERIFY(w.form().isVisible());  // the order in hand finishes first, either way
  // With the worker still held the log file does not exist yet, so the answer alone writes
  // nothing.
  QCOMPARE(pharmacy.ErrorLogText(), std::string("<missing>"));

  probe.Release();
  if (answer == QLatin1String("Sim")) {
    // Nobody closes the window a second time: having been told yes, it goes by itself once the run
    // has stopped.
    QTRY_VERIFY(!w.form().isVisible());
    QVERIFY(!w.form().Running());
    // Stopped, and the log saved as a completed run saves it.
    const std::string file = pharmacy.ErrorLogText();
    QVERIFY2(file.ends_with("   \r\n  Procedimento interrompido pelo operador\r\n"), file.c_str());
  } else {
    QVERIFY(w.WaitForRunEnd());
    QVERIFY(w.form().isVisible());
    QVERIFY(w.PaneText().endsWith(QStringLiteral("\n  Procedimento concluído")));
    // The No was final for this run; its end did not bring the question back.
    QCOMPARE(closer.Seen(), 1);  // asked once
  }
}

void WindowTest::StopEndsTheRunBetweenOrders_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Parar") << "click";
  QTest::newRow("Alt+P") << "alt";
  QTest::newRow("Esc") << "esc";
}

// Stops a held run by the button, its mnemonic or Escape. All three have to lead to the same
// place: the request shown at once, the run ended before the next backup, the log saved and the
// buttons back as they were.
void WindowTest::StopEndsTheRunBetweenOrders() {
  QFETCH(QString, how);
  Pharmacy pharmacy("stop");
  pharmacy.AddMissingStation();
  WindowHarness w(pharmacy.settings());
  RunProbe probe(w.form(), /*hold=*/true);
  QVERIFY(w.ShowActive());
  auto* btn3 = Child<QPushButton>(w, "btn3");
  QCOMPARE(btn3->text().remove(u'&'), QStringLiteral("Parar"));
  // There is nothing to stop before a run; the button comes on with the run and goes off again at
  // the first request.
  QVERIFY(!btn3->isEnabled());
  SetPeriod(w);
  Child<QPushButton>(w, "btn1")->setFocus();
  Press(w, Qt::Key_Return);
  QVERIFY(probe.WaitHeld());
  QVERIFY(btn3->isEnabled());
  // The restore button is disabled and looks it: its navy caption is gone.
  auto* btn1 = Child<QPushButton>(w, "btn1");
  QVERIFY(!btn1->isEnabled());
  QVERIFY(!Draws(btn1, kNavy));

  if (how == QLatin1String("click")) {
    QTest::mouseClick(btn3, Qt::LeftButton);
  } else if (how == QLatin1String("alt")) {
    Press(w, Qt::Key_P, Qt::AltModifier);
  } else {
    Press(w, Qt::Key_Escape);
  }
  // The worker is still held here, so the window itself has switched the button off on the
  // request, without waiting for the run.
  QVERIFY(!btn3->isEnabled());  // at once: asked once
  QVERIFY2(w.Status().startsWith(QStringLiteral("Interrompendo a restauração")), qPrintable(w.Status()));
  // Released only after the request is in, so the worker meets it as soon as it goes on.
  probe.Release();
  QVERIFY(w.WaitForRunEnd());
  QVERIFY(w.form().isVisible());
  QVERIFY2(w.PaneText().endsWith(QStringLiteral("\n   \n  Procedimento interrompido pelo operador")),
           qPrintable(w.PaneText()));
  QVERIFY(!w.PaneText().contains(QStringLiteral("Rastreando o BD C:\\Caixa2")));  // the next backup is not scanned
  QVERIFY2(w.Status().startsWith(QStringLiteral("Restauração interrompida pelo operador. Log gravado em")),
           qPrintable(w.Status()));
  QVERIFY2(w.Summary().contains(QStringLiteral("interrompida")), qPrintable(w.Summary()));
  QVERIFY(!btn3->isEnabled());
  QVERIFY(Child<QPushButton>(w, "btn1")->isEnabled());
  // The log carries the same closing line as the pane, so a stopped run is recorded like a
  // completed one.
  QVERIFY(pharmacy.ErrorLogText().ends_with("  Procedimento interrompido pelo operador\r\n"));
}

void WindowTest::FailureReportKeepsTheLines() {
  Pharmacy pharmacy("failure");
  // 5 February lies inside the period from 1 to 15 February set below, so the backup has an order
  // for the run to deal with.
  pharmacy.AddBackupOrder(4711, "2024-02-05");
  pharmacy.settings().live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd";  // nothing listens there
  WindowHarness w(pharmacy.settings());
  QVERIFY(w.ShowActive());
  Child<DateField>(w, "medt1")->setText(QStringLiteral("01/02/24"));
  Child<DateField>(w, "medt2")->setText(QStringLiteral("15/02/24"));

  // With no caption given, the report is simply accepted. The object must exist before the run
  // begins, because the box may open while WaitForRunEnd is turning the event loop.
  MessageBoxCloser closer;
  QTest::mouseClick(Child<QPushButton>(w, "btn1"), Qt::LeftButton);
  QVERIFY(w.WaitForRunEnd());
  QTRY_COMPARE(closer.Seen(), 1);
  QCOMPARE(closer.Icon(), QMessageBox::Critical);
  QVERIFY2(closer.Text().contains(QStringLiteral("interrompida")), qPrintable(closer.Text()));
  // Said in Portuguese, the client's own message kept as the detail.
  QVERIFY2(closer.Text().contains(QStringLiteral("O servidor do banco de dados não respondeu")), qPrintable(closer.Text()));
  QVERIFY2(closer.Text().contains(QStringLiteral("\n\nDetalhe: ")), qPrintable(closer.Text()));
  QVERIFY(Child<QPushButton>(w, "btn1")->isEnabled());
  QVERIFY2(w.Status().startsWith(QStringLiteral("Restauração interrompida")), qPrintable(w.Status()));

  // The focus back on the window after the report is no activation: the lines stay.
  w.form().activateWindow();
  // Elsewhere activation empties the pane; after a failure report it must not, or the lines
  // leading up to the failure would be gone.
  QVERIFY(QTest::qWaitForWindowActive(&w.form()));
  DrainEvents();
  QVERIFY2(w.PaneText().contains(QStringLiteral("\nRastreando o BD ")), qPrintable(w.PaneText()));
  // A failed run must not carry the closing line of a completed one.
  QVERIFY(!w.PaneText().contains(QStringLiteral("Procedimento concluído")));
}

void WindowTest::PreviewWritesNoErrorLogAndIsAskedForEachTime() {
  Pharmacy pharmacy("preview");
  WindowHarness w(pharmacy.settings());
  QVERIFY(w.ShowActive());
  auto* chk1 = Child<QCheckBox>(w, "chk1");
  QCOMPARE(chk1->text().remove(u'&'), QStringLiteral("Somente simular (não grava nada)"));
  QVERIFY(!chk1->isChecked());

  // Ticked from the keyboard, without taking the focus off the date field.
  Press(w, Qt::Key_S, Qt::AltModifier);
  // The shortcut is delivered through the window, so the tick may come an event later.
  QTRY_VERIFY(chk1->isChecked());
  QCOMPARE(Focused()->objectName(), QStringLiteral("medt1"));
  Type("010224");
  Press(w, Qt::Key_Return);
  Type("150224");
  Press(w, Qt::Key_Return);
  // The first two Returns went from the first field to the second and on to the button; this one
  // presses it.
  Press(w, Qt::Key_Return);
  QVERIFY(w.WaitForRunEnd());
  QVERIFY2(w.PaneText().startsWith(QStringLiteral("*** SIMULAÇÃO: nada foi gravado.")),
           qPrintable(w.PaneText()));
  QVERIFY(w.PaneText().endsWith(QStringLiteral("\n  Procedimento concluído")));
  // At the window's first size the heading is one line, its closing "***" too.
  const QTextLayout* heading = w.pane()->document()->firstBlock().layout();
  // The line count comes from the pane's own layout, so a heading too wide for the pane would wrap
  // and count as two.
  QCOMPARE(heading->lineCount(), 1);
  QCOMPARE(pharmacy.ErrorLogText(), std::string("<missing>"));
  QVERIFY2(w.Status().startsWith(QStringLiteral("Simulação concluída")), qPrintable(w.Status()));
  QCOMPARE(w.Summary(), QStringLiteral("Nenhum registro seria restaurado.\n"
                                       "Bancos de backup: 1 rastreado, 1 que não pôde ser aberto."));
  // The preview has used up its tick: the box clears itself, so the next press writes unless it is
  // ticked again.
  QVERIFY(!chk1->isChecked());

  // The same keys again: a run.
  Child<DateField>(w, "medt1")->setFocus(Qt::TabFocusReason);
  // The period is still in the fields, so three Returns go through medt2 and btn1 and press. The
  // only difference from the first time is the box, now clear.
  for (int i = 0; i < 3; ++i) Press(w, Qt::Key_Return);
  QVERIFY(w.WaitForRunEnd());
  QVERIFY2(w.PaneText().startsWith(QStringLiteral("Encontrei apenas uma pasta")), qPrintable(w.PaneText()));
  // After the preview left no log file, this run has made one.
  QVERIFY(pharmacy.ErrorLogText() != "<missing>");
  QVERIFY2(w.Status().startsWith(QStringLiteral("Restauração concluída. Log gravado em")),
           qPrintable(w.Status()));
  QCOMPARE(w.Summary(), QStringLiteral("Nenhum registro restaurado.\n"
                                       "Bancos de backup: 1 rastreado, 1 que não pôde ser aberto."));
}

void WindowTest::PreviewBoxAtThePressDecides_data() {
  QTest::addColumn<bool>("mouse");
  QTest::newRow("Alt+S then Enter at once") << false;
  QTest::newRow("box then button clicked at once") << true;
}

// Presses the run button right behind the box, with no event loop turned by the test in between.
// What counts is the state of the box at the moment of the press, even if the click or shortcut on
// it has only just arrived.
void WindowTest::PreviewBoxAtThePressDecides() {
  QFETCH(bool, mouse);
  Pharmacy pharmacy("preview-fast");
  WindowHarness w(pharmacy.settings());
  RunProbe probe(w.form());
  QVERIFY(w.ShowActive());
  auto* chk1 = Child<QCheckBox>(w, "chk1");
  auto* btn1 = Child<QPushButton>(w, "btn1");
  // One tick leaves the box on and asks for a preview; two put it on and off again, which asks for
  // a real run. Both calls start from a clear box.
  const auto tick_and_press = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      if (mouse) {
        QTest::mouseClick(chk1, Qt::LeftButton);
      } else {
        Press(w, Qt::Key_S, Qt::AltModifier);
      }
    }
    if (mouse) {
      QTest::mouseClick(btn1, Qt::LeftButton);
    } else {
      // Alt+S does not move the focus, so the button is given it before Return can press it.
      btn1->setFocus();
      Press(w, Qt::Key_Return);
    }
  };
  SetPeriod(w);

  tick_and_press(1);
  QVERIFY(w.WaitForRunEnd());
  QVERIFY2(w.PaneText().startsWith(QStringLiteral("*** SIMULAÇÃO: nada foi gravado.")), qPrintable(w.PaneText()));
  QCOMPARE(pharmacy.ErrorLogText(), std::string("<missing>"));
  QVERIFY(!chk1->isChecked());

  // Ticked and cleared again at once: a run.
  tick_and_press(2);
  QVERIFY(w.WaitForRunEnd());
  // The probe counts previews too, since they go through the same worker: one preview and one run
  // make two.
  QCOMPARE(probe.Runs(), 2);
  QVERIFY2(w.PaneText().startsWith(QStringLiteral("Encontrei apenas uma pasta")), qPrintable(w.PaneText()));
  QVERIFY(pharmacy.ErrorLogText() != "<missing>");
}

void WindowTest::OptionsAndTheirFaults_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("fault");  // empty: accepted
  QTest::newRow("none") << QStringList{} << "";
  QTest::newRow("config") << QStringList{"--config", "x.ini"} << "";
  // The options and the two dates share one list, so the dates must be recognised after a flag
  // that takes no value.
  QTest::newRow("screenshot with its period")
      << QStringList{"--screenshot", "a.png", "--simular", "01/12/26", "15/12/26"} << "";
  QTest::newRow("unknown option") << QStringList{"--bogus"} << "opção desconhecida: --bogus";
  QTest::newRow("config without its file") << QStringList{"--config"} << "falta o ARQUIVO depois de --config";
  QTest::newRow("period without screenshot") << QStringList{"01/12/26", "15/12/26"} << "o período só vai com --screenshot";
  QTest::newRow("screenshot with one date") << QStringList{"--screenshot", "a.png", "01/12/26"}
                                            << "--screenshot precisa das duas datas do período, a primeira e a última";
}

void WindowTest::OptionsAndTheirFaults() {
  QFETCH(QStringList, args);
  QFETCH(QString, fault);
  // Both outcomes end here. A row accepted although it names a fault fails on the first check, and
  // a refusal is compared with the row's text word for word, so the rows that expect none fail on
  // its message.
  try {
    const app::WindowOptions options = app::ParseWindowOptions(args);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Only the row with a screenshot carries a period, so the dates and the preview flag are
    // checked for that row alone.
    if (options.screenshot) {
      QCOMPARE(options.first, QStringLiteral("01/12/26"));
      QCOMPARE(options.last, QStringLiteral("15/12/26"));
      QVERIFY(options.simulate);
    }
  } catch (const app::WindowUsageError& e) {
    QCOMPARE(QString::fromUtf8(e.what()), fault);
  }
}

void WindowTest::ProgramSpeaksPortugueseWithoutADisplay() {
  QProcess help;
  help.start(QStringLiteral(VORLACIM_WINDOW), {QStringLiteral("--help")});
  QVERIFY(help.waitForFinished(10000));
  QCOMPARE(help.exitCode(), 0);
  const QString text = QString::fromUtf8(help.readAllStandardOutput());
  QVERIFY2(text.startsWith(QStringLiteral("Uso: vorlacim")), qPrintable(text));
  // These words would show that some of a stock English help text had slipped in among the
  // Portuguese.
  for (const char* english : {"Usage", "Options", "Displays", "Arguments", "help on"}) {
    QVERIFY2(!text.contains(QLatin1String(english)), english);
  }

  QProcess window;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM goes as well: a test run that sets it to offscreen would otherwise pass it on,
  // and the window would open without a display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(name));
  window.setProcessEnvironment(env);
  window.start(QStringLiteral(VORLACIM_WINDOW), {});
  QVERIFY(window.waitForFinished(10000));
  QCOMPARE(window.exitCode(), 2);
  const QString said = QString::fromUtf8(window.readAllStandardError());
  // The whole of standard error is compared, so a further line from the toolkit would fail the
  // test as much as a wrong text.
  QCOMPARE(said, QStringLiteral("vorlacim: a janela não pôde ser aberta: não há uma tela gráfica disponível "
                                "(DISPLAY ou WAYLAND_DISPLAY). Sem janela, use vorlacim-cli.\n"));
}

void WindowTest::SessionEndClosesTheProgram_data() {
  QTest::addColumn<bool>("running");
  QTest::newRow("idle") << false;
  QTest::newRow("during a run") << true;
}

// Sends SIGTERM to the real program, idle or in a run, on a sample set up for the purpose. It has
// to leave by its normal exit, and a run under way has to finish its order and save its log first.
void WindowTest::SessionEndClosesTheProgram() {
  QFETCH(bool, running);
  ScratchDir scratch("session-end");
  const QString sample = QString::fromStdString((scratch.path() / "sample").string());
  QCOMPARE(QProcess::execute(QStringLiteral(VORLACIM_DEMO_SETUP), {sample}), 0);
  QStringList args{QStringLiteral("--config"), sample + QStringLiteral("/vorlacim.ini")};
  // No click can reach a child process from here, so the screenshot option with its period starts
  // the run. Without --simular it is a real run, which writes the log read below.
  if (running) {
    args << QStringLiteral("--screenshot") << sample + QStringLiteral("/janela.png") << QStringLiteral("01/12/26")
         << QStringLiteral("15/12/26");
  }
  QProcess window;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  window.setProcessEnvironment(env);
  window.start(QStringLiteral(VORLACIM_WINDOW), args);
  QVERIFY(window.waitForStarted(10000));
  // Until the program has blocked the signal, SIGTERM would end it by default action, so the test
  // waits for the mask before sending.
  QTRY_VERIFY_WITH_TIMEOUT(TakesItsSignals(window.processId()), 10000);
  window.terminate();  // SIGTERM, as a session sends at logout
  QVERIFY2(window.waitForFinished(20000), "the program did not end");
  // A process killed by the signal would be reported as CrashExit; NormalExit means it came to its
  // own end.
  QCOMPARE(window.exitStatus(), QProcess::NormalExit);
  if (!running) {
    QCOMPARE(window.exitCode(), 0);
    return;
  }
  // The run ended between orders, whole, and its log was saved: the client
  // did not take the signal and shut the connections down.
  std::ifstream in(scratch.path() / "sample" / "c" / "norbiqua" / "ErrosDoVorlacim.txt", std::ios::binary);
  // A log that was never written fails here, before its text is looked at.
  QVERIFY(in.good());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QVERIFY2(text.find("\nErro") == std::string::npos, text.c_str());
  // The signal may arrive when the run is just over, so both closing lines are accepted; a log cut
  // off in the middle has neither.
  QVERIFY2(text.ends_with("  Procedimento interrompido pelo operador\r\n") ||
               text.ends_with(Latin1("  Procedimento concluído\r\n")),
           text.c_str());
}

void WindowTest::SettingsWithAPasswordThatOthersMayRead_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("warnings");
  // The last octal digit holds the rights of all other users: 4 in 0644 lets them read and brings
  // one warning, 0 in 0640 does not and brings none.
  QTest::newRow("readable by everyone") << 0644 << 1;
  QTest::newRow("readable by the group") << 0640 << 0;
}

// The window warns on standard error, once, of a password every user may read.
void WindowTest::SettingsWithAPasswordThatOthersMayRead() {
  QFETCH(int, mode);
  QFETCH(int, warnings);
  ScratchDir scratch("readable-settings");
  const QString sample = QString::fromStdString((scratch.path() / "sample").string());
  QCOMPARE(QProcess::execute(QStringLiteral(VORLACIM_DEMO_SETUP), {sample}), 0);
  const std::filesystem::path config = scratch.path() / "sample" / "vorlacim.ini";
  std::string text;
  {
    // The inner block closes the file before it is written again under the same name.
    std::ifstream in(config, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string section = "[SQLConnection1]\n";
  QVERIFY(text.find(section) != std::string::npos);
  // Inserted right after the section's header line, so the password belongs to that section
  // whatever keys follow.
  text.insert(text.find(section) + section.size(), "Password=plovudrin\n");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before its mode is set and the program reads it.
  std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
  // The given mode replaces the old one entirely, so the result does not depend on the umask the
  // file was made under.
  std::filesystem::permissions(config, static_cast<std::filesystem::perms>(mode));

  QProcess window;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  window.setProcessEnvironment(env);
  // A screenshot of a preview needs nobody at the window and ends by itself, which is what the
  // wait below relies on.
  window.start(QStringLiteral(VORLACIM_WINDOW),
               {QStringLiteral("--config"), QString::fromStdString(config.string()), QStringLiteral("--screenshot"),
                sample + QStringLiteral("/janela.png"), QStringLiteral("--simular"), QStringLiteral("01/12/26"),
                QStringLiteral("15/12/26")});
  QVERIFY(window.waitForFinished(60000));
  QCOMPARE(window.exitCode(), 0);
  const QString said = QString::fromUtf8(window.readAllStandardError());
  const QString warning = QStringLiteral("vorlacim: aviso: qualquer usuário deste computador pode ler o arquivo de "
                                         "configuração ") +
                          QString::fromStdString(config.string()) + QStringLiteral(", que guarda a senha");
  // Counted rather than merely searched for: a warning given twice fails just like a missing one.
  QVERIFY2(said.count(warning) == warnings, qPrintable(said));
  // Whatever else is said on standard error, the password itself must not appear in it.
  QVERIFY2(!said.contains(QStringLiteral("plovudrin")), qPrintable(said));
}

}  // namespace vorlacim::test
