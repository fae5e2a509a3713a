// Where the settings are looked for when no --config is given, on POSIX.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "settings.h"
#include "temp_folder.h"

namespace vorlacim {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Sets an environment variable for one test.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(DefaultSettingsPathTest, UserFileOnlyWhenItExists) {
  TempFolder dir;
  EnvVar xdg("XDG_CONFIG_HOME", dir.path().string());
  EnvVar home("HOME", (dir.path() / "home").string());
  EXPECT_EQ(DefaultSettingsPath(), fs::path("/etc/vorlacim/vorlacim.ini"));

  const auto home_file = dir.Write("home/.config/vorlacim/vorlacim.ini", "");
  EXPECT_EQ(DefaultSettingsPath(), fs::path("/etc/vorlacim/vorlacim.ini"))
      << "XDG_CONFIG_HOME, when set, replaces ~/.config";

  const auto user_file = dir.Write("vorlacim/vorlacim.ini", "");
  EXPECT_EQ(DefaultSettingsPath(), user_file);

  EnvVar no_xdg("XDG_CONFIG_HOME", "");
  EXPECT_EQ(DefaultSettingsPath(), home_file);
}

}  // namespace
}  // namespace vorlacim
