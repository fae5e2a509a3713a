/*
 * Pins down how a list of station and order-number texts is folded into ranges with both ends
 * included, and how a set of keys made of several texts answers membership. The range cases are
 * rows of a table run through one parameterized test, which compares the whole result. A change in
 * the sequence of ranges therefore fails just as a wrong bound does. The key set has a test of its
 * own, built mostly from near misses.
 */
#include "key_ranges.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "packed_keys.h"

namespace vorlacim {
namespace {

using Orders = std::vector<std::pair<std::string, std::string>>;

struct RangesCase {
  const char* name;
  // Given out of sequence in several rows on purpose: the result must not depend on neighbours
  // arriving together.
  Orders orders;
  // Stations come in the order they first appear (01, 03, 02 in the interleaved row). Within a
  // station the plain numbers come first, then the texts that stand alone, in byte order: -12,
  // 011, 1 4, though 011 was given before -12.
  std::vector<KeyRange> ranges;
};

class KeyRangesTest : public testing::TestWithParam<RangesCase> {};

// Every order asked for lies in a range of its station; numbers of other
// lengths, far apart or not plain digits never share one, since as texts
// they would bound other rows than as numbers.
TEST_P(KeyRangesTest, CoverTheOrdersAskedForAndNoFarNumbers) {
  const RangesCase& c = GetParam();
  // With 32 as the limit, 100 and 131 share a range, being 31 apart, while 163 is 32 past 131 and
  // opens another.
  EXPECT_EQ(KeyRanges(c.orders, 32), c.ranges);
}

// The last row holds the largest unsigned 64-bit number and its successor: neighbours of equal
// length that must still stay apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRangesTest,
    testing::Values(
        RangesCase{"one order", {{"01", "4711"}}, {{"01", "4711", "4711"}}},
        RangesCase{"stations interleaved, each a run",
                   {{"01", "105796"}, {"03", "304397"}, {"01", "105798"}, {"02", "204410"}, {"03", "304399"},
                    {"01", "105797"}},
                   {{"01", "105796", "105798"}, {"03", "304397", "304399"}, {"02", "204410", "204410"}}},
        RangesCase{"31 apart is one range, 32 apart two", {{"01", "100"}, {"01", "131"}, {"01", "163"}},
                   {{"01", "100", "131"}, {"01", "163", "163"}}},
        RangesCase{"digit counts differ", {{"01", "98"}, {"01", "99"}, {"01", "100"}, {"01", "101"}},
                   {{"01", "98", "99"}, {"01", "100", "101"}}},
        RangesCase{"not plain digits stand alone",
                   {{"01", "10"}, {"01", "011"}, {"01", "-12"}, {"01", "13"}, {"01", "1 4"}},
                   {{"01", "10", "13"}, {"01", "-12", "-12"}, {"01", "011", "011"}, {"01", "1 4", "1 4"}}},
        RangesCase{"the same order twice", {{"01", "7"}, {"01", "7"}}, {{"01", "7", "7"}}},
        RangesCase{"stations told apart by their bytes", {{"01", "5"}, {"01 ", "6"}, {"1", "7"}},
                   {{"01", "5", "5"}, {"01 ", "6", "6"}, {"1", "7", "7"}}},
        RangesCase{"beyond 64 bits", {{"01", "18446744073709551615"}, {"01", "18446744073709551616"}},
                   {{"01", "18446744073709551615", "18446744073709551615"},
                    {"01", "18446744073709551616", "18446744073709551616"}}}),
    [](const testing::TestParamInfo<RangesCase>& test) {
      // GoogleTest takes only letters, digits and underscores here, so two case names that differ
      // only in punctuation would collide.
      std::string name;
      // The cast matters because isalnum is undefined for negative char values.
      for (const char ch : std::string(test.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// Keys are found by every byte of every text, the column count included.
TEST(PackedKeys, FindExactlyTheKeysAdded) {
  PackedKeys keys;
  // The explicit length keeps the byte after the NUL; without it the text would end at A, which is
  // one of the absent keys below.
  const std::string with_nul("A\0B", 3);
  keys.Add(std::vector<std::string>{"01", "4711", "7891"});
  keys.Add(std::vector<std::string>{"01", "4711", with_nul});
  keys.Add(std::vector<std::string>{"01", "47", ""});
  EXPECT_EQ(keys.Size(), 3u);
  EXPECT_TRUE(keys.Contains(std::vector<std::string>{"01", "4711", "7891"}));
  EXPECT_TRUE(keys.Contains(std::vector<std::string>{"01", "4711", with_nul}));
  EXPECT_TRUE(keys.Contains(std::vector<std::string>{"01", "47", ""}));
  // Splitting 4711, 7891 as 471, 17891 gives the same bytes once joined, so a set that merely
  // concatenated its columns would wrongly find it. The key with an extra empty column differs
  // from an added one in its column count alone.
  for (const std::vector<std::string>& absent :
       {std::vector<std::string>{"01", "4711", "A"}, std::vector<std::string>{"01", "4711", "7891 "},
        std::vector<std::string>{"01", "471", "17891"}, std::vector<std::string>{"01", "4711"},
        std::vector<std::string>{"01", "4711", "7891", ""}, std::vector<std::string>{"0", "1", "4711"}}) {
    EXPECT_FALSE(keys.Contains(absent)) << absent.size();
  }
  // Even the key of no columns is absent until it is added.
  EXPECT_FALSE(PackedKeys().Contains(std::vector<std::string>{}));
}

}  // namespace
}  // namespace vorlacim
