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
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include "date_field.h"

namespace vorlacim::app {
namespace {

const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
// The log pane starts below the preview box; the summary sits under the pane.
constexpr int kPaneTop = 92;
constexpr int kSummaryHeight = 56;  // three lines: many failures wrap the first
constexpr int kTickMs = 250;        // the seconds of a long wait count on the status line
// The controls of the top row keep their places; below that size they would
// be cut off. The pane and the summary take what is left.
constexpr int kMinClientWidth = 903 + 12;  // Sair's right edge and a margin
constexpr int kMinClientHeight = kPaneTop + 100 + 4 + kSummaryHeight + 8;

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

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

QString SummaryHtml(const std::vector<form::SummaryRow>& lines) {
  QStringList shown;
  for (const form::SummaryRow& line : lines) {
    QString html;
    for (const form::SummaryPiece& piece : line) {
      const QString text = Text(piece.text).toHtmlEscaped();
      switch (piece.look) {
        case form::SummaryPiece::Look::Plain: html += text; break;
        case form::SummaryPiece::Look::Strong: html += QStringLiteral("<b>%1</b>").arg(text); break;
        case form::SummaryPiece::Look::Alarm:
          html += QStringLiteral("<span style=\"color:#c00000; font-weight:bold\">%1</span>").arg(text);
          break;
      }
    }
    shown << html;
  }
  return shown.join(QStringLiteral("<br>"));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("  ") + Text(form::kTitle));
  auto* client = new QWidget(this);
  client->setMinimumSize(kMinClientWidth, kMinClientHeight);
  setCentralWidget(client);

  btn1_ = new QPushButton(QStringLiteral("Restaurar os pedidos deste período"), client);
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

  medt1_ = new DateField(form_.Date(PeriodField::First), client);
  medt1_->setObjectName(QStringLiteral("medt1"));
  medt1_->setGeometry(104, 25, 76, 28);

  lbl2_ = new QLabel(QStringLiteral("a"), client);
  lbl2_->setObjectName(QStringLiteral("lbl2"));
  lbl2_->move(194, 26);
  lbl2_->setFont(CaptionFont());
  SetTextColour(lbl2_, QPalette::WindowText, kNavy);
  lbl2_->adjustSize();

  medt2_ = new DateField(form_.Date(PeriodField::Last), client);
  medt2_->setObjectName(QStringLiteral("medt2"));
  medt2_->setGeometry(215, 25, 76, 28);

  mmo1_ = new QPlainTextEdit(client);
  mmo1_->setObjectName(QStringLiteral("mmo1"));
  mmo1_->setGeometry(33, kPaneTop, 872, 449 - (kPaneTop - 72) - kSummaryHeight - 4);
  // 11 px: the preview's heading, the run log's longest line of its own, fits
  // the pane's width at the window's first size.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(11);
  mmo1_->setFont(fixed);
  mmo1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  mmo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmo1_->setTabChangesFocus(true);
  mmo1_->setPlainText(QStringLiteral("mmo1"));

  btn2_ = new QPushButton(QStringLiteral("Sair"), client);
  btn2_->setObjectName(QStringLiteral("btn2"));
  btn2_->setGeometry(736, 19, 167, 41);
  btn2_->setFont(CaptionFont());
  SetTextColour(btn2_, QPalette::ButtonText, kRed);

  // Out of the Tab chain, as the preview box: the keyboard path of a run
  // stays as it was, and a disabled Parar never holds the focus. Alt+P or Esc.
  btn3_ = new QPushButton(QStringLiteral("&Parar"), client);
  btn3_->setObjectName(QStringLiteral("btn3"));
  btn3_->setGeometry(736, 64, 167, 24);
  btn3_->setFont(CaptionFont());
  btn3_->setFocusPolicy(Qt::NoFocus);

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
  progress_->setRange(0, form::kProgressSteps);
  progress_->setValue(0);
  progress_->setFixedWidth(240);
  statusBar()->addPermanentWidget(progress_);

  ticks_ = new QTimer(this);
  ticks_->setInterval(kTickMs);
  connect(ticks_, &QTimer::timeout, this, [this] { Apply(form_.Poll()); });

  // Enter presses a focused button, as it does in a dialog.
  btn1_->setAutoDefault(true);
  btn2_->setAutoDefault(true);
  setTabOrder(btn1_, medt1_);
  setTabOrder(medt1_, medt2_);
  setTabOrder(medt2_, mmo1_);
  setTabOrder(mmo1_, btn2_);

  medt1_->installEventFilter(this);
  medt2_->installEventFilter(this);
  chk1_->installEventFilter(this);
  btn3_->installEventFilter(this);
  client->installEventFilter(this);
  medt1_->SetLeaveCheck([this] {
    const bool may = form_.MayLeave(PeriodField::First);
    Show();
    return may;
  });
  medt2_->SetLeaveCheck([this] {
    const bool may = form_.MayLeave(PeriodField::Last);
    Show();
    return may;
  });
  connect(btn1_, &QPushButton::clicked, this, &TForm1::btn1Click);
  connect(btn2_, &QPushButton::clicked, this, &TForm1::btn2Click);
  connect(btn3_, &QPushButton::clicked, this, &TForm1::btn3Click);
  connect(chk1_, &QCheckBox::toggled, this, [this](bool ticked) { form_.SetPreview(ticked); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &TForm1::btn3Click);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &TForm1::FocusWindowChanged);

