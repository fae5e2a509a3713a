#include "date_field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace vorlacim::app {
namespace {

constexpr QChar kBlank = u'_';
constexpr int kYearStart = 6;

bool IsSlash(int position) { return position == 2 || position == 5; }

}  // namespace

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QStringLiteral("99/99/00;_"));
  connect(this, &QLineEdit::textEdited, this, [this] { touched_ = true; });
}

QString DateField::FieldText() const {
  QString text = displayText();
  text.replace(kBlank, u' ');
  return text;
}

bool DateField::YearComplete() const {
  const QString shown = displayText();
  return shown.size() == 8 && shown[6].isDigit() && shown[7].isDigit();
}

bool DateField::focusNextPrevChild(bool next) {
  if (!Acceptable()) {
    emit Refused();
    return true;  // Tab and Shift+Tab handled: the focus stays
  }
  return QLineEdit::focusNextPrevChild(next);
}

void DateField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Leaving the window (another program, a menu) is not leaving the field.
  const Qt::FocusReason reason = event->reason();
  if (Acceptable() || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  emit Refused();
  // The widget that took the focus is still being focused: take it back after.
  QTimer::singleShot(0, this, [this] {
    if (!Acceptable() && isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
  });
}

void DateField::keyPressEvent(QKeyEvent* event) {
  // Qt ignores a space in a mask; here it leaves a day or month digit blank,
  // as operators type " 5/ 3/24".
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && !hasSelectedText()) {
    int at = cursorPosition();
    if (IsSlash(at)) ++at;
    if (at < kYearStart) {
      setCursorPosition(at);
      del();  // a masked field blanks the position instead of removing it
      setCursorPosition(IsSlash(at + 1) ? at + 2 : at + 1);
      touched_ = true;
    }
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace vorlacim::app
