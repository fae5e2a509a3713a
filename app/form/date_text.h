#pragma once

#include <string>
#include <string_view>

namespace vorlacim::form {

// The text of a dd/mm/yy date field and the editing its mask allows: day and
// month digits optional, both year digits required, slashes fixed. The view
// says where its caret and selection are before each key and shows Shown()
// with the caret at Cursor() after it.
class DateText {
 public:
  static constexpr int kLength = 8;
  static constexpr char kUntyped = '_';           // how the field shows a position not typed
  static constexpr const char* kUntouchedText = "  /  /  ";

  // What the field shows: "01/_2/24" while it has the focus, the mask's
  // place holders as blanks without it: "01/ 2/24".
  std::string Shown(bool focused = true) const;
  // What the run gets: a blank in every untyped position, "01/ 2/24".
  const std::string& FieldText() const { return text_; }
  int Cursor() const { return cursor_; }
  // Where a click at `position` leaves the caret: on the first digit place
  // while the field holds no digit, as a mask puts it; otherwise where clicked.
  int CaretForClick(int position) const;
  // Counts the changes of the text, whatever made them.
  int Edits() const { return edits_; }

  bool Touched() const { return touched_; }
  bool YearComplete() const;
  // An untouched field may be left as it is; a changed one needs its year.
  bool Acceptable() const { return !touched_ || YearComplete(); }

  // The view's caret and selection before a key; `anchor` == `cursor` when
  // nothing is selected. Out-of-range values are clamped.
  void Select(int anchor, int cursor);

  // A typed character: a digit fills the position at the caret, a blank
  // leaves a day or month digit blank, "/" ends the day or the month (one
  // digit typed moves to the right: " 1/"). False when the field does not
  // take it.
  bool Type(char32_t c);
  void Backspace();
  void Delete();
  // Pasted text, typed character by character; characters the field does
  // not take are skipped.
  void Paste(std::string_view text);

  // Set from outside (a script, a test): digits keep their places, anything
  // else reads as untyped. Leaves the field untouched and the caret at the end.
  void SetText(std::string_view text);

 private:
  void ClearSelection();
  void Changed(const std::string& before);

  std::string text_ = kUntouchedText;
  int cursor_ = 0;
  int anchor_ = 0;
  bool touched_ = false;
  int edits_ = 0;
};

}  // namespace vorlacim::form
