#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stop_token>
#include <string_view>

#include "data_module.h"
#include "date_field.h"
#include "form1.h"
#include "form_texts.h"
#include "interrupts.h"
#include "restore_run.h"
#include "settings.h"
#include "history_window.h"
#include "text_encoding.h"
#include "window_options.h"

namespace {

// --screenshot: type the period, run it, and save a picture of the window
// once the run has ended (for the documentation).
// With `history_file`, the list of past runs is opened after it and saved too.
void ScriptScreenshot(vorlacim::app::TForm1& form, const QString& file, const std::optional<QString>& history_file,
                      const QString& first, const QString& last, bool preview) {
  QObject::connect(&form, &vorlacim::app::TForm1::RunFinished, &form, [&form, file, history_file](bool completed) {
    const auto save = [](QWidget& widget, const QString& to) {
      const bool saved = widget.grab().save(to, "PNG");
      if (!saved) std::fprintf(stderr, "vorlacim: não foi possível gravar %s\n", qPrintable(to));
      return saved;
    };
    // Let the last lines and the status line paint first.
    QTimer::singleShot(300, &form, [&form, file, history_file, completed, save] {
      const bool saved = save(form, file);
      if (!history_file) {
        QApplication::exit(saved && completed ? 0 : 1);
        return;
      }
      form.btnHistoryClick();
      QTimer::singleShot(300, &form, [&form, history_file, saved, completed, save] {
        const bool listed = save(*form.History(), *history_file);
        QApplication::exit(saved && listed && completed ? 0 : 1);
      });
    });
  });
  QTimer::singleShot(0, &form, [&form, first, last, preview] {
    form.medt1()->setText(first);
    form.medt2()->setText(last);
    form.chk1()->setChecked(preview);
    form.btn1Click();
  });
}

// Qt ends the program when it can reach no display; that is said in
// Portuguese first. Qt's own warnings while it looks for one are left out.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) return;
  std::fputs("vorlacim: a janela não pôde ser aberta: não há uma tela gráfica disponível "
             "(DISPLAY ou WAYLAND_DISPLAY). Sem janela, use vorlacim-cli.\n",
             stderr);
  std::_Exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts: neither Qt's threads nor the database client's
  // may take the signals.
  const vorlacim::Interrupts interrupts;
  // Asked for before Qt starts, so that the help needs no display.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(vorlacim::app::kWindowHelp, stdout);
      return 0;
    }
  }
  qInstallMessageHandler(StartupMessages);
  QApplication app(argc, argv);
  qInstallMessageHandler(nullptr);
  QApplication::setApplicationName(QStringLiteral("vorlacim"));
  QApplication::setDesktopFileName(QStringLiteral("vorlacim"));

  vorlacim::app::WindowOptions options;
  try {
    options = vorlacim::app::ParseWindowOptions(QApplication::arguments().mid(1));
  } catch (const vorlacim::app::WindowUsageError& e) {
    std::fprintf(stderr, "vorlacim: %s; use --help para ver o uso\n", e.what());
    return 2;
  }

  vorlacim::Settings settings;
  try {
    std::optional<std::filesystem::path> file;
    if (options.config) file = vorlacim::PathFromUtf8(options.config->toStdString());
    settings = vorlacim::LoadSettingsFor(file);
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QString::fromUtf8(vorlacim::form::kTitle), QString::fromUtf8(e.what()));
    return 2;
  }
  if (const std::string warning = vorlacim::ReadablePasswordWarning(settings); !warning.empty()) {
    std::fprintf(stderr, "vorlacim: %s\n", warning.c_str());
  }

  vorlacim::app::TForm1 form;
  vorlacim::TDM dm(settings);
  vorlacim::RestoreEngine engine(dm, settings);
  form.SetEngine(&engine);
  try {
    interrupts.KeepClientConnections();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QString::fromUtf8(vorlacim::form::kTitle), QString::fromUtf8(e.what()));
    return 1;
  }
  // A session's SIGTERM (or SIGINT) closes the window as closing answered
  // Sim: the order in hand finishes, the log is saved, the program ends. A
  // signal that came before the window existed closes it as it opens.
  const std::stop_callback close_on_interrupt(interrupts.Stop(), [&form] {
    QMetaObject::invokeMethod(&form, &vorlacim::app::TForm1::Terminate, Qt::QueuedConnection);
  });
  if (options.screenshot) {
    ScriptScreenshot(form, *options.screenshot, options.history_screenshot, options.first, options.last,
                     options.simulate);
  }
  form.show();
  const int status = QApplication::exec();
  form.SetEngine(nullptr);  // before the engine goes
  return status;
}
