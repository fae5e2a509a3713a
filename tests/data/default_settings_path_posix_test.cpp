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

// Without a file the defaults' Windows paths cannot be placed, so the run
// would only fail later on the first path: say so at once, and where.
TEST(DefaultSettingsPathTest, NoFileAnywhereSaysWhereItLookedAndWhatItNeeds) {
  if (fs::exists("/etc/vorlacim/vorlacim.ini")) GTEST_SKIP() << "this machine has a system settings file";
  TempFolder dir;
  EnvVar xdg("XDG_CONFIG_HOME", dir.path().string());
  try {
    LoadSettingsFor(std::nullopt);
    ADD_FAILURE() << "no settings file must not mean every default here";
  } catch (const SettingsError& e) {
    const std::string message = e.what();
    EXPECT_TRUE(message.starts_with("Nenhum arquivo de configuração encontrado. Procurei em:\n  " +
                                    (dir.path() / "vorlacim" / "vorlacim.ini").string() +
                                    "\n  /etc/vorlacim/vorlacim.ini\n"))
        << message;
    EXPECT_NE(message.find("[Drives]"), std::string::npos) << message;
  }
  dir.Write("vorlacim/vorlacim.ini", "[Databases]\nLive=servidor:C:\\x.bd\n");
  EXPECT_EQ(LoadSettingsFor(std::nullopt).live_database, "servidor:C:\\x.bd");
}

}  // namespace
}  // namespace vorlacim
