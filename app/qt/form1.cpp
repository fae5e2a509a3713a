/*
 * Qt side of the restore form: widgets turn clicks, keys and focus changes into calls on form_,
 * and the Update that comes back goes through Apply, which hands it to form::ApplyUpdate with this
 * window as the view. ShowForm copies the form's state to the widgets, so the widgets hold no
 * decisions of their own. Reports from the worker are taken by form_.Poll() on the window's
 * thread, either after a queued wake-up or on a tick of ticks_. SetEngine must let go of one
 * backend before it takes another.
 */
#include "form1.h"

#include <QApplication>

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
#include "form_layout.h"
#include "history_window.h"

namespace vorlacim::app {
namespace {

QColor Colour(const form::Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// Field and Plain keep the font the widget already has. The other kinds set their size in pixels,
// the unit of the boxes in the control table.
QFont FontOf(form::FontKind kind, const QFont& plain) {
  switch (kind) {
    case form::FontKind::Caption: {
      QFont font(QStringLiteral("Arial"));
      font.setPixelSize(form::kCaptionFontPixels);
      font.setBold(true);
      return font;
    }
    case form::FontKind::Log: {
      QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      font.setPixelSize(form::kLogFontPixels);
      return font;
    }
    case form::FontKind::Field:
    case form::FontKind::Plain:
      break;
  }
  return plain;
}

// Only an enabled control shows its own colour: a disabled one looks it.
void SetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, role, colour);
  }
  widget->setPalette(palette);
}

QRect Rect(const form::Box& box) { return QRect(box.left, box.top, box.width, box.height); }

bool IsEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// A string_view need not end in a null, so the length is passed along.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Turns each row into one line of rich text. A row of Plain "a" and Strong "2" becomes a<b>2</b>,
// and rows are joined with <br>.
QString SummaryHtml(const std::vector<form::SummaryRow>& lines) {
  const QString alarm = Colour(form::kAlarm).name();
  QStringList shown;
  for (const form::SummaryRow& line : lines) {
    QString html;
    for (const form::SummaryPiece& piece : line) {
      // Escaped before any tag is added, so a "<" in the text is shown as itself and not read as
      // markup.
      const QString text = Text(piece.text).toHtmlEscaped();
      switch (piece.look) {
        case form::SummaryPiece::Look::Plain: html += text; break;
        case form::SummaryPiece::Look::Strong: html += QStringLiteral("<b>%1</b>").arg(text); break;
        case form::SummaryPiece::Look::Alarm:
          // The two-argument arg() fills both places in one pass; chained calls could replace a
          // "%2" that came in with the text.
          html += QStringLiteral("<span style=\"color:%1; font-weight:bold\">%2</span>").arg(alarm, text);
          break;
      }
    }
    shown << html;
  }
  // The blanks of a refused date keep their places.
  return QStringLiteral("<span style=\"white-space:pre-wrap\">%1</span>").arg(shown.join(QStringLiteral("<br>")));
}

}  // namespace

