/*
 * Builds the window that restores the orders of a period and shows what each run does. btn1Click
 * checks both dates, resets the view and starts a run through RunController, whose signals then
 * feed the log pane, the progress bar and the status line. A run comes back through RunCompleted
 * or RunFailed, and both end in EndRun, which gives the controls back and closes the window if
 * that was asked meanwhile. previewing_, last_counts_ and close_pending_ carry a run's state
 * between these calls. SetEngine has to supply an engine before the button starts anything.
 */
#include "form1.h"

#include <QApplication>

#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

#include "date_field.h"
#include "run_controller.h"
#include "text_encoding.h"

namespace vorlacim::app {
namespace {

const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
constexpr int kProgressSteps = 1000;
// The log pane starts below the preview box; the summary sits under the pane.
constexpr int kPaneTop = 92;
constexpr int kSummaryHeight = 56;  // three lines: many failures wrap the first

QFont CaptionFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(16);
  font.setBold(true);
  return font;
}

void SetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

bool IsEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("  Restauração de Pedidos"));
  auto* client = new QWidget(this);
  setCentralWidget(client);

  btn1_ = new QPushButton(QStringLiteral("Vorlacim os pedidos deste período"), client);
  btn1_->setObjectName(QStringLiteral("btn1"));
  btn1_->setGeometry(315, 19, 384, 41);
  btn1_->setFont(CaptionFont());
  SetTextColour(btn1_, QPalette::ButtonText, kNavy);

  lbl1_ = new QLabel(QStringLiteral("Período"), client);
  lbl1_->setObjectName(QStringLiteral("lbl1"));
  lbl1_->move(33, 26);
  lbl1_->setFont(CaptionFont());
  SetTextColour(lbl1_, QPalette::WindowText, kNavy);
  lbl1_->adjustSize();

  medt1_ = new DateField(client);
  medt1_->setObjectName(QStringLiteral("medt1"));
  medt1_->setGeometry(104, 25, 76, 28);

  lbl2_ = new QLabel(QStringLiteral("a"), client);
  lbl2_->setObjectName(QStringLiteral("lbl2"));
  lbl2_->move(194, 26);
  lbl2_->setFont(CaptionFont());
  SetTextColour(lbl2_, QPalette::WindowText, kNavy);
  lbl2_->adjustSize();

  medt2_ = new DateField(client);
  medt2_->setObjectName(QStringLiteral("medt2"));
  medt2_->setGeometry(215, 25, 76, 28);

  mmo1_ = new QPlainTextEdit(client);
  mmo1_->setObjectName(QStringLiteral("mmo1"));
  // The height comes to 449 - 20 - 56 - 4 = 369, so the pane's last pixel row is 460 and the
  // summary, placed at bottom() + 5, starts at 465. The resize branch of eventFilter keeps the
  // same gap of 4.
  mmo1_->setGeometry(33, kPaneTop, 872, 449 - (kPaneTop - 72) - kSummaryHeight - 4);
  mmo1_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  mmo1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  mmo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Without this the pane would take Tab as input, and the path set below from mmo1_ to btn2_
  // would stop here.
  mmo1_->setTabChangesFocus(true);
  mmo1_->setPlainText(QStringLiteral("mmo1"));

  btn2_ = new QPushButton(QStringLiteral("Sair"), client);
  btn2_->setObjectName(QStringLiteral("btn2"));
  btn2_->setGeometry(736, 19, 167, 41);
  btn2_->setFont(CaptionFont());
  SetTextColour(btn2_, QPalette::ButtonText, kRed);

  // Out of the Tab chain, so that the keyboard path of a run stays as it was;
  // Alt+S ticks it.
  chk1_ = new QCheckBox(QStringLiteral("&Somente simular (não grava nada)"), client);
  chk1_->setObjectName(QStringLiteral("chk1"));
  chk1_->setGeometry(315, 64, 384, 22);
  chk1_->setFocusPolicy(Qt::NoFocus);

  summary_ = new QLabel(client);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setTextFormat(Qt::RichText);
  summary_->setWordWrap(true);
  summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  summary_->setGeometry(33, mmo1_->geometry().bottom() + 5, 872, kSummaryHeight);

  // Outside the run log: where the run is and how it ended.
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  statusBar()->addWidget(status_, 1);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setRange(0, kProgressSteps);
  progress_->setValue(0);
  progress_->setFixedWidth(240);
  statusBar()->addPermanentWidget(progress_);

  // Enter presses a focused button, as it does in a dialog.
  btn1_->setAutoDefault(true);
  btn2_->setAutoDefault(true);
  setTabOrder(btn1_, medt1_);
  setTabOrder(medt1_, medt2_);
  setTabOrder(medt2_, mmo1_);
  setTabOrder(mmo1_, btn2_);

  medt1_->installEventFilter(this);
  medt2_->installEventFilter(this);
  client->installEventFilter(this);
  for (DateField* field : {medt1_, medt2_}) {
    connect(field, &DateField::Refused, this,
            [this] { SetStatus(QStringLiteral("Data inválida: informe os dois dígitos do ano.")); });
  }
  connect(btn1_, &QPushButton::clicked, this, &TForm1::btn1Click);
  connect(btn2_, &QPushButton::clicked, this, &TForm1::btn2Click);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &TForm1::FocusWindowChanged);

  resize(948, 574);
}

