/*
 * Checks a date field with a fixed mask of eight places, two digits each for day, month and year,
 * with slashes at places 2 and 5. Keystrokes go in one at a time through Type, Backspace and
 * Delete, or in bulk through Paste and SetText. The result is read back as the text with
 * placeholders, the plain field text, the caret, and whether the field is touched and acceptable.
 * A table of key sequences covers typing, and single tests cover selection, clicks, focus and the
 * edit count. No test shares a field with another.
 */
#include "date_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlacim::form {
namespace {

// Keys as the operator types them: '<' is Backspace, '>' is Delete.
void Keys(DateText& text, const std::string& keys) {
  // Each byte is typed as one character, so the sequences must be plain ASCII. Refused keys are
  // ignored here and show only in the resulting text.
  for (const char key : keys) {
    if (key == '<') {
      text.Backspace();
    } else if (key == '>') {
      text.Delete();
    } else {
      text.Type(static_cast<char32_t>(key));
    }
  }
}

struct TypingCase {
  const char* name;
  const char* keys;
  const char* shown;
  bool acceptable;
};

class DateTextTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(DateTextTyping, ShowsWhatTheMaskAllows) {
  const TypingCase& c = GetParam();
  DateText text;
  Keys(text, c.keys);
  EXPECT_EQ(text.Shown(), c.shown);
  std::string field = c.shown;
  // The plain text is derived from the shown one, "_1/12/26" giving " 1/12/26", so a case has to
  // state only one of them.
  for (char& ch : field) ch = ch == '_' ? ' ' : ch;
  EXPECT_EQ(text.FieldText(), field);
  EXPECT_EQ(text.Acceptable(), c.acceptable);
}

// A slash after a single digit moves that digit to the second place of its pair: "1/" gives "_1/".
// In "0102<<<" the first two Backspaces clear the month and the third steps over the slash to
// clear the 2nd day digit. In these cases a touched field is acceptable only with both year
// digits; day and month may stay blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTextTyping,
    testing::Values(TypingCase{"DigitsOnly", "010224", "01/02/24", true},
                    TypingCase{"SlashesTypedAfterTwoDigits", "01/02/24", "01/02/24", true},
                    TypingCase{"SlashAfterOneDayDigit", "1/12/26", "_1/12/26", true},
                    TypingCase{"SlashAfterOneDigitOfEach", "1/1/26", "_1/_1/26", true},
                    TypingCase{"BlanksForDayAndMonth", " 5 324", "_5/_3/24", true},
                    TypingCase{"OnlyTheYear", "    24", "__/__/24", true},
                    TypingCase{"YearMissing", "0102", "01/02/__", false},
                    TypingCase{"OneYearDigit", "01022", "01/02/2_", false},
                    TypingCase{"LettersRefused", "a0b1c0d2e2f4", "01/02/24", true},
                    TypingCase{"NoBlankInTheYear", "0102 24", "01/02/24", true},
                    TypingCase{"NoSlashInTheYear", "01022/4", "01/02/24", true},
                    TypingCase{"PastTheEnd", "010224999", "01/02/24", true},
                    TypingCase{"BackspaceSkipsTheSlash", "0102<<<", "0_/__/__", false},
                    TypingCase{"BackspaceThenRetype", "010224<5", "01/02/25", true},
                    TypingCase{"BackspaceAtTheStart", "<", "__/__/__", true}),
    [](const testing::TestParamInfo<TypingCase>& param_info) { return std::string(param_info.param.name); });

TEST(DateText, UntouchedFieldIsAcceptableAndTouchedOnlyByTyping) {
  DateText text;
  EXPECT_EQ(text.FieldText(), "  /  /  ");
  EXPECT_FALSE(text.Touched());
  EXPECT_TRUE(text.Acceptable());
  text.Backspace();  // changes nothing
  EXPECT_FALSE(text.Touched());
  EXPECT_FALSE(text.Type(U'x'));
  EXPECT_FALSE(text.Touched());
  EXPECT_TRUE(text.Type(U' '));  // a blank typed is typing
  EXPECT_TRUE(text.Touched());
  // The text is still all blanks, as at the start, so being acceptable depends on whether the
  // field was touched and not on the text alone.
  EXPECT_FALSE(text.Acceptable());
}

