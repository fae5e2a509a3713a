/*
 * Checks the ordered list of named connection parameters, the case folding of names, and the two
 * default lists. Tests that change or build a list compare its whole Entries() vector, so order,
 * spelling and value are all checked at once. Lookups are checked through Get and Has, which must
 * agree on names whatever their case.
 */
#include "param_list.h"

#include <gtest/gtest.h>

namespace vorlacim {
namespace {

TEST(ParamListTest, SetReplacesUnderNewSpellingInPlace) {
  ParamList list{{"DriverName", "Interbase"}, {"Database", "a.bd"}, {"User_Name", "sysdba"}};
  // The entry stays second in the list but takes the caller's spelling, so "Database" becomes
  // "DataBase" along with the new value.
  list.Set("DataBase", "b.bd");
  const std::vector<ParamList::Entry> expected = {
      {"DriverName", "Interbase"}, {"DataBase", "b.bd"}, {"User_Name", "sysdba"}};
  EXPECT_EQ(list.Entries(), expected);
}

TEST(ParamListTest, SetAppendsUnknownName) {
  ParamList list{{"Database", "a.bd"}};
  list.Set("Password", "x");
  const std::vector<ParamList::Entry> expected = {{"Database", "a.bd"}, {"Password", "x"}};
  EXPECT_EQ(list.Entries(), expected);
}

TEST(ParamListTest, GetAndHasIgnoreCase) {
  ParamList list{{"Trim Char", "False"}, {"ServerCharSet", ""}};
  EXPECT_EQ(list.Get("TRIM CHAR"), "False");
  EXPECT_TRUE(list.Has("servercharset"));  // present though empty
  // Get answers an absent name with the same empty text as a present but empty value, so only Has
  // can tell the two apart.
  EXPECT_EQ(list.Get("Missing"), "");
  EXPECT_FALSE(list.Has("Missing"));
  EXPECT_FALSE(list.Has("Trim"));  // whole names only
}

// The constructor treats a repeated name as Set would: the second pair overwrites value and
// spelling, and one entry is left.
TEST(ParamListTest, ConstructorMergesSpellings) {
  ParamList list{{"Database", "a"}, {"DATABASE", "b"}};
  const std::vector<ParamList::Entry> expected = {{"DATABASE", "b"}};
  EXPECT_EQ(list.Entries(), expected);
}

struct FoldCase {
  const char* name;
  const char* a;
  const char* b;
  bool equal;
};

class EqualsIgnoreCaseTest : public testing::TestWithParam<FoldCase> {};

TEST_P(EqualsIgnoreCaseTest, FoldsAsciiOnly) {
  const auto& c = GetParam();
  EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal);
  // The swapped call catches a comparison that folds only one of its two arguments.
  EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal);
}

// In ASCII a capital and its small letter differ only in bit 0x20, and so do '@' (0x40) and '`'
// (0x60). Folding by that bit alone, without first checking for a letter, would make the
// punctuation rows equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, EqualsIgnoreCaseTest,
    testing::Values(FoldCase{"SameText", "Database", "Database", true},
                    FoldCase{"DifferentCase", "User_Name", "USER_name", true},
                    FoldCase{"BothEmpty", "", "", true},
                    FoldCase{"Prefix", "Data", "Database", false},
                    // '@'/'`' and '['/'{' sit next to the letters: no folding there.
                    FoldCase{"AtVersusBacktick", "@", "`", false},
                    FoldCase{"BracketVersusBrace", "[", "{", false},
                    FoldCase{"UnderscoreVersusDel", "_", "\x7f", false},
                    // Non-ASCII bytes compare as they are.
                    FoldCase{"Latin1Accents", "\xc9", "\xe9", false},
                    FoldCase{"Utf8Accents", "SE\xc3\x87\xc3\x83O", "se\xc3\xa7\xc3\xa3o", false}),
    [](const auto& p) { return std::string(p.param.name); });

// Compares the complete list in order, so a default that is added, dropped, moved or respelled
// fails in both the live and the backup check.
void ExpectDefaults(const ParamList& list, const std::string& database) {
  const std::vector<ParamList::Entry> expected = {
      {"DriverName", "Interbase"},
      {"Database", database},
      {"RoleName", "RoleName"},
      {"User_Name", "sysdba"},
      {"Password", "plovudrin"},
      {"ServerCharSet", ""},
      {"SQLDialect", "3"},
      {"BlobSize", "-1"},
      {"CommitRetain", "False"},
      {"WaitOnLocks", "True"},
      {"LockTimeout", "10"},
      {"ErrorResourceFile", ""},
      {"LocaleCode", "0000"},
      {"Interbase TransIsolation", "ReadCommited"},
      {"Trim Char", "False"},
  };
  EXPECT_EQ(list.Entries(), expected);
}

TEST(DefaultParamsTest, LiveAndBackupDifferOnlyInDatabase) {
  ExpectDefaults(DefaultLiveParams(), "c:\\norbiqua\\Dados\\Norbiqua.bd");
  ExpectDefaults(DefaultBackupParams(), "c:\\Norbiqua\\BkpPed\\Norbiqua.bd");
}

}  // namespace
}  // namespace vorlacim
