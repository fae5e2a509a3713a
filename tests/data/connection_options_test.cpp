/*
 * Checks how a ParamList is turned into ConnectionOptions. Each case starts from
 * DefaultLiveParams, overrides at most one key, reads the options once and compares all three
 * fields, so it also shows that the changed key leaves the other two at their defaults. A value
 * that cannot be used is expected to give the default, not an exception.
 */
#include "connection_options.h"

#include <gtest/gtest.h>

namespace vorlacim {
namespace {

struct OptionsCase {
  const char* name;
  const char* key;    // set on the default list; nullptr for the defaults
  const char* value;
  unsigned dialect;
  bool wait_on_locks;
  int lock_timeout;
};

class ReadConnectionOptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(ReadConnectionOptionsTest, ReadsTheListOnceIntoValues) {
  const OptionsCase& c = GetParam();
  ParamList params = DefaultLiveParams();
  if (c.key != nullptr) params.Set(c.key, c.value);
  const ConnectionOptions options = ReadConnectionOptions(params);
  EXPECT_EQ(options.dialect, c.dialect);
  EXPECT_EQ(options.wait_on_locks, c.wait_on_locks);
  EXPECT_EQ(options.lock_timeout, c.lock_timeout);
}

constexpr int kDefault = ConnectionOptions::kDefaultLockTimeout;

// The timeout cases sit on both edges of the accepted range: 1 and 32767 are kept, while 0, 32768
// and the text 6s give kDefault.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadConnectionOptionsTest,
    testing::Values(
        // The default list's texts say what the typed defaults are.
        OptionsCase{"DefaultList", nullptr, nullptr, 3, true, kDefault},
        OptionsCase{"DialectOne", "SQLDialect", "1", 1, true, kDefault},
        OptionsCase{"DialectOutOfRange", "SQLDialect", "4", 3, true, kDefault},
        OptionsCase{"NoWaitAnyCase", "WaitOnLocks", "false", 3, false, kDefault},
        OptionsCase{"WaitUnlessFalse", "WaitOnLocks", "", 3, true, kDefault},
        OptionsCase{"LockTimeoutLowest", "LockTimeout", "1", 3, true, 1},
        OptionsCase{"LockTimeoutHighest", "LockTimeout", "32767", 3, true, 32767},
        OptionsCase{"LockTimeoutZero", "LockTimeout", "0", 3, true, kDefault},
        OptionsCase{"LockTimeoutTooHigh", "LockTimeout", "32768", 3, true, kDefault},
        OptionsCase{"LockTimeoutNotWhole", "LockTimeout", "6s", 3, true, kDefault}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vorlacim