// Ends the controller in the destructor's body, while the widgets its signals reach still exist.
TForm1::~TForm1() { SetEngine(nullptr); }

// The old controller goes before engine_ changes, and its connections go with it, so each engine
// starts with a fresh set. The form does not delete the engine: the caller keeps it alive until
// another SetEngine call or the form's end. With nullptr, runs_ stays empty and btn1Click does
// nothing.
void TForm1::SetEngine(RestoreEngine* engine) {
  runs_.reset();  // waits for a run still going
  engine_ = engine;
  if (engine_ == nullptr) return;
  runs_ = std::make_unique<RunController>(*engine_);
  connect(runs_.get(), &RunController::LinesAppended, this, &TForm1::AppendLines);
  connect(runs_.get(), &RunController::ProgressChanged, this, &TForm1::ShowProgress);
  connect(runs_.get(), &RunController::Completed, this, &TForm1::RunCompleted);
  connect(runs_.get(), &RunController::Failed, this, &TForm1::RunFailed);
}

bool TForm1::Running() const { return runs_ && runs_->Running(); }

void TForm1::FormActivate() {
  // The run is using the engine's folders; an activation now changes nothing.
  if (Running()) return;
  mmo1_->clear();
  if (engine_ != nullptr) engine_->Folders().Clear();
  medt1_->setFocus(Qt::OtherFocusReason);
}

