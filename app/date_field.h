#pragma once

#include <QLineEdit>
#include <QString>

namespace vorlacim::app {

// A dd/mm/yy field: day and month digits optional, both year digits
// required, slashes fixed. Once the operator has changed it, it keeps the
// focus until the year is complete.
class DateField : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr const char* kUntouchedText = "  /  /  ";

  explicit DateField(QWidget* parent = nullptr);

  // Eight characters, a blank in every untyped position: what the run gets.
  // QLineEdit::text() drops the blanks of an input mask, so it is rebuilt
  // from what the field shows.
  QString FieldText() const;

  bool Touched() const { return touched_; }
  bool YearComplete() const;
  // An untouched field may be left as it is; a changed one needs its year.
  bool Acceptable() const { return !touched_ || YearComplete(); }

 signals:
  // The field kept the focus because its year is incomplete.
  void Refused();

 protected:
  bool focusNextPrevChild(bool next) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool touched_ = false;
};

}  // namespace vorlacim::app