// Creates the widgets first, since the loop over form::kControls reaches them through
// ControlWidget, then connects them. ShowForm comes last because it writes to the status label,
// the progress bar and the timer as well.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("  ") + Text(form::kTitle));
  auto* client = new QWidget(this);
  client->setMinimumSize(form::kMinClientWidth, form::kMinClientHeight);
  setCentralWidget(client);

  btn1_ = new QPushButton(client);
  // The field gets a reference to the form's own date text, so what is typed is in form_ at once,
  // with nothing to copy back before a run.
  medt1_ = new DateField(form_.Date(PeriodField::First), client);
  medt2_ = new DateField(form_.Date(PeriodField::Last), client);
  mmo1_ = new QPlainTextEdit(client);
  btn2_ = new QPushButton(client);
  btn3_ = new QPushButton(client);
  chk1_ = new QCheckBox(client);
  btn_history_ = new QPushButton(client);
  lbl1_ = new QLabel(client);
  lbl2_ = new QLabel(client);
  summary_ = new QLabel(client);
  QWidget* previous_stop = nullptr;
  for (const form::ControlPlace& place : form::kControls) {
    QWidget* widget = ControlWidget(place.control);
    widget->setObjectName(Text(place.name));
    widget->setGeometry(Rect(place.box));
    widget->setFont(FontOf(place.font, widget->font()));
    const QString caption = Text(place.caption);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(caption);
      if (place.colour) SetTextColour(button, QPalette::ButtonText, Colour(*place.colour));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(caption);
      if (place.colour) SetTextColour(label, QPalette::WindowText, Colour(*place.colour));
    }
    // The order of the table is the Tab order: stops A, B, C give the pairs A-B and B-C. A button
    // that is no stop refuses the focus altogether, so clicking it does not take the focus from a
    // date field.
    if (place.tab_stop) {
      if (previous_stop != nullptr) setTabOrder(previous_stop, widget);
      previous_stop = widget;
    } else if (qobject_cast<QAbstractButton*>(widget) != nullptr) {
      widget->setFocusPolicy(Qt::NoFocus);
    }
  }
  // The labels take the width their font draws, from the table's left edge.
  lbl1_->adjustSize();
  lbl2_->adjustSize();

  mmo1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  mmo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmo1_->setTabChangesFocus(true);
  // The pane is neither a button nor a label, so the loop above left its caption out.
  mmo1_->setPlainText(Text(form::PlaceOf(form::Control::Pane).caption));

  summary_->setTextFormat(Qt::RichText);
  summary_->setWordWrap(true);
  summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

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
  ticks_->setInterval(form::kPollPeriod);
  // Created stopped; ShowForm starts and stops it as form_.Polling() says.
  connect(ticks_, &QTimer::timeout, this, [this] { Apply(form_.Poll()); });

  // Enter presses a focused button, as it does in a dialog.
  btn1_->setAutoDefault(true);
  btn2_->setAutoDefault(true);

  // The filter sees a key before the widget does, which lets Enter be taken before
  // DateField::keyPressEvent.
  medt1_->installEventFilter(this);
  medt2_->installEventFilter(this);
  chk1_->installEventFilter(this);
  btn3_->installEventFilter(this);
  btn_history_->installEventFilter(this);
  client->installEventFilter(this);
  // The answer is kept before ShowForm, which then shows whatever state the check left in the
  // form. The field itself acts on the answer.
  medt1_->SetLeaveCheck([this] {
    const bool may = form_.MayLeave(PeriodField::First);
    ShowForm();
    return may;
  });
  medt2_->SetLeaveCheck([this] {
    const bool may = form_.MayLeave(PeriodField::Last);
    ShowForm();
    return may;
  });
  medt1_->SetEdited([this] { ShowForm(); });
  medt2_->SetEdited([this] { ShowForm(); });
  connect(btn1_, &QPushButton::clicked, this, &TForm1::btn1Click);
  connect(btn2_, &QPushButton::clicked, this, &TForm1::btn2Click);
  connect(btn3_, &QPushButton::clicked, this, &TForm1::btn3Click);
  connect(btn_history_, &QPushButton::clicked, this, &TForm1::btnHistoryClick);
  connect(chk1_, &QCheckBox::toggled, this, [this](bool ticked) { form_.SetPreview(ticked); });
  // The shortcut calls the slot directly, so Escape can reach form_.Stop() even while btn3_ is
  // disabled.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &TForm1::btn3Click);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &TForm1::FocusWindowChanged);

  resize(form::kClientWidth, form::kClientHeight);
  ShowForm();
}

// Runs while the child widgets still exist: SetEngine ends in ShowForm, which writes to them.
TForm1::~TForm1() { SetEngine(nullptr); }

// The form lets go of the old backend before it is destroyed. The wake-up is set after SetBackend,
// on the worker that Runs() then returns.
void TForm1::SetEngine(RestoreEngine* engine) {
  form_.SetBackend(nullptr);  // waits for a run still going
  backend_.reset();
  if (engine != nullptr) {
    backend_ = std::make_unique<form::EngineBackend>(*engine);
    form_.History().SetFolderOf(*engine);
    form_.SetBackend(backend_.get());
    // Called on the worker: the reports are taken on the window's thread.
    form_.Runs()->SetWake([this] {
      // The queued call returns to the worker at once and touches no widget there. With this as
      // its context, a call still pending when the window is destroyed is dropped.
      QMetaObject::invokeMethod(this, [this] { Apply(form_.Poll()); }, Qt::QueuedConnection);
    });
  }
  ShowForm();
}

void TForm1::FormActivate() { Apply(form_.Activate()); }

// Sorts the window that now has the focus for activation_, which decides whether this counts as an
// activation. A null window means that none of the program's windows has the focus.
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
  // A show event can come again, for example after hiding, so centring and the first activation
  // happen once. On a free area of 1920x1040 at the origin, a frame of 800x600 lands at 560, 220.
  if (shown_once_) return;
  shown_once_ = true;
  if (const QScreen* s = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
  }
  FormActivate();
}

