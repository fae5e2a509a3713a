#include "window_tests.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <filesystem>

#include "activation_tracker.h"
#include "date_field.h"
#include "pharmacy.h"
#include "run_controller.h"
#include "text_encoding.h"
#include "window_harness.h"

namespace vorlacim::test {
namespace {

using app::DateField;

QWidget* Focused() { return QApplication::focusWidget(); }

// Keys go to the window, which hands them to the focused widget, as typing does.
void Press(WindowHarness& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(w.form().windowHandle(), key, modifiers);
}

void Type(const QString& keys) { QTest::keyClicks(Focused(), keys); }

template <typename T>
T* Child(WindowHarness& w, const char* name) {
  T* child = w.form().findChild<T*>(name);
  if (child == nullptr) qFatal("no widget named %s", name);
  return child;
}

}  // namespace

void WindowTest::init() { QApplication::setQuitOnLastWindowClosed(false); }

void WindowTest::Layout() {
  Pharmacy pharmacy("layout");
  WindowHarness w(pharmacy.settings());
  QCOMPARE(w.form().windowTitle(), QStringLiteral("  Restauração de Pedidos"));
  QCOMPARE(w.PaneText(), QStringLiteral("mmo1"));
  QCOMPARE(Child<DateField>(w, "medt1")->FieldText(), QStringLiteral("  /  /  "));
  QVERIFY(w.ShowActive());

  // Tab walks the controls in this order and comes round again.
  Child<QPushButton>(w, "btn1")->setFocus();
  for (const char* next : {"medt1", "medt2", "mmo1", "btn2", "btn1"}) {
    Press(w, Qt::Key_Tab);
    QCOMPARE(Focused()->objectName(), QString::fromLatin1(next));
  }
  Press(w, Qt::Key_Backtab);
  QCOMPARE(Focused()->objectName(), QStringLiteral("btn2"));
}

void WindowTest::KeyboardPathStartsRunWithTypedPeriod() {
  Pharmacy pharmacy("keyboard");
  WindowHarness w(pharmacy.settings());
  RunProbe probe(w.form());
  QVERIFY(w.ShowActive());
  auto* medt1 = Child<DateField>(w, "medt1");
  auto* medt2 = Child<DateField>(w, "medt2");
  auto* btn1 = Child<QPushButton>(w, "btn1");
  QCOMPARE(Focused(), medt1);

  Type("010224");
  Press(w, Qt::Key_Return);
  QCOMPARE(Focused(), medt2);
  QCOMPARE(medt1->displayText(), QStringLiteral("01/02/24"));  // Enter added nothing

  Type("150224");
  Press(w, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(Focused(), btn1);
  QCOMPARE(medt2->displayText(), QStringLiteral("15/02/24"));

  Press(w, Qt::Key_Return);
  QVERIFY(w.WaitForRunEnd());
  QCOMPARE(probe.Runs(), 1);
  QCOMPARE(probe.First(), std::string("01/02/24"));
  QCOMPARE(probe.Last(), std::string("15/02/24"));
}

void WindowTest::FieldTextsReachRun_data() {
  QTest::addColumn<QString>("keys1");
  QTest::addColumn<QString>("keys2");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("last");
  QTest::newRow("untouched") << "" << "" << "  /  /  " << "  /  /  ";
  QTest::newRow("blank day and month digits") << " 5 324" << "15 324" << " 5/ 3/24" << "15/ 3/24";
  QTest::newRow("only the year") << "    24" << "010124" << "  /  /24" << "01/01/24";
}

void WindowTest::FieldTextsReachRun() {
  QFETCH(QString, keys1);
  QFETCH(QString, keys2);
  QFETCH(QString, first);
  QFETCH(QString, last);
  Pharmacy pharmacy("field-texts");
  WindowHarness w(pharmacy.settings());
  RunProbe probe(w.form());
  QVERIFY(w.ShowActive());

  Type(keys1);
  Press(w, Qt::Key_Return);
  Type(keys2);
  Press(w, Qt::Key_Return);
  QCOMPARE(Focused()->objectName(), QStringLiteral("btn1"));
  QTest::mouseClick(Child<QPushButton>(w, "btn1"), Qt::LeftButton);
  QVERIFY(w.WaitForRunEnd());
  QCOMPARE(probe.Runs(), 1);
  QCOMPARE(QString::fromStdString(probe.First()), first);
  QCOMPARE(QString::fromStdString(probe.Last()), last);
}

namespace {

enum class Leave { Tab, Backtab, Enter, ClickPane, ClickRunButton };

}  // namespace

void WindowTest::IncompleteYearKeepsFocus_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("leave");
  QTest::addColumn<QString>("rest");
  const auto row = [](const char* name, const char* field, const char* typed, Leave leave, const char* rest) {
    QTest::newRow(name) << field << typed << static_cast<int>(leave) << rest;
  };
  row("no year, Tab", "medt1", "0102", Leave::Tab, "24");
  row("one year digit, Shift+Tab", "medt1", "01022", Leave::Backtab, "4");
  row("no year, Enter", "medt1", "0102", Leave::Enter, "24");
  row("second field, Enter", "medt2", "1502", Leave::Enter, "24");
  row("click on the pane", "medt1", "0102", Leave::ClickPane, "24");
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
  date->setFocus(Qt::TabFocusReason);
  Type(typed);

  switch (static_cast<Leave>(leave)) {
    case Leave::Tab: Press(w, Qt::Key_Tab); break;
    case Leave::Backtab: Press(w, Qt::Key_Backtab, Qt::ShiftModifier); break;
    case Leave::Enter: Press(w, Qt::Key_Return); break;
    case Leave::ClickPane: QTest::mouseClick(w.pane()->viewport(), Qt::LeftButton); break;
    case Leave::ClickRunButton: QTest::mouseClick(Child<QPushButton>(w, "btn1"), Qt::LeftButton); break;
  }
  QTRY_COMPARE(Focused(), date);
  QTest::qWait(20);
  QCOMPARE(Focused(), date);
  QVERIFY2(w.Status().contains(QStringLiteral("Data inválida")), qPrintable(w.Status()));
  QVERIFY(QApplication::activeModalWidget() == nullptr);  // said in the status line, not a dialog
  QCOMPARE(probe.Runs(), 0);

  // Once the year is whole the field lets go.
  Type(rest);
  Press(w, Qt::Key_Tab);
  QVERIFY(Focused() != date);
}

void WindowTest::ActivationClearsPaneAndFolders() {
  Pharmacy pharmacy("activation");
  WindowHarness w(pharmacy.settings());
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
  Child<QPushButton>(w, "btn2")->setFocus();
  QMessageBox box(QMessageBox::Information, QStringLiteral("Aviso"), QStringLiteral("outra janela"));
  box.show();
  box.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&box));
  QCOMPARE(w.PaneText(), QStringLiteral("linha anterior"));
  box.hide();
  w.form().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w.form()));
  QTRY_COMPARE(w.PaneText(), QString());
  QCOMPARE(w.engine().Folders()[2], std::string());
  QCOMPARE(Focused()->objectName(), QStringLiteral("medt1"));
}

