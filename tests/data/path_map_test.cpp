/*
 * Checks how Windows paths and database strings are turned into paths on a POSIX disk. Each
 * mapping case works on a real folder tree, because the mapper looks up names on disk to find
 * their true case. Plain paths go through MapWindowsPath; database strings go through
 * MapDatabaseString, which maps the path only when the database is on this machine. A path with a
 * drive or share that the map does not cover ends in UnmappedPathError.
 */
#include "path_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace vorlacim {
namespace {

namespace fs = std::filesystem;

// A folder tree on disk standing in for two Windows shares:
//   c/Norbiqua/Dados/norbiqua.bd, c/Norbiqua/BkpPed/, c/Mix/, c/mIX/
//   caixa2/Pedidos/x.bd, host/
class DiskTree {
 public:
  DiskTree() {
    std::string templ = (fs::temp_directory_path() / "vorlacim-path-map-XXXXXX").string();
    // mkdtemp writes the unique name over the six X's in place, so it needs the string's own
    // writable buffer. The fresh name keeps trees of tests running at the same time apart.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    root_ = templ;
    fs::create_directories(root_ / "c/Norbiqua/Dados");
    fs::create_directories(root_ / "c/Norbiqua/BkpPed");
    fs::create_directories(root_ / "c/Mix");
    // This needs a file system that tells case apart. On one that folds it, Mix and mIX would be a
    // single folder and the two rows that choose between them could not both hold.
    fs::create_directories(root_ / "c/mIX");
    fs::create_directories(root_ / "caixa2/Pedidos");
    fs::create_directories(root_ / "host");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before any lookup.
    std::ofstream(root_ / "c/Norbiqua/Dados/norbiqua.bd") << "x";
    std::ofstream(root_ / "caixa2/Pedidos/x.bd") << "x";
  }
  ~DiskTree() {
    std::error_code ec;
    // The overload with an error code reports failure without throwing, which matters in a
    // destructor that may run while a failed test unwinds.
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }

  // The longer UNC prefix comes last, so a first-match lookup would fail.
  DriveMap Map() const {
    // Key case differs on purpose from the paths in the cases, so prefixes must match without
    // regard to it.
    return DriveMap{{{"c", root_ / "c"},
                     {"\\\\caixa2", root_ / "host"},
                     {"\\\\CAIXA2\\norbiqua", root_ / "caixa2"}}};
  }

  // "@" at the start of an expected value stands for the tree's root.
  std::string Expand(std::string_view expected) const {
    // The tables cannot name the root, since it is made anew for each tree. With the root /tmp/t,
    // "@/c/Mix" becomes "/tmp/t/c/Mix"; text without the mark is returned unchanged.
    if (!expected.starts_with('@')) return std::string(expected);
    return root_.generic_string() + std::string(expected.substr(1));
  }

