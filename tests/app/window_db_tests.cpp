#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "date_field.h"
#include "pharmacy.h"
#include "text_encoding.h"
#include "window_harness.h"
#include "window_tests.h"

namespace vorlacim::test {

void WindowDbTest::WholeRunRestoresTheOrder() {
  QApplication::setQuitOnLastWindowClosed(false);
  Pharmacy pharmacy("whole-run");
  pharmacy.CreateLiveDatabase();
  pharmacy.AddBackupOrder(4711, "2024-02-05");
  WindowHarness w(pharmacy.settings());
  QVERIFY(w.ShowActive());
  auto* btn1 = w.form().findChild<QPushButton*>("btn1");
  QTest::keyClicks(w.form().findChild<app::DateField*>("medt1"), "010224");
  QTest::keyClicks(w.form().findChild<app::DateField*>("medt2"), "150224");

  MessageBoxCloser closer;  // a failure report would otherwise wait for an operator
  QSignalSpy finished(&w.form(), &app::TForm1::RunFinished);
  QTest::mouseClick(btn1, Qt::LeftButton);
  QVERIFY(!btn1->isEnabled());
  QVERIFY(finished.wait(60000));
  QVERIFY2(closer.Seen() == 0, qPrintable(closer.Text()));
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
  QCOMPARE(file_text, pane + u'\n');
  QCOMPARE(pharmacy.LiveOrderCount(), 1L);
}

}  // namespace vorlacim::test