void WindowTest::ActivationTracking_data() {
  QTest::addColumn<QString>("focus");        // F form, O another window of ours, Q the failure report, N none
  QTest::addColumn<QString>("activations");  // 1 where the form is activated
  QTest::newRow("first focus (showing activates)") << "F" << "0";
  QTest::newRow("back from a message box") << "FOF" << "001";
  QTest::newRow("back from another program") << "FNF" << "000";
  QTest::newRow("another program while a message box was open") << "FONOF" << "00001";
  QTest::newRow("from another program to the form, message box left open") << "FONF" << "0001";
  QTest::newRow("back from the failure report") << "FQF" << "000";
  QTest::newRow("failure report, another program, back") << "FQNQF" << "00000";
}

void WindowTest::ActivationTracking() {
  QFETCH(QString, focus);
  QFETCH(QString, activations);
  app::ActivationTracker tracker;
  QString seen;
  for (QChar c : focus) {
    const app::FocusTarget target = c == u'F'   ? app::FocusTarget::Form
                                    : c == u'O' ? app::FocusTarget::Other
                                    : c == u'Q' ? app::FocusTarget::Quiet
                                                : app::FocusTarget::None;
    seen += tracker.FocusMovedTo(target) ? u'1' : u'0';
  }
  QCOMPARE(seen, activations);
}

void WindowTest::LogEntriesAsDisplayed_data() {
  QTest::addColumn<QByteArray>("entry");
  QTest::addColumn<QString>("shown");
  QTest::newRow("bare carriage return") << QByteArray("Erro tentando abrir ItensBK\rselect * from ITENS")
                                        << QStringLiteral("Erro tentando abrir ItensBK\nselect * from ITENS");
  QTest::newRow("CR LF is one break") << QByteArray("a\r\nb") << QStringLiteral("a\nb");
  QTest::newRow("Windows-1252 letters") << QByteArray("  Procedimento conclu\xED" "do \x93ok\x94 \x80")
                                        << QStringLiteral("  Procedimento concluído “ok” €");
}

void WindowTest::LogEntriesAsDisplayed() {
  QFETCH(QByteArray, entry);
  QFETCH(QString, shown);
  QCOMPARE(app::DisplayLine(entry.toStdString()), shown);
}

void WindowTest::CompletedRunTellsWhereTheLogWent_data() {
  QTest::addColumn<bool>("log_blocked");
  QTest::addColumn<QString>("status");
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
  auto* btn1 = Child<QPushButton>(w, "btn1");

  QTest::mouseClick(btn1, Qt::LeftButton);
  QVERIFY(probe.WaitHeld());
  QVERIFY(!btn1->isEnabled());
  btn1->click();  // no second run
  probe.Release();
  QVERIFY(w.WaitForRunEnd());
  QCOMPARE(probe.Runs(), 1);
  QVERIFY(btn1->isEnabled());

  QVERIFY2(w.Status().contains(status), qPrintable(w.Status()));
  QVERIFY(w.Status().contains(QString::fromStdString(pharmacy.ErrorLogFile().string())));
  QVERIFY2(w.PaneText().contains(QStringLiteral("\nRastreando o BD ")), qPrintable(w.PaneText()));
  QVERIFY(w.PaneText().endsWith(QStringLiteral("\n  Procedimento concluído")));
  if (!log_blocked) QVERIFY(pharmacy.ErrorLogText().find(Latin1("  Procedimento concluído\r\n")) != std::string::npos);
}

