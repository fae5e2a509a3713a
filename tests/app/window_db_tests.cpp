#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "connection.h"
#include "date_field.h"
#include "form_layout.h"
#include "history_window.h"
#include "pharmacy.h"
#include "text_encoding.h"
#include "window_harness.h"
#include "window_tests.h"

namespace vorlacim::test {

void WindowDbTest::WholeRunRestoresTheOrder() {
  // By default Qt quits the application when its last window closes, which would disturb the tests
  // still to come.
  QApplication::setQuitOnLastWindowClosed(false);
  Pharmacy pharmacy("whole-run");
  pharmacy.CreateLiveDatabase();
  pharmacy.AddBackupOrder(4711, "2024-02-05");
  WindowHarness w(pharmacy.settings());
  QVERIFY(w.ShowActive());
  auto* btn1 = w.form().findChild<QPushButton*>("btn1");
  // The dates are typed day first and without separators: 010224 and 150224 mean 01/02/24 and
  // 15/02/24, so the order of 5 February lies inside the period.
  QTest::keyClicks(w.form().findChild<app::DateField*>("medt1"), "010224");
  QTest::keyClicks(w.form().findChild<app::DateField*>("medt2"), "150224");

  MessageBoxCloser closer;  // a failure report would otherwise wait for an operator
  QSignalSpy finished(&w.form(), &app::TForm1::RunFinished);
  QTest::mouseClick(btn1, Qt::LeftButton);
  // The click returns while the run is still going, so the disabled button can be observed before
  // the wait lets events through.
  QVERIFY(!btn1->isEnabled());
  QVERIFY(finished.wait(60000));
  QVERIFY2(closer.Seen() == 0, qPrintable(closer.Text()));
  // This is the first argument of the first RunFinished, true when the run completed.
  QCOMPARE(finished.at(0).at(0).toBool(), true);
  QVERIFY(btn1->isEnabled());

  const QString pane = w.PaneText();
  QVERIFY2(pane.contains(QStringLiteral("\nRastreando o BD ")), qPrintable(pane));
  QVERIFY2(pane.contains(QStringLiteral("  Restaurando o pedido 01.4711.")), qPrintable(pane));
  QVERIFY(pane.endsWith(QStringLiteral("\n  Procedimento concluído")));
  QVERIFY2(w.Status().startsWith(QStringLiteral("Restauração concluída. Log gravado em")), qPrintable(w.Status()));
  auto* progress = w.form().findChild<QProgressBar*>("progress");
  QCOMPARE(progress->value(), progress->maximum());

  // What the pane shows is what the file holds, line for line.
  const std::string file = pharmacy.ErrorLogText();
  QVERIFY(file.find(Latin1("  Procedimento concluído\r\n")) != std::string::npos);
  QString file_text = QString::fromUtf8(Cp1252ToUtf8(file));
  file_text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // The file ends its last line with a break and the pane does not, hence the added newline.
  QCOMPARE(file_text, pane + u'\n');
  QCOMPARE(pharmacy.LiveOrderCount(), 1L);
}

void WindowDbTest::PreviewLeavesTheLiveDatabaseAsItWas() {
  QApplication::setQuitOnLastWindowClosed(false);
  Pharmacy pharmacy("preview-db");
  pharmacy.CreateLiveDatabase();
  pharmacy.AddBackupOrder(4711, "2024-02-05");
  std::filesystem::create_directories(pharmacy.ErrorLogFile().parent_path());
  // A log with known content shows that a preview neither appends to the file nor replaces it; a
  // missing file would only show that none was created.
  std::ofstream(pharmacy.ErrorLogFile(), std::ios::binary) << "anterior\r\n";
  WindowHarness w(pharmacy.settings());
  QVERIFY(w.ShowActive());
  auto* chk1 = w.form().findChild<QCheckBox*>("chk1");
  auto* btn1 = w.form().findChild<QPushButton*>("btn1");
  QTest::keyClicks(w.form().findChild<app::DateField*>("medt1"), "010224");
  QTest::keyClicks(w.form().findChild<app::DateField*>("medt2"), "150224");

  MessageBoxCloser closer;
  QSignalSpy finished(&w.form(), &app::TForm1::RunFinished);
  QTest::mouseClick(chk1, Qt::LeftButton);
  QVERIFY(chk1->isChecked());
  QTest::mouseClick(btn1, Qt::LeftButton);
  QVERIFY(!chk1->isEnabled());
  QVERIFY(finished.wait(60000));
  QVERIFY2(closer.Seen() == 0, qPrintable(closer.Text()));
  QVERIFY2(w.PaneText().contains(QStringLiteral("\n  Restaurando o pedido 01.4711.")),
           qPrintable(w.PaneText()));
  // The pane names the order just as a real run does, so it takes the row count to show that
  // nothing was written.
  QCOMPARE(pharmacy.LiveOrderCount(), 0L);
  QCOMPARE(pharmacy.ErrorLogText(), std::string("anterior\r\n"));
  QCOMPARE(w.Summary(),
           QStringLiteral("1 pedido e 1 item seriam restaurados.\nBancos de backup: 1 rastreado."));
  // The preview box clears itself when the run ends, so the next click on the same button restores
  // for real.
  QVERIFY(!chk1->isChecked());
  QVERIFY(chk1->isEnabled());

  QTest::mouseClick(btn1, Qt::LeftButton);
  // The spy already holds the preview's signal, but wait looks for a new one and so covers the
  // second run.
  QVERIFY(finished.wait(60000));
  QCOMPARE(pharmacy.LiveOrderCount(), 1L);
  QCOMPARE(w.Summary(),
           QStringLiteral("1 pedido e 1 item restaurados; nenhuma falha.\nBancos de backup: 1 rastreado."));
  QVERIFY(pharmacy.ErrorLogText() != "anterior\r\n");
}

void WindowDbTest::SummaryMarksFailures_data() {
  QTest::addColumn<QString>("live_sql");
  QTest::addColumn<bool>("completed");
  QTest::addColumn<QString>("summary");
  QTest::addColumn<QString>("marked");  // shown in the failures' colour; empty: nothing is
  QTest::addColumn<QString>("details");  // begins the summary's tooltip; empty: it has none
  QTest::newRow("all restored") << "" << true << "1 pedido e 1 item restaurados; nenhuma falha." << "" << "";
  QTest::newRow("item refused") << "CREATE EXCEPTION REFUSED 'item recusado pelo estoque';\n"
                                   "CREATE TRIGGER REFUSE_ITEM FOR ITENS BEFORE INSERT AS BEGIN "
                                   "EXCEPTION REFUSED; END;\n"
                                << true << "1 pedido restaurado; 1 falha (1 item; ver o log)."
                                << "1 falha (1 item; ver o log)"
                                << "Detalhes:\nINSERT recusado em ITENS, pedido 01.4711 CODPROD ";
  // The item goes in, then the header's presence test fails.
  QTest::newRow("run stopped") << "DROP TABLE PEDIDOS;\n" << false
                               << "Até a falha: 1 item restaurado; nenhum registro recusado." << "" << "";
}

void WindowDbTest::SummaryMarksFailures() {
  QFETCH(QString, live_sql);
  QFETCH(bool, completed);
  QFETCH(QString, summary);
  QFETCH(QString, marked);
  QFETCH(QString, details);
  QApplication::setQuitOnLastWindowClosed(false);
  Pharmacy pharmacy("summary-failures");
  pharmacy.CreateLiveDatabase();
  pharmacy.AddBackupOrder(4711, "2024-02-05");
  if (!live_sql.isEmpty()) pharmacy.ExecLive(live_sql.toStdString());
  WindowHarness w(pharmacy.settings());
  QVERIFY(w.ShowActive());
  w.form().findChild<app::DateField*>("medt1")->setText(QStringLiteral("01/02/24"));
  w.form().findChild<app::DateField*>("medt2")->setText(QStringLiteral("15/02/24"));

  MessageBoxCloser closer;
  QSignalSpy finished(&w.form(), &app::TForm1::RunFinished);
  QTest::mouseClick(w.form().findChild<QPushButton*>("btn1"), Qt::LeftButton);
  QVERIFY(finished.wait(60000));
  QCOMPARE(finished.at(0).at(0).toBool(), completed);
  QCOMPARE(closer.Seen(), completed ? 0 : 1);
  if (!completed) {
    QVERIFY2(closer.Text().endsWith(summary + QStringLiteral(" Bancos de backup: 1 rastreado.")),
             qPrintable(closer.Text()));
  }
  QCOMPARE(w.Summary(), summary + QStringLiteral("\nBancos de backup: 1 rastreado."));
  const QString alarm = QStringLiteral("color:#c00000");
  if (marked.isEmpty()) {
    QVERIFY2(!w.SummaryHtml().contains(alarm), qPrintable(w.SummaryHtml()));
  } else {
    QVERIFY2(w.SummaryHtml().contains(QStringLiteral("%1; font-weight:bold\">%2</span>").arg(alarm, marked)),
             qPrintable(w.SummaryHtml()));
  }
  const QString tip = w.form().findChild<QLabel*>("summary")->toolTip();
  if (details.isEmpty()) {
    QVERIFY2(tip.isEmpty(), qPrintable(tip));
  } else {
    QVERIFY2(tip.startsWith(details), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("\n  Detalhe: ")) && tip.contains(QStringLiteral("item recusado pelo estoque")),
             qPrintable(tip));
  }
}

