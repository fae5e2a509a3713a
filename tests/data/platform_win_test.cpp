// How paths meet texts on Windows, where the client takes the system's
// Windows-1252 bytes as they are and files are opened by UTF-16 names.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "path_map.h"
#include "platform.h"
#include "settings.h"

namespace vorlacim {
namespace {

namespace fs = std::filesystem;

struct DatabaseCase {
  const char* name;
  const char* database;
};

class IdleMapDatabaseTest : public testing::TestWithParam<DatabaseCase> {};

// An empty map switches mapping off here: even a loopback string naming drive D comes back
// unchanged instead of raising UnmappedPathError.
TEST_P(IdleMapDatabaseTest, ReachesTheClientByteForByte) {
  EXPECT_EQ(MapDatabaseString(GetParam().database, DriveMap{}), GetParam().database);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, IdleMapDatabaseTest,
    testing::Values(DatabaseCase{"LiveOnLoopback", "127.0.0.1:C:\\norbiqua\\dados\\norbiqua.bd"},
                    DatabaseCase{"LocalBackup", "C:\\Norbiqua\\Bkpped\\norbiqua.bd"},
                    // "Farmácia" in Windows-1252: one byte, not UTF-8's two.
                    DatabaseCase{"AccentedFolder", "C:\\Farm\xE1" "cia\\Bkpped\\norbiqua.bd"},
                    DatabaseCase{"Share", "\\\\CAIXA2\\norbiqua\\Bkpped\\norbiqua.bd"},
                    DatabaseCase{"LoopbackWithPort", "localhost/3050:D:\\dados\\x.bd"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(WindowsPathTest, TextsAreWindows1252BothWays) {
  // The byte 0x80 tells Windows-1252, where it is the euro sign, from Latin-1, where it is a
  // control code. The literal is split after \xE1 because a hex escape would otherwise take in the
  // following "c" as another digit.
  const fs::path path = PathFromText("C:\\Farm\xE1" "cia\\S\xE3o Jo\xE3o \x80");
  EXPECT_EQ(path.native(), L"C:\\Farm\u00E1cia\\S\u00E3o Jo\u00E3o \u20AC");
  EXPECT_EQ(TextFromPath(path), "C:\\Farm\xE1" "cia\\S\xE3o Jo\xE3o \x80");
  // Letters that Windows-1252 lacks become '?', not a similar letter such as L, while the ó
  // between them keeps its byte 0xF3.
  EXPECT_EQ(TextFromPath(fs::path(L"C:\\\u0141\u00F3d\u017A")), "C:\\?\xF3" "d?");
}

TEST(WindowsPathTest, IdleMapLeavesFilePathsAsWritten) {
  EXPECT_EQ(MapWindowsPath("c:\\norbiqua\\Farm\xE1" "cia\\estacoes.DB", DriveMap{}).native(),
            L"c:\\norbiqua\\Farm\u00E1cia\\estacoes.DB");
}

// With an entry in the map, drives are replaced again, and one that is not listed, such as G,
// throws as it does on POSIX.
TEST(WindowsPathTest, DriveMapStillServesOnWindows) {
  const DriveMap map{{{"F", fs::path(L"C:\\esta\u00E7\u00F5es\\caixa2")}}};
  EXPECT_EQ(MapWindowsPath("F:\\Bkpped\\norbiqua.bd", map).native(),
            L"C:\\esta\u00E7\u00F5es\\caixa2\\Bkpped\\norbiqua.bd");
  // The mapped folder is held in UTF-16 but the client's string is in Windows-1252, so ç and õ
  // must come back as the single bytes E7 and F5.
  EXPECT_EQ(MapDatabaseString("127.0.0.1:F:\\Bkpped\\norbiqua.bd", map),
            "127.0.0.1:C:\\esta\xE7\xF5" "es\\caixa2\\Bkpped\\norbiqua.bd");
  EXPECT_THROW(MapWindowsPath("G:\\x", map), UnmappedPathError);
}

TEST(WindowsPathTest, SettingsBesideTheExecutable) {
  EXPECT_EQ(DefaultSettingsPath().filename(), fs::path("vorlacim.ini"));
  EXPECT_TRUE(DefaultSettingsPath().is_absolute());
}

}  // namespace
}  // namespace vorlacim