void WindowTest::CloseWaitsForTheRun_data() {
  QTest::addColumn<bool>("by_button");
  QTest::newRow("close box") << false;
  QTest::newRow("Sair") << true;
}

void WindowTest::CloseWaitsForTheRun() {
  QFETCH(bool, by_button);
  Pharmacy pharmacy("close");
  WindowHarness w(pharmacy.settings());
  RunProbe probe(w.form(), /*hold=*/true);
  QVERIFY(w.ShowActive());
  QTest::mouseClick(Child<QPushButton>(w, "btn1"), Qt::LeftButton);
  QVERIFY(probe.WaitHeld());

  if (by_button) {
    QTest::mouseClick(Child<QPushButton>(w, "btn2"), Qt::LeftButton);
  } else {
    w.form().close();
  }
  QTest::qWait(50);
  QVERIFY(w.form().isVisible());
  QCOMPARE(w.Status(), QStringLiteral("Aguardando o fim da restauração para fechar..."));
  QCOMPARE(pharmacy.ErrorLogText(), std::string("<missing>"));

  probe.Release();
  QTRY_VERIFY(!w.form().isVisible());
  QVERIFY(!w.form().Running());
  QVERIFY(pharmacy.ErrorLogText() != "<missing>");  // the run went to its end first
}

void WindowTest::FailureReportKeepsTheLines() {
  Pharmacy pharmacy("failure");
  pharmacy.AddBackupOrder(4711, "2024-02-05");
  pharmacy.settings().live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd";  // nothing listens there
  WindowHarness w(pharmacy.settings());
  QVERIFY(w.ShowActive());
  Child<DateField>(w, "medt1")->setText(QStringLiteral("01/02/24"));
  Child<DateField>(w, "medt2")->setText(QStringLiteral("15/02/24"));

  MessageBoxCloser closer;
  QTest::mouseClick(Child<QPushButton>(w, "btn1"), Qt::LeftButton);
  QVERIFY(w.WaitForRunEnd());
  QTRY_COMPARE(closer.Seen(), 1);
  QCOMPARE(closer.Icon(), QMessageBox::Critical);
  QVERIFY2(closer.Text().contains(QStringLiteral("interrompida")), qPrintable(closer.Text()));
  QVERIFY(Child<QPushButton>(w, "btn1")->isEnabled());
  QVERIFY2(w.Status().startsWith(QStringLiteral("Restauração interrompida")), qPrintable(w.Status()));

  // The focus back on the window after the report is no activation: the lines stay.
  w.form().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w.form()));
  QTest::qWait(50);
  QVERIFY2(w.PaneText().contains(QStringLiteral("\nRastreando o BD ")), qPrintable(w.PaneText()));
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
  QTRY_VERIFY(chk1->isChecked());
  QCOMPARE(Focused()->objectName(), QStringLiteral("medt1"));
  Type("010224");
  Press(w, Qt::Key_Return);
  Type("150224");
  Press(w, Qt::Key_Return);
  Press(w, Qt::Key_Return);
  QVERIFY(w.WaitForRunEnd());
  QVERIFY2(w.PaneText().startsWith(QStringLiteral("*** SIMULAÇÃO: nada foi gravado.")),
           qPrintable(w.PaneText()));
  QVERIFY(w.PaneText().endsWith(QStringLiteral("\n  Procedimento concluído")));
  QCOMPARE(pharmacy.ErrorLogText(), std::string("<missing>"));
  QVERIFY2(w.Status().startsWith(QStringLiteral("Simulação concluída")), qPrintable(w.Status()));
  QCOMPARE(w.Summary(), QStringLiteral("Nenhum registro seria restaurado.\n"
                                       "Bancos de backup: 1 rastreado, 1 que não pôde ser aberto."));
  QVERIFY(!chk1->isChecked());

  // The same keys again: a run.
  Child<DateField>(w, "medt1")->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 3; ++i) Press(w, Qt::Key_Return);
  QVERIFY(w.WaitForRunEnd());
  QVERIFY2(w.PaneText().startsWith(QStringLiteral("Encontrei apenas uma pasta")), qPrintable(w.PaneText()));
  QVERIFY(pharmacy.ErrorLogText() != "<missing>");
  QVERIFY2(w.Status().startsWith(QStringLiteral("Restauração concluída. Log gravado em")),
           qPrintable(w.Status()));
  QVERIFY2(w.Summary().startsWith(QStringLiteral("Nenhum registro restaurado; nenhuma falha.\n")),
           qPrintable(w.Summary()));
}

}  // namespace vorlacim::test