  resize(948, 574);
  Show();
}

TForm1::~TForm1() { SetEngine(nullptr); }

void TForm1::SetEngine(RestoreEngine* engine) {
  form_.SetBackend(nullptr);  // waits for a run still going
  backend_.reset();
  if (engine != nullptr) {
    backend_ = std::make_unique<form::EngineBackend>(*engine);
    form_.SetBackend(backend_.get());
    // Called on the worker: the reports are taken on the window's thread.
    form_.Runs()->SetWake([this] {
      QMetaObject::invokeMethod(this, [this] { Apply(form_.Poll()); }, Qt::QueuedConnection);
    });
  }
  Show();
}

void TForm1::FormActivate() { Apply(form_.Activate()); }

void TForm1::FocusWindowChanged(QWindow* window) {
  form::FocusTarget target = form::FocusTarget::None;
  if (window != nullptr) {
    // Menus and tooltips come and go without taking the window's place.
    if (window->type() == Qt::Popup || window->type() == Qt::ToolTip) return;
    if (window == windowHandle()) {
      target = form::FocusTarget::Form;
    } else {
      target = reporting_failure_ ? form::FocusTarget::Quiet : form::FocusTarget::Other;
    }
  }
  if (activation_.FocusMovedTo(target)) FormActivate();
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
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
  } else if (event->type() == QEvent::Shortcut && (watched == chk1_ || watched == btn3_)) {
    // A mnemonic would animate the click and take it 100 ms later: a press
    // of the restore button in between would miss the box's new state.
    if (!static_cast<QShortcutEvent*>(event)->isAmbiguous()) static_cast<QAbstractButton*>(watched)->click();
    return true;
  } else if (event->type() == QEvent::Resize && watched == centralWidget()) {
    // The log pane takes whatever room the window gives it.
    const QSize client = centralWidget()->size();
    const int width = std::max(200, client.width() - 33 - 43);
    const int height = std::max(100, client.height() - kPaneTop - kSummaryHeight - 24);
    mmo1_->resize(width, height);
    summary_->setGeometry(33, kPaneTop + height + 4, width, kSummaryHeight);
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TForm1::medt1KeyPress(QKeyEvent* key) {
  if (!IsEnter(key)) return false;
  Apply(form_.EnterIn(PeriodField::First));
  return true;
}

bool TForm1::medt2KeyPress(QKeyEvent* key) {
  if (!IsEnter(key)) return false;
  Apply(form_.EnterIn(PeriodField::Last));
  return true;
}

void TForm1::btn1Click() { Apply(form_.Press()); }

void TForm1::btn2Click() { close(); }

void TForm1::btn3Click() { Apply(form_.Stop()); }

void TForm1::Terminate() {
  Apply(form_.Terminate());
  // A question or a failure report left open would keep the program from ending.
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
}

void TForm1::closeEvent(QCloseEvent* event) {
  form::Update update = form_.Close();
  if (update.close) {
    event->accept();
    return;
  }
  event->ignore();
  Apply(std::move(update));
}

QWidget* TForm1::ControlWidget(form::Control control) const {
  switch (control) {
    case form::Control::FirstDate: return medt1_;
    case form::Control::LastDate: return medt2_;
    case form::Control::RestoreButton: return btn1_;
  }
  return medt1_;
}

void TForm1::Apply(form::Update update) {
  if (update.clear_pane) mmo1_->clear();
  if (!update.lines.empty()) {
    QStringList lines;
    for (const std::string& line : update.lines) lines << Text(line);
    mmo1_->appendPlainText(lines.join(u'\n'));
  }
  Show();
  if (update.focus) {
    ControlWidget(*update.focus)->setFocus(update.focus_along_path ? Qt::TabFocusReason : Qt::OtherFocusReason);
  }
  if (update.finished) emit RunFinished(*update.finished);
  if (update.failure_report) ShowFailureReport(*update.failure_report);
  if (update.ask_close) Apply(form_.AnswerClose(AskClose()));
  if (update.close) close();
}

void TForm1::Show() {
  status_->setText(Text(form_.Status()));
  progress_->setValue(form_.Progress());
  summary_->setText(SummaryHtml(form_.Summary()));
  btn1_->setEnabled(form_.RestoreEnabled());
  chk1_->setEnabled(form_.PreviewEnabled());
  btn3_->setEnabled(form_.StopEnabled());
  {
    const QSignalBlocker quiet(chk1_);
    chk1_->setChecked(form_.Preview());
  }
  const bool running = form_.State() != form::RunState::Idle;
  if (running && !ticks_->isActive()) ticks_->start();
  if (!running) ticks_->stop();
}

void TForm1::ShowFailureReport(const std::string& text) {
  QMessageBox report(QMessageBox::Critical, Text(form::kTitle), Text(text), QMessageBox::Ok, this);
  report.setObjectName(QStringLiteral("failureReport"));
  // Coming back from the report is not an activation: the pane keeps the run's lines.
  reporting_failure_ = true;
  report.exec();
  reporting_failure_ = false;
  Apply(form_.FailureReportClosed());
}

bool TForm1::AskClose() {
  QMessageBox question(QMessageBox::Question, Text(form::kTitle), Text(form::kCloseQuestion), QMessageBox::NoButton,
                       this);
  question.setObjectName(QStringLiteral("closeQuestion"));
  QPushButton* yes = question.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
  QPushButton* no = question.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
  // A stray Enter lets the run go on.
  question.setDefaultButton(no);
  question.setEscapeButton(no);
  question.exec();
  return question.clickedButton() == yes;
}

}  // namespace vorlacim::app