// The window stays open after a run; the backup it scanned must not stay
// locked, or a station's nightly copy into that folder fails meanwhile.
void WindowDbTest::ScannedBackupIsFreeAfterTheRun_data() {
  QTest::addColumn<bool>("completed");
  QTest::newRow("completed") << true;
  QTest::newRow("failed") << false;  // the live server cannot be reached
}

void WindowDbTest::ScannedBackupIsFreeAfterTheRun() {
  QFETCH(bool, completed);
  QApplication::setQuitOnLastWindowClosed(false);
  Pharmacy pharmacy("backup-free");
  pharmacy.CreateLiveDatabase();
  pharmacy.AddBackupOrder(4711, "2024-02-05");
  const std::string live_database = pharmacy.settings().live_database;
  if (!completed) pharmacy.settings().live_database = "127.0.0.1/1:C:\\norbiqua\\dados\\norbiqua.bd";
  WindowHarness w(pharmacy.settings());
  QVERIFY(w.ShowActive());
  auto* btn1 = w.form().findChild<QPushButton*>("btn1");
  w.TypePeriod("010224", "150224");

  MessageBoxCloser closer;
  QSignalSpy finished(&w.form(), &app::TForm1::RunFinished);
  QTest::mouseClick(btn1, Qt::LeftButton);
  QVERIFY(finished.wait(60000));
  QCOMPARE(finished.at(0).at(0).toBool(), completed);
  QCOMPARE(closer.Seen(), completed ? 0 : 1);

  const std::string refused = ExecFromAnotherProgram(
      pharmacy.BackupFile().string(),
      "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO, QDEFORMULAS) VALUES ('01', 4712, 'JOSE', "
      "'2024-02-06', 0)");
  QVERIFY2(refused.empty(), refused.c_str());

  // The next run attaches again and finds what the other program wrote.
  pharmacy.settings().live_database = live_database;
  QTest::mouseClick(btn1, Qt::LeftButton);
  QVERIFY(finished.wait(60000));
  QCOMPARE(finished.at(1).at(0).toBool(), true);
  QVERIFY2(w.PaneText().contains(QStringLiteral("\n  Restaurando o pedido 01.4712.")), qPrintable(w.PaneText()));
  QCOMPARE(pharmacy.LiveOrderCount(), 2L);
}