// Returning true ends the event here. For keys in the date fields the handlers' answer is returned
// as it is, so false passes the key on to the field.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == medt1_) return medt1KeyPress(key);
    if (watched == medt2_) return medt2KeyPress(key);
  } else if (event->type() == QEvent::Shortcut && (watched == chk1_ || watched == btn3_ || watched == btn_history_)) {
    // A mnemonic would animate the click and take it 100 ms later: a press
    // of the restore button in between would miss the box's new state.
    if (!static_cast<QShortcutEvent*>(event)->isAmbiguous()) static_cast<QAbstractButton*>(watched)->click();
    // Consumed even when ambiguous, so the button's own animated click cannot follow.
    return true;
  } else if (event->type() == QEvent::Resize && watched == centralWidget()) {
    // The log pane takes whatever room the window gives it.
    const QSize client = centralWidget()->size();
    const form::Stretched boxes = form::StretchedBoxes(client.width(), client.height());
    mmo1_->setGeometry(Rect(boxes.pane));
    summary_->setGeometry(Rect(boxes.summary));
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

// Goes through closeEvent, as the title bar's close button does.
void TForm1::btn2Click() { close(); }

void TForm1::btn3Click() { Apply(form_.Stop()); }

void TForm1::btnHistoryClick() { Apply(form_.OpenHistory()); }

// May run inside the nested loop of an open box. reject() makes that box's exec() end once this
// slot has returned; AskClose then gives false, since Sim was not clicked.
void TForm1::Terminate() {
  Apply(form_.Terminate());
  // A question or a failure report left open would keep the program from ending.
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
}

// The form decides. When it does not close at once, the event is refused first and the update
// applied after; a later CloseWindow calls close() and so comes through here again.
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
    case form::Control::PeriodLabel: return lbl1_;
    case form::Control::ToLabel: return lbl2_;
    case form::Control::Pane: return mmo1_;
    case form::Control::ExitButton: return btn2_;
    case form::Control::StopButton: return btn3_;
    case form::Control::PreviewBox: return chk1_;
    case form::Control::Summary: return summary_;
    case form::Control::HistoryButton: return btn_history_;
  }
  // Reached by a value outside the enumeration; callers use the result without a null check.
  return medt1_;
}

void TForm1::Apply(form::Update update) { form::ApplyUpdate(form_, *this, std::move(update)); }

void TForm1::ClearPane() { mmo1_->clear(); }

// One append for the whole batch: "a" and "b" go in as "a\nb" and become two lines.
void TForm1::AppendToPane(const std::vector<std::string>& lines) {
  QStringList shown;
  for (const std::string& line : lines) shown << Text(line);
  mmo1_->appendPlainText(shown.join(u'\n'));
}

// Reads everything from form_ and can be repeated at will, so callers use it after any change
// without saying what changed.
void TForm1::ShowForm() {
  status_->setText(Text(form_.Status()));
  progress_->setValue(form_.Progress());
  summary_->setText(SummaryHtml(form_.Summary()));
  summary_->setToolTip(Text(form_.Details()));
  btn1_->setEnabled(form_.RestoreEnabled());
  chk1_->setEnabled(form_.PreviewEnabled());
  btn3_->setEnabled(form_.StopEnabled());
  {
    // Without the blocker, setting the box would emit toggled and write the value back into the
    // form while it is being shown.
    const QSignalBlocker quiet(chk1_);
    chk1_->setChecked(form_.Preview());
  }
  // Starting an active timer begins its interval anew, so frequent calls here could put off the
  // tick without end.
  if (form_.Polling() && !ticks_->isActive()) ticks_->start();
  if (!form_.Polling()) ticks_->stop();
}

// The Tab reason makes a line edit select its whole text, as if the operator had tabbed there; the
// other reason leaves the selection alone. Either way a date field losing the focus still runs its
// leave check.
void TForm1::Focus(form::Control control, bool along_path) {
  ControlWidget(control)->setFocus(along_path ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void TForm1::ShowHistory(const form::HistoryList& list) {
  // Created on first use and kept: closing the dialog hides it, so the pointer stays valid until
  // the window, its parent, goes.
  if (history_ == nullptr) history_ = new HistoryWindow(this);
  history_->Show(list);
}

// An operator who turned to another program meanwhile sees the window ask
// for attention.
void TForm1::RunEnded(bool completed) {
  if (!isActiveWindow()) QApplication::alert(this);
  emit RunFinished(completed);
}

void TForm1::CloseWindow() { close(); }

void TForm1::ShowFailureReport(const std::string& text) {
  QMessageBox report(QMessageBox::Critical, Text(form::kTitle), Text(text), QMessageBox::Ok, this);
  report.setObjectName(QStringLiteral("failureReport"));
  // Coming back from the report is not an activation: the pane keeps the run's lines.
  reporting_failure_ = true;
  // exec() runs its own event loop, so queued polls and timer ticks still arrive while the report
  // is open.
  report.exec();
  reporting_failure_ = false;
}

// True only when the yes button was clicked; Escape, closing the box and a rejection from
// Terminate all give false. Events are still handled while it waits for the answer.
bool TForm1::AskClose() {
  QMessageBox question(QMessageBox::Question, Text(form::kTitle), Text(form::kCloseQuestion), QMessageBox::NoButton,
                       this);
  question.setObjectName(QStringLiteral("closeQuestion"));
  QPushButton* yes = question.addButton(Text(form::kYes), QMessageBox::YesRole);
  QPushButton* no = question.addButton(Text(form::kNo), QMessageBox::NoRole);
  // A stray Enter lets the run go on.
  question.setDefaultButton(no);
  question.setEscapeButton(no);
  question.exec();
  return question.clickedButton() == yes;
}

}  // namespace vorlacim::app
