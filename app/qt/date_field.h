#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

#include "date_text.h"

namespace vorlacim::app {

// A dd/mm/yy field showing the form's date text; every edit goes through it.
// Before the focus leaves, the window is asked whether it may.
class DateField : public QLineEdit {
  Q_OBJECT

 public:
  explicit DateField(form::DateText& text, QWidget* parent = nullptr);

  // Eight characters, a blank in every untyped position: what the run gets.
  QString FieldText() const { return QString::fromStdString(text_.FieldText()); }
  // Asked before the focus leaves the field; false keeps it there.
  void SetLeaveCheck(std::function<bool()> may_leave) { may_leave_ = std::move(may_leave); }
  // Called after every change of the text, for the window to show the form anew.
  void SetEdited(std::function<void()> edited) { edited_ = std::move(edited); }

 protected:
  bool focusNextPrevChild(bool next) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool MayLeave() const { return !may_leave_ || may_leave_(); }
  // Hands the caret and selection to the text before an edit.
  void SelectionToText();
  void ShowText();
  void TextChanged();

  form::DateText& text_;
  std::function<bool()> may_leave_;
  std::function<void()> edited_;
  bool showing_ = false;  // the field's own setText, not one from outside
};

}  // namespace vorlacim::app