void WindowDbTest::StatusTellsOfAStatementThatWaits() {
  QApplication::setQuitOnLastWindowClosed(false);
  Pharmacy pharmacy("waiting-status");
  pharmacy.CreateLiveDatabase();
  pharmacy.AddBackupOrder(4711, "2024-02-05");
  // The server counts the limit in ticks of about a second (a limit of 4 can
  // end before 3.5 s): 6 leaves the status line time to count to 3.
  pharmacy.settings().live_params.Set("LockTimeout", "6");
  // Another station is writing the same order and has not committed.
  const std::unique_ptr<Connection> other = pharmacy.OtherStation();
  // The batch stays open until the test ends, so the row below remains uncommitted during the
  // whole run. Being declared after `other`, it is destroyed before the connection it uses.
  Connection::WriteBatch open_transaction(*other);
  other->ExecuteDirect("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO, QDEFORMULAS) "
                       "VALUES ('01', 4711, 'OUTRA ESTACAO', '2024-02-05', 0)");
  WindowHarness w(pharmacy.settings());
  QVERIFY(w.ShowActive());
  w.form().findChild<app::DateField*>("medt1")->setText(QStringLiteral("01/02/24"));
  w.form().findChild<app::DateField*>("medt2")->setText(QStringLiteral("15/02/24"));

  MessageBoxCloser closer;
  QSignalSpy finished(&w.form(), &app::TForm1::RunFinished);
  QTest::mouseClick(w.form().findChild<QPushButton*>("btn1"), Qt::LeftButton);
  const QString waiting = QStringLiteral("Aguardando o banco de dados há %1 s (registro em uso por outra estação?)");
  // These macros keep the event loop running and poll for the exact text, so a count has to be
  // caught while it is on show. The run must still be going when the second one passes, because
  // the wait below accepts only a signal yet to come.
  QTRY_COMPARE_WITH_TIMEOUT(w.Status(), waiting.arg(2), 5000);
  QTRY_COMPARE_WITH_TIMEOUT(w.Status(), waiting.arg(3), 2000);  // the seconds count
  QVERIFY(finished.wait(10000));
  QVERIFY2(closer.Seen() == 0, qPrintable(closer.Text()));
  // The header's INSERT gave up at the limit; the rest of the order went in.
  QVERIFY2(w.PaneText().contains(QStringLiteral("\nErro tentando inserir")), qPrintable(w.PaneText()));
  // Giving up on one row does not break off the run: no box opens, and the status line is that of
  // a completed restore.
  QVERIFY2(w.Status().startsWith(QStringLiteral("Restauração concluída")), qPrintable(w.Status()));
}

