#include "date_text.h"

#include <algorithm>

namespace vorlacim::form {
namespace {

constexpr int kMonthStart = 3;
constexpr int kYearStart = 6;

bool IsSlash(int position) { return position == 2 || position == 5; }
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The caret never rests on a slash when something is typed there.
int TypedAt(int cursor) { return IsSlash(cursor) ? cursor + 1 : cursor; }
int After(int position) { return IsSlash(position + 1) ? position + 2 : position + 1; }

}  // namespace

std::string DateText::Shown(bool focused) const {
  if (!focused) return text_;
  std::string shown = text_;
  std::replace(shown.begin(), shown.end(), ' ', kUntyped);
  return shown;
}

int DateText::CaretForClick(int position) const {
  const bool no_digit = std::none_of(text_.begin(), text_.end(), [](char c) { return IsDigit(c); });
  return no_digit ? 0 : std::clamp(position, 0, kLength);
}

bool DateText::YearComplete() const { return IsDigit(text_[kYearStart]) && IsDigit(text_[kYearStart + 1]); }

void DateText::Select(int anchor, int cursor) {
  anchor_ = std::clamp(anchor, 0, kLength);
  cursor_ = std::clamp(cursor, 0, kLength);
}

void DateText::ClearSelection() {
  if (anchor_ == cursor_) return;
  const int from = std::min(anchor_, cursor_);
  const int to = std::max(anchor_, cursor_);
  for (int p = from; p < to; ++p) {
    if (!IsSlash(p)) text_[p] = ' ';
  }
  cursor_ = anchor_ = from;
}

void DateText::Changed(const std::string& before) {
  anchor_ = cursor_;
  if (text_ == before) return;
  touched_ = true;
  ++edits_;
}

bool DateText::Type(char32_t c) {
  if (!IsDigit(c) && c != U' ' && c != U'/') return false;
  const std::string before = text_;
  ClearSelection();
  bool taken = true;
  const int at = TypedAt(cursor_);
  if (c == U'/') {
    // A day or month of one digit is that digit on the right, as date fields do.
    if (cursor_ < kMonthStart || (cursor_ > kMonthStart && cursor_ < kYearStart)) {
      const int start = cursor_ < kMonthStart ? 0 : kMonthStart;
      if (IsDigit(text_[start]) && text_[start + 1] == ' ') std::swap(text_[start], text_[start + 1]);
      cursor_ = start + 3;
    } else {
      // Just past a slash the section is already ended; in the year there is none to end.
      taken = cursor_ == kMonthStart || cursor_ == kYearStart;
    }
  } else if (at >= kLength || (c == U' ' && at >= kYearStart)) {
    taken = false;  // past the end, or a blank in the year, whose digits are required
  } else {
    text_[at] = static_cast<char>(c);
    cursor_ = After(at);
    if (c == U' ') touched_ = true;  // blanking a blank still counts as typing
  }
  Changed(before);
  return taken;
}

void DateText::Backspace() {
  const std::string before = text_;
  if (anchor_ != cursor_) {
    ClearSelection();
  } else {
    int p = cursor_ - 1;
    if (IsSlash(p)) --p;
    if (p >= 0) {
      text_[p] = ' ';
      cursor_ = p;
    }
  }
  Changed(before);
}

void DateText::Delete() {
  const std::string before = text_;
  if (anchor_ != cursor_) {
    ClearSelection();
  } else if (const int p = TypedAt(cursor_); p < kLength) {
    text_[p] = ' ';
  }
  Changed(before);
}

void DateText::Paste(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x80) Type(static_cast<char32_t>(c));
  }
}

void DateText::SetText(std::string_view text) {
  const std::string before = text_;
  text_ = kUntouchedText;
  for (int p = 0; p < kLength && p < static_cast<int>(text.size()); ++p) {
    if (!IsSlash(p) && IsDigit(text[p])) text_[p] = text[p];
  }
  cursor_ = anchor_ = kLength;
  if (text_ != before) ++edits_;
}

}  // namespace vorlacim::form
