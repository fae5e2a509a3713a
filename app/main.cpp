/*
 * Starts the window program: checks the command line, loads the settings, joins the window to the
 * engine and runs the event loop. A bad command line or unreadable settings end it with 2 before
 * any window is built. With --screenshot a script fills in the period and presses the button from
 * inside the loop, and RunFinished later saves the picture and sets the exit code.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <optional>

#include "data_module.h"
#include "date_field.h"
#include "form1.h"
#include "restore_run.h"
#include "settings.h"
#include "text_encoding.h"

namespace {

// --screenshot: type the period, run it, and save a picture of the window
// once the run has ended (for the documentation).
void ScriptScreenshot(vorlacim::app::TForm1& form, const QString& file, const QString& first,
                      const QString& last, bool preview) {
  // The script function has returned by the time a run ends, so file is captured by value; form
  // outlives the event loop and may be held by reference.
  QObject::connect(&form, &vorlacim::app::TForm1::RunFinished, &form, [&form, file](bool completed) {
    // Let the last lines and the status line paint first.
    QTimer::singleShot(300, &form, [&form, file, completed] {
      const bool saved = form.grab().save(file, "PNG");
      if (!saved) std::fprintf(stderr, "vorlacim: não foi possível gravar %s\n", qPrintable(file));
      QApplication::exit(saved && completed ? 0 : 1);
    });
  });
  // The zero timer fires once the event loop runs, after main has shown the window. The box is
  // ticked before the press, so the run starts with the wanted mode.
  QTimer::singleShot(0, &form, [&form, first, last, preview] {
    form.medt1()->setText(first);
    form.medt2()->setText(last);
    form.chk1()->setChecked(preview);
    form.btn1Click();
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vorlacim"));
  QApplication::setDesktopFileName(QStringLiteral("vorlacim"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Restaura pedidos ausentes do banco de dados a partir dos backups."));
  parser.addHelpOption();
  const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Arquivo de configuração."),
                                  QStringLiteral("ARQUIVO"));
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Restaura o período INICIO FIM, grava uma imagem da janela em ARQUIVO e sai."),
      QStringLiteral("ARQUIVO"));
  const QCommandLineOption simulate(QStringLiteral("simular"),
                                    QStringLiteral("Com --screenshot: simula o período em vez de restaurá-lo."));
  parser.addOption(config);
  parser.addOption(screenshot);
  parser.addOption(simulate);
  parser.addPositionalArgument(QStringLiteral("INICIO FIM"), QStringLiteral("O período, só com --screenshot."));
  parser.process(app);
  const QStringList period = parser.positionalArguments();
  // One argument with --screenshot gives true != false and is refused. Three without it give false
  // != false, so the second test is needed to catch them.
  if (parser.isSet(screenshot) != (period.size() == 2) || period.size() > 2) {
    std::fprintf(stderr, "vorlacim: INICIO FIM vão juntos com --screenshot\n");
    return 2;
  }

  vorlacim::Settings settings;
  try {
    std::optional<std::filesystem::path> file;
    if (parser.isSet(config)) file = vorlacim::PathFromUtf8(parser.value(config).toStdString());
    settings = vorlacim::LoadSettingsFor(file);
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Restauração de Pedidos"), QString::fromUtf8(e.what()));
    return 2;
  }

  vorlacim::app::TForm1 form;
  // Locals are destroyed in reverse order, engine first, so the window's own destructor would let
  // go of the engine too late; hence the explicit SetEngine(nullptr) after the loop.
  vorlacim::TDM dm(settings);
  vorlacim::RestoreEngine engine(dm, settings);
  form.SetEngine(&engine);
  if (parser.isSet(screenshot)) ScriptScreenshot(form, parser.value(screenshot), period[0], period[1], parser.isSet(simulate));
  form.show();
  const int status = QApplication::exec();
  form.SetEngine(nullptr);  // before the engine goes
  return status;
}