// Alt+H opens the list of past runs during a run too; Enter on a run opens
// its log and its sheet with the system's program (here a stand-in for
// xdg-open that notes what it was given).
void WindowDbTest::HistoryListsTheRunsAndOpensTheChosenOne() {
  QApplication::setQuitOnLastWindowClosed(false);
  Pharmacy pharmacy("history-window");
  pharmacy.CreateLiveDatabase();
  pharmacy.AddBackupOrder(4711, "2024-02-05");
  const std::filesystem::path bin = pharmacy.Local("C:\\bin");
  std::filesystem::create_directories(bin);
  const std::filesystem::path opened = bin / "opened.txt";
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);

  WindowHarness w(pharmacy.settings());
  QVERIFY(w.ShowActive());
  auto* btn1 = w.form().findChild<QPushButton*>("btn1");
  auto* history = w.form().findChild<QPushButton*>("btnHistorico");
  QVERIFY(history != nullptr);
  QCOMPARE(history->text(), QStringLiteral("&Histórico"));
  w.TypePeriod("010224", "150224");
  MessageBoxCloser closer;
  QSignalSpy finished(&w.form(), &app::TForm1::RunFinished);
  QTest::mouseClick(btn1, Qt::LeftButton);
  QVERIFY(finished.wait(60000));

  // A second run, held before it begins, with a station whose backup is not
  // there: the list opens beside it and shows the runs so far.
  pharmacy.AddMissingStation();
  {
    RunProbe probe(w.form(), /*hold=*/true);
    QTest::mouseClick(btn1, Qt::LeftButton);
    QVERIFY(probe.WaitHeld());
    QVERIFY(!btn1->isEnabled());
    QVERIFY(history->isEnabled());
    QTest::keyClick(&w.form(), Qt::Key_H, Qt::AltModifier);
    QVERIFY(w.form().History() != nullptr);
    QTRY_VERIFY(w.form().History()->isVisible());
    auto* list = w.form().History()->findChild<QTreeWidget*>("historyList");
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("concluída"));
    QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("2"));  // the order and its item
    probe.Release();
    QVERIFY(finished.wait(60000));
  }

  // After it, both runs, newest first: the second restored nothing and could
  // not open the station's backup, a failure shown in red.
  w.form().activateWindow();
  QTest::mouseClick(history, Qt::LeftButton);
  auto* list = w.form().History()->findChild<QTreeWidget*>("historyList");
  QCOMPARE(list->topLevelItemCount(), 2);
  QTreeWidgetItem* run = list->topLevelItem(0);
  QTreeWidgetItem* earlier = list->topLevelItem(1);
  QCOMPARE(run->text(2), QStringLiteral("01/02/24 a 15/02/24"));
  QCOMPARE(run->text(3), QStringLiteral("concluída"));
  QCOMPARE(run->text(4), QStringLiteral("0"));
  QCOMPARE(run->text(5), QStringLiteral("1"));
  QCOMPARE(earlier->text(4), QStringLiteral("2"));
  QCOMPARE(earlier->text(5), QStringLiteral("0"));
  const QColor alarm(form::kAlarm.red, form::kAlarm.green, form::kAlarm.blue);
  QCOMPARE(run->foreground(5).color(), alarm);
  QVERIFY(earlier->foreground(5).color() != alarm);
  QTRY_VERIFY(list->hasFocus());

  // Enter opens the chosen run's log and its sheet, each once; a double click
  // the same. Both openers run at once, so the order they write in is free.
  const std::string folder = pharmacy.Local("C:\\norbiqua\\Vorlacim\\Historico").string() + "/";
  const auto opens = [&](const std::function<void()>& choose, std::string& stem) {
    std::filesystem::remove(opened);
    choose();
    QTRY_VERIFY(std::filesystem::exists(opened) && std::ranges::count(ReadFileBytes(opened), '\n') == 2);
    const std::string files = ReadFileBytes(opened);
    stem = std::filesystem::path(files.substr(0, files.find('\n'))).replace_extension().string();
    QVERIFY2(stem.starts_with(folder), files.c_str());
    for (const char* kind : {".txt\n", ".csv\n"}) {
      QVERIFY2(files.find(stem + kind) != std::string::npos, files.c_str());
    }
  };
  std::string chosen;
  opens([&] { QTest::keyClick(list, Qt::Key_Return); }, chosen);
  const QPoint at = list->visualItemRect(earlier).center();
  std::string double_clicked;
  opens([&] {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }, double_clicked);
  QVERIFY(!chosen.empty() && double_clicked < chosen);  // the earlier run's name sorts first

  // With no xdg-open at all, Enter says so, once, naming the run's first file.
  std::filesystem::remove(bin / "xdg-open");
  qputenv("PATH", QByteArray::fromStdString(bin.string()));
  // The box is modal: the key returns once every box it brought is closed.
  const int boxes = closer.Seen();
  QTest::keyClick(list, Qt::Key_Return);
  QCOMPARE(closer.Seen(), boxes + 1);
  QVERIFY2(closer.Text().startsWith(QStringLiteral("Não foi possível abrir ") + QString::fromStdString(folder)),
           qPrintable(closer.Text()));
  QCOMPARE(closer.Icon(), QMessageBox::Warning);
  qputenv("PATH", path);
  w.form().History()->close();
}

}  // namespace vorlacim::test
