#include "date_field.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTimer>

namespace vorlacim::app {

DateField::DateField(form::DateText& text, QWidget* parent) : QLineEdit(parent), text_(text) {
  setMaxLength(form::DateText::kLength);
  // The menu's paste and undo would go round the date text.
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  // setText from outside (a script, a test) goes through the date text too.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& shown) {
    if (showing_) return;
    text_.SetText(shown.toStdString());
    TextChanged();
  });
  ShowText();
}

void DateField::SelectionToText() {
  const int cursor = cursorPosition();
  int anchor = cursor;
  if (hasSelectedText()) {
    const int start = selectionStart();
    anchor = start == cursor ? start + static_cast<int>(selectedText().size()) : start;
  }
  text_.Select(anchor, cursor);
}

void DateField::ShowText() {
  showing_ = true;
  setText(QString::fromStdString(text_.Shown(hasFocus())));
  setCursorPosition(text_.Cursor());
  showing_ = false;
}

void DateField::TextChanged() {
  ShowText();
  if (edited_) edited_();
}

void DateField::focusInEvent(QFocusEvent* event) {
  ShowText();  // the place holders, before a Tab selects the text
  QLineEdit::focusInEvent(event);
}

void DateField::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const int caret = text_.CaretForClick(cursorPosition());
  if (caret != cursorPosition()) setCursorPosition(caret);
}

bool DateField::focusNextPrevChild(bool next) {
  if (!MayLeave()) return true;  // Tab and Shift+Tab handled: the focus stays
  return QLineEdit::focusNextPrevChild(next);
}

void DateField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  ShowText();
  // Leaving the window (another program, a menu) is not leaving the field.
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || MayLeave()) return;
  // The widget that took the focus is still being focused: take it back after.
  QTimer::singleShot(0, this, [this] {
    if (!text_.Acceptable() && isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
  });
}

void DateField::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
  if (event == QKeySequence::Paste) {
    SelectionToText();
    text_.Paste(QApplication::clipboard()->text().toStdString());
  } else if (event == QKeySequence::Cut) {
    copy();
    SelectionToText();
    text_.Delete();
  } else if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
    // Nothing to undo outside the date text.
  } else if (event->key() == Qt::Key_Backspace && plain) {
    SelectionToText();
    text_.Backspace();
  } else if (event->key() == Qt::Key_Delete && plain) {
    SelectionToText();
    text_.Delete();
  } else if (plain && event->text().size() == 1 && event->text()[0].isPrint()) {
    SelectionToText();
    text_.Type(event->text()[0].unicode());
  } else {
    QLineEdit::keyPressEvent(event);  // the caret, the selection, copying
    return;
  }
  TextChanged();
}

}  // namespace vorlacim::app
