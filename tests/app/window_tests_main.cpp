#include <QApplication>
#include <QStringList>
#include <QTest>

#include "window_tests.h"

// `window_tests ui` runs the cases that need no server, `window_tests db` the
// ones that need the test server; with neither, both. Anything else is for
// Qt Test (a case name, -v2, ...).
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = QApplication::arguments();
  QString group;
  if (args.size() > 1 && (args[1] == QLatin1String("ui") || args[1] == QLatin1String("db"))) {
    group = args.takeAt(1);
  }
  int status = 0;
  if (group != QLatin1String("db")) {
    vorlacim::test::WindowTest ui;
    status |= QTest::qExec(&ui, args);
  }
  if (group != QLatin1String("ui")) {
    vorlacim::test::WindowDbTest db;
    status |= QTest::qExec(&db, args);
  }
  return status;
}