TEST(DateText, TypingReplacesTheSelection) {
  DateText text;
  text.SetText("15/12/26");
  // Typing over the whole selection clears all eight places first, and the new digit then lands in
  // place 0.
  text.Select(0, DateText::kLength);  // as a field entered with Tab
  text.Type(U'0');
  EXPECT_EQ(text.Shown(), "0_/__/__");
  EXPECT_EQ(text.Cursor(), 1);

  text.SetText("15/12/26");
  // The anchor is 4 and the caret 1, so places 1 to 3 are covered. Their digits are blanked, the
  // slash stays, the digits to the right do not move up, and the caret ends at the left edge.
  text.Select(4, 1);  // dragged leftwards over "5/1"
  text.Delete();
  EXPECT_EQ(text.Shown(), "1_/_2/26");
  EXPECT_EQ(text.Cursor(), 1);
}

TEST(DateText, CaretSkipsTheSlashes) {
  DateText text;
  // The digit goes to place 3, the first one after the slash. After the next digit, in place 4,
  // the caret passes the slash at 5 and rests at 6.
  text.Select(2, 2);  // on the first slash
  text.Type(U'7');
  EXPECT_EQ(text.Shown(), "__/7_/__");
  EXPECT_EQ(text.Cursor(), 4);
  text.Type(U'1');
  EXPECT_EQ(text.Cursor(), 6);
}

TEST(DateText, SetTextKeepsDigitsInPlaceAndLeavesTheFieldUntouched) {
  DateText text;
  text.SetText("01/02/24");
  EXPECT_EQ(text.FieldText(), "01/02/24");
  EXPECT_FALSE(text.Touched());
  EXPECT_EQ(text.Cursor(), DateText::kLength);
  // Place by place: '1' fits at 0, the slash at 1 is no digit, '2' falls on the mask's slash at 2,
  // the slash at 3 is no digit, '2' fits at 4 and '4' falls on the slash at 5.
  text.SetText("1/2/24");  // by position: a slash where a digit goes leaves it untyped
  EXPECT_EQ(text.Shown(), "1_/_2/__");
  text.SetText("xx");
  EXPECT_EQ(text.FieldText(), "  /  /  ");
}

TEST(DateText, PasteTypesEachCharacter) {
  DateText text;
  // Unlike SetText, this follows the typing rules, so the slash after one digit shifts it, and the
  // field counts as touched.
  text.Paste("1/12/26");
  EXPECT_EQ(text.FieldText(), " 1/12/26");
  EXPECT_TRUE(text.Touched());
  text.Select(0, DateText::kLength);
  text.Paste("05.03.24x");  // the points and the letter are skipped
  EXPECT_EQ(text.FieldText(), "05/03/24");
}

// A click into a field that holds no digit starts it from its first place,
// wherever it landed; into a field with a digit the caret stays where clicked.
TEST(DateText, ClickPlacesTheCaretAsTheMaskDoes) {
  struct Case {
    const char* text;  // set before the click; nullptr: untouched
    const char* keys;  // typed after SetText
    int clicked;
    int caret;
  };
  // "1<" leaves a touched field without digits, which behaves like an untouched one. A single year
  // digit is enough to keep the caret where clicked, and a click at 12 is limited to the end of
  // the text.
  for (const Case& c : {Case{nullptr, "", 7, 0}, Case{nullptr, "1<", 5, 0}, Case{"01/12/26", "", 4, 4},
                        Case{"  /  /26", "", 1, 1}, Case{"01/12/26", "", 12, DateText::kLength}}) {
    DateText text;
    if (c.text != nullptr) text.SetText(c.text);
    Keys(text, c.keys);
    EXPECT_EQ(text.CaretForClick(c.clicked), c.caret) << (c.text ? c.text : "untouched") << " at " << c.clicked;
  }
}

TEST(DateText, WithoutTheFocusBlanksStandForThePlaceHolders) {
  DateText text;
  EXPECT_EQ(text.Shown(/*focused=*/false), "  /  /  ");
  text.Paste("1/12/26");
  EXPECT_EQ(text.Shown(), "_1/12/26");
  EXPECT_EQ(text.Shown(/*focused=*/false), " 1/12/26");
}

TEST(DateText, EveryChangeOfTheTextCountsAsAnEdit) {
  DateText text;
  const int untouched = text.Edits();
  // SetText leaves the caret at the end, which is why the caret is put back to 0 before typing.
  text.SetText("  /  /  ");  // the same text: no edit
  EXPECT_EQ(text.Edits(), untouched);
  text.Select(0, 0);
  text.Type(U'1');
  EXPECT_EQ(text.Edits(), untouched + 1);
  // Typing moved the caret to 1; it must return to 0 for Delete to remove the digit.
  text.Select(0, 0);
  text.Delete();
  EXPECT_EQ(text.Edits(), untouched + 2);
  // Replacing the whole text counts as one edit, however many digits change.
  text.SetText("01/02/24");
  EXPECT_EQ(text.Edits(), untouched + 3);
}

}  // namespace
}  // namespace vorlacim::form