 private:
  fs::path root_;
};

struct MapCase {
  const char* name;
  const char* windows_path;
  const char* expected;  // "@" = tree root
};

class MapWindowsPathTest : public testing::TestWithParam<MapCase> {
 protected:
  // The framework builds a new fixture for every case, so each row gets its own tree.
  DiskTree tree_;
};

TEST_P(MapWindowsPathTest, MapsAndResolvesCase) {
  const auto& c = GetParam();
  EXPECT_EQ(MapWindowsPath(c.windows_path, tree_.Map()).generic_string(), tree_.Expand(c.expected));
}

// Names are looked up level by level until one is missing: in C:\NORBIQUA\faltando\DADOS\x.bd the
// first becomes Norbiqua, then faltando is not found and the rest stays as written, DADOS
// included. For MIX both Mix and mIX fold alike, and Mix wins because 'M' sorts before 'm'. The
// norbiquaX row only begins like the longer share prefix, so it falls back to the host's entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapWindowsPathTest,
    testing::Values(
        MapCase{"DriveCaseResolvedEachLevel", "C:\\norbiqua\\dados\\NORBIQUA.BD",
                "@/c/Norbiqua/Dados/norbiqua.bd"},
        MapCase{"ForwardSlashes", "c:/norbiqua/dados/norbiqua.bd", "@/c/Norbiqua/Dados/norbiqua.bd"},
        MapCase{"SiblingsShareOneFolder", "C:\\Norbiqua\\Bkpped", "@/c/Norbiqua/BkpPed"},
        MapCase{"DriveAlone", "C:", "@/c"},
        MapCase{"DriveWithoutBackslash", "C:norbiqua", "@/c/Norbiqua"},
        MapCase{"EmptyComponentsSkipped", "C:\\\\norbiqua\\\\\\dados\\", "@/c/Norbiqua/Dados"},
        MapCase{"MissingComponentKeepsRestAsWritten", "C:\\NORBIQUA\\faltando\\DADOS\\x.bd",
                "@/c/Norbiqua/faltando/DADOS/x.bd"},
        MapCase{"DotDotKeptAsWritten", "C:\\norbiqua\\..\\NORBIQUA\\dados",
                "@/c/Norbiqua/../Norbiqua/Dados"},
        MapCase{"ExactNameWinsOverFold", "C:\\mIX", "@/c/mIX"},
        MapCase{"FirstFoldedNameBySort", "C:\\MIX", "@/c/Mix"},
        MapCase{"LongestUncPrefixWins", "\\\\caixa2\\NORBIQUA\\pedidos\\X.BD",
                "@/caixa2/Pedidos/x.bd"},
        MapCase{"ShorterUncPrefix", "\\\\CAIXA2\\outra\\y.bd", "@/host/outra/y.bd"},
        MapCase{"UncMatchesWholeComponents", "\\\\CAIXA2\\norbiquaX\\y.bd",
                "@/host/norbiquaX/y.bd"},
        MapCase{"UncWithSlashes", "//CAIXA2/norbiqua/Pedidos/x.bd", "@/caixa2/Pedidos/x.bd"}),
    [](const auto& p) { return std::string(p.param.name); });

struct UnmappedCase {
  const char* name;
  const char* windows_path;
};

class UnmappedPathTest : public testing::TestWithParam<UnmappedCase> {};