// Sorts the newly focused window for the activation tracker: null, when the focus leaves the
// program, stays None, this window is Form, and another window of the program is Other, or Quiet
// while the failure report is open. activation_ then decides whether the move counts as an
// activation.
void TForm1::FocusWindowChanged(QWindow* window) {
  FocusTarget target = FocusTarget::None;
  if (window != nullptr) {
    // Menus and tooltips come and go without taking the window's place.
    if (window->type() == Qt::Popup || window->type() == Qt::ToolTip) return;
    if (window == windowHandle()) {
      target = FocusTarget::Form;
    } else {
      target = reporting_failure_ ? FocusTarget::Quiet : FocusTarget::Other;
    }
  }
  if (activation_.FocusMovedTo(target)) FormActivate();
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends a show event again when a hidden window is shown anew; centring and the first
  // activation must not be repeated then, or the window would jump back and the pane be emptied.
  if (shown_once_) return;
  shown_once_ = true;
  if (const QScreen* s = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
  }
  FormActivate();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == medt1_) return medt1KeyPress(key);
    if (watched == medt2_) return medt2KeyPress(key);
  } else if (event->type() == QEvent::Resize && watched == centralWidget()) {
    // The log pane takes whatever room the window gives it.
    const QSize client = centralWidget()->size();
    // A client 948 wide and 541 high gives a pane of 872 by 369, as the constructor sets it. The
    // floors take over below 276 wide or 272 high, where the pane no longer shrinks.
    const int width = std::max(200, client.width() - 33 - 43);
    const int height = std::max(100, client.height() - kPaneTop - kSummaryHeight - 24);
    mmo1_->resize(width, height);
    summary_->setGeometry(33, kPaneTop + height + 4, width, kSummaryHeight);
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TForm1::medt1KeyPress(QKeyEvent* key) {
  if (!IsEnter(key)) return false;
  EnterIn(medt1_, medt2_);
  return true;
}

bool TForm1::medt2KeyPress(QKeyEvent* key) {
  if (!IsEnter(key)) return false;
  EnterIn(medt2_, btn1_);
  return true;
}

void TForm1::EnterIn(DateField* field, QWidget* next) {
  if (!field->Acceptable()) {
    emit field->Refused();
    return;
  }
  next->setFocus(Qt::TabFocusReason);
}

void TForm1::btn1Click() {
  // Checked before anything in the window changes, so a press without an engine or during a run
  // leaves pane, counts and status as they were.
  if (runs_ == nullptr || Running()) return;
  // A click reaches the button even while a field is refusing to let go.
  for (DateField* field : {medt1_, medt2_}) {
    if (!field->Acceptable()) {
      emit field->Refused();
      field->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  const std::string first = medt1_->FieldText().toStdString();
  const std::string last = medt2_->FieldText().toStdString();
  // The run starts by clearing its own log; the pane follows it.
  mmo1_->clear();
  summary_->clear();
  // Emptied so that a failure before the first progress report does not show the last run's
  // counts.
  last_counts_ = RunSummary{};
  progress_->setValue(0);
  btn1_->setEnabled(false);
  chk1_->setEnabled(false);
  // Kept for the whole run: the texts of a failure depend on it, as does clearing the box in
  // EndRun.
  previewing_ = chk1_->isChecked();
  SetStatus((previewing_
                 ? QStringLiteral("Simulando a restauração dos pedidos de %1 a %2 (nada será gravado)...")
                 : QStringLiteral("Restaurando os pedidos de %1 a %2..."))
                .arg(medt1_->FieldText(), medt2_->FieldText()));
  runs_->Start(first, last, previewing_ ? RunMode::Preview : RunMode::Restore);
}

void TForm1::btn2Click() { close(); }

// btn2Click comes here too, through close(). A refused close is remembered and EndRun calls
// close() again; Running must be false by then, or the close is put off once more.
void TForm1::closeEvent(QCloseEvent* event) {
  if (Running()) {
    // The run cannot be stopped halfway without leaving a partial order.
    close_pending_ = true;
    SetStatus(QStringLiteral("Aguardando o fim da restauração para fechar..."));
    event->ignore();
    return;
  }
  event->accept();
}

void TForm1::AppendLines(const QStringList& lines) { mmo1_->appendPlainText(lines.join(u'\n')); }

void TForm1::ShowProgress(const RunProgress& p) {
  // Kept even when the status stays put below, since RunFailed gets only a message and takes its
  // counts from here.
  last_counts_ = p.summary;
  if (p.databases > 0) {
    // database counts from 1, so the ones before it are complete. On database 2 of 4 with order 5
    // of 10, done is 1 + 0.5 = 1.5 and the bar stands at 1.5 / 4 * 1000 = 375. With no orders the
    // current database adds nothing; with no databases the bar is left alone.
    double done = p.database - 1;
    if (p.orders > 0) done += static_cast<double>(p.order) / static_cast<double>(p.orders);
    progress_->setValue(static_cast<int>(done / p.databases * kProgressSteps));
  }
  if (close_pending_) return;  // keep saying why the window is still open
  SetStatus((p.summary.preview
                 ? QStringLiteral("Banco %1 de %2, pedido %3 de %4, %5 registros seriam restaurados")
                 : QStringLiteral("Banco %1 de %2, pedido %3 de %4, %5 registros restaurados"))
                .arg(p.database)
                .arg(p.databases)
                .arg(p.order)
                .arg(p.orders)
                .arg(p.summary.Restored()));
}

void TForm1::RunCompleted(const RunOutcome& outcome) {
  // Filled outright, because the last progress report may have left it short, as after a database
  // without orders.
  progress_->setValue(kProgressSteps);
  const QString file = QString::fromStdString(Utf8FromPath(outcome.error_log_file));
  if (outcome.summary.preview) {
    SetStatus(
        QStringLiteral("Simulação concluída: nada foi gravado no banco de dados nem no arquivo de log."));
  } else if (outcome.error_log_written) {
    SetStatus(QStringLiteral("Restauração concluída. Log gravado em %1").arg(file));
  } else {
    // One arg call fills both places in a single pass, so a %2 within the file's name is not taken
    // for a place to fill.
    SetStatus(QStringLiteral("Restauração concluída, mas o log não foi gravado em %1: %2")
                  .arg(file, QString::fromUtf8(outcome.error_log_problem)));
  }
  ShowSummary(outcome.summary);
  EndRun(true);
}

void TForm1::RunFailed(const QString& message) {
  SetStatus((previewing_ ? QStringLiteral("Simulação interrompida por uma falha: %1")
                         : QStringLiteral("Restauração interrompida por uma falha: %1"))
                .arg(message));
  const QString so_far = QStringLiteral("Até a falha: ");
  ShowSummary(last_counts_, so_far);
  QMessageBox report(
      QMessageBox::Critical, QStringLiteral("Restauração de Pedidos"),
      (previewing_ ? QStringLiteral("A simulação foi interrompida por uma falha:\n\n%1\n\n%2%3")
                   : QStringLiteral("A restauração foi interrompida por uma falha:\n\n%1\n\n%2%3"))
          .arg(message, so_far, QString::fromStdString(SummaryLine(last_counts_))),
      QMessageBox::Ok, this);
  report.setObjectName(QStringLiteral("failureReport"));
  // Coming back from the report is not an activation: the pane keeps the run's lines.
  reporting_failure_ = true;
  // exec() holds this method until the report is closed, so the restore button stays disabled, and
  // RunFinished and a pending close wait until then.
  report.exec();
  reporting_failure_ = false;
  EndRun(false);
}

// previewing_ must survive until the box has been cleared, and RunFinished goes out before a
// pending close, so listeners hear of the run's end before the window closes.
void TForm1::EndRun(bool completed) {
  btn1_->setEnabled(true);
  chk1_->setEnabled(true);
  // Each preview is asked for anew: the next press restores unless ticked again.
  if (previewing_) chk1_->setChecked(false);
  previewing_ = false;
  emit RunFinished(completed);
  if (close_pending_) {
    close_pending_ = false;
    close();
  }
}

void TForm1::SetStatus(const QString& text) { status_->setText(text); }

// Builds lead, rows in bold, failures, a line break, then databases and unopened ones, leaving out
// the failures and unopened parts when empty. Failures turn red only if Failed() is above zero; an
// unopened part is shown in red whenever there is one. The label reads its text as HTML, so the
// inserted texts are escaped first.
void TForm1::ShowSummary(const RunSummary& summary, const QString& lead) {
  const SummaryText text = DescribeSummary(summary);
  const auto html = [](const std::string& utf8) { return QString::fromStdString(utf8).toHtmlEscaped(); };
  const QString alarm = QStringLiteral("<span style=\"color:#c00000; font-weight:bold\">%1</span>");
  QString shown = lead.toHtmlEscaped() + QStringLiteral("<b>") + html(text.rows) + QStringLiteral("</b>");
  if (!text.failures.empty()) {
    shown +=
        QStringLiteral("; ") + (summary.Failed() > 0 ? alarm.arg(html(text.failures)) : html(text.failures));
  }
  shown += QStringLiteral(".<br>") + html(text.databases);
  if (!text.unopened.empty()) shown += QStringLiteral(", ") + alarm.arg(html(text.unopened));
  summary_->setText(shown + u'.');
}

}  // namespace vorlacim::app