TEST_P(UnmappedPathTest, ThrowsQuotingThePath) {
  DiskTree tree;
  const auto& c = GetParam();
  try {
    MapWindowsPath(c.windows_path, tree.Map());
    ADD_FAILURE() << "no error for " << c.windows_path;
  } catch (const UnmappedPathError& e) {
    // The whole message is compared, so the path must appear exactly as the caller wrote it, not
    // normalised or partly resolved.
    EXPECT_EQ(std::string(e.what()), std::string("Unidade não mapeada: ") + c.windows_path);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnmappedPathTest,
    testing::Values(UnmappedCase{"OtherDrive", "D:\\x"},
                    UnmappedCase{"OtherHost", "\\\\OUTRO\\norbiqua\\x.bd"},
                    UnmappedCase{"RootedWithoutDrive", "\\norbiqua\\x.bd"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EmptyDriveMapTest, CoversNoDrive) {
  EXPECT_THROW(MapWindowsPath("C:\\x", DriveMap{}), UnmappedPathError);
}

// Changes into a folder for the scope of one test.
class CurrentDir {
 public:
  // The member initialiser saves the old folder before the body changes it. The current folder
  // belongs to the whole process, so nothing else may rely on it while this object lives.
  explicit CurrentDir(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~CurrentDir() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

TEST(RelativePathTest, StaysRelativeResolvedAgainstCurrentFolder) {
  DiskTree tree;
  // Declared after the tree and therefore destroyed first, so the process has left the folder by
  // the time the tree is removed.
  CurrentDir in(tree.root() / "c");
  const fs::path got = MapWindowsPath("norbiqua\\BKPPED\\novo.bd", DriveMap{});
  EXPECT_TRUE(got.is_relative());
  EXPECT_EQ(got.generic_string(), "Norbiqua/BkpPed/novo.bd");
}

struct DatabaseCase {
  const char* name;
  const char* database;
  // "@" = tree root; nullptr: the loopback host kept, then ":" and the
  // mapped C:\norbiqua\dados\norbiqua.bd.
  const char* expected;
};

class MapDatabaseStringTest : public testing::TestWithParam<DatabaseCase> {
 protected:
  DiskTree tree_;
};

TEST_P(MapDatabaseStringTest, MapsLocalPathsOnly) {
  const auto& c = GetParam();
  std::string expected;
  if (c.expected) {
    expected = tree_.Expand(c.expected);
  } else {
    const std::string_view db = c.database;
    // Searching from the end keeps hosts with colons whole: "::1:C:\norbiqua\dados\norbiqua.bd"
    // splits at the last ":C:" and leaves "::1".
    expected = std::string(db.substr(0, db.rfind(":C:"))) + ":" +
               tree_.Expand("@/c/Norbiqua/Dados/norbiqua.bd");
  }
  EXPECT_EQ(MapDatabaseString(c.database, tree_.Map()), expected);
}

// A path behind a remote host belongs to that machine's disk, so it passes unchanged even when its
// drive is not in the map. The host must match as a whole: localhost2 counts as remote although it
// begins with localhost.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapDatabaseStringTest,
    testing::Values(
        DatabaseCase{"PlainDrivePath", "C:\\norbiqua\\dados\\norbiqua.bd", "@/c/Norbiqua/Dados/norbiqua.bd"},
        DatabaseCase{"PlainUncPath", "\\\\CAIXA2\\norbiqua\\pedidos\\x.bd", "@/caixa2/Pedidos/x.bd"},
        DatabaseCase{"LoopbackIpv4", "127.0.0.1:C:\\norbiqua\\dados\\norbiqua.bd", nullptr},
        DatabaseCase{"LoopbackWithPort", "127.0.0.1/3051:C:\\norbiqua\\dados\\norbiqua.bd", nullptr},
        DatabaseCase{"LoopbackOther127", "127.1.2.3/gds_db:C:\\norbiqua\\dados\\norbiqua.bd", nullptr},
        DatabaseCase{"LocalhostAnyCase", "LocalHost:C:\\norbiqua\\dados\\norbiqua.bd", nullptr},
        DatabaseCase{"Ipv6Bracketed", "[::1]:C:\\norbiqua\\dados\\norbiqua.bd", nullptr},
        DatabaseCase{"Ipv6BracketedWithPort", "[::1]/3050:C:\\norbiqua\\dados\\norbiqua.bd", nullptr},
        DatabaseCase{"Ipv6Bare", "::1:C:\\norbiqua\\dados\\norbiqua.bd", nullptr},
        DatabaseCase{"LoopbackLocalPathAsIs", "127.0.0.1/3051:/srv/x.bd", "127.0.0.1/3051:/srv/x.bd"},
        DatabaseCase{"RemoteHostUnchanged", "servidor:C:\\norbiqua\\dados\\norbiqua.bd",
                     "servidor:C:\\norbiqua\\dados\\norbiqua.bd"},
        DatabaseCase{"RemoteUnmappedDriveUnchanged", "192.168.0.10/3050:D:\\x.bd",
                     "192.168.0.10/3050:D:\\x.bd"},
        DatabaseCase{"LookalikeHostIsRemote", "localhost2:C:\\x.bd", "localhost2:C:\\x.bd"}),
    [](const auto& p) { return std::string(p.param.name); });

// Behind a loopback host the path is on this machine, so a drive without a mapping is an error
// here, unlike the same drive behind a remote host.
TEST(LoopbackDatabaseTest, UnmappedDriveThrows) {
  DiskTree tree;
  EXPECT_THROW(MapDatabaseString("127.0.0.1:D:\\x.bd", tree.Map()), UnmappedPathError);
}

}  // namespace
}  // namespace vorlacim
