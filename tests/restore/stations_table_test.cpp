#include "stations_table.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "paradox_writer.h"

namespace vorlacim {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

const fs::path kFixtures = VORLACIM_PARADOX_FIXTURES;

// A hang in pxlib would stall the whole run; die loudly instead.
class HangGuard {
 public:
  explicit HangGuard(unsigned seconds) {
    signal(SIGALRM, [](int) {
      const char msg[] = "\nstations_tests: a table read hung, aborting\n";
      (void)!write(2, msg, sizeof msg - 1);
      _exit(3);
    });
    alarm(seconds);
  }
  ~HangGuard() { alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/vorlacim-stations-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::directory_iterator(path_, ec)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<unsigned char> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::vector<unsigned char>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutU16(std::vector<unsigned char>& b, std::size_t at, unsigned value) {
  b.at(at) = static_cast<unsigned char>(value & 0xFF);
  b.at(at + 1) = static_cast<unsigned char>(value >> 8);
}

void PutU32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t value) {
  PutU16(b, at, value & 0xFFFF);
  PutU16(b, at + 2, value >> 16);
}

// Every row of the open table, fields in the order asked.
Rows ReadAll(StationsTable& table, const std::vector<std::string>& fields) {
  Rows rows;
  while (!table.Eof()) {
    std::vector<std::string>& row = rows.emplace_back();
    for (const std::string& field : fields) row.push_back(table.AsText(field));
    table.Next();
  }
  return rows;
}

// ---------------------------------------------------------------------------
// Tables written by Paradox itself.

struct RealTable {
  const char* name;  // test name
  const char* file;
  std::size_t rows;
  std::vector<std::string> fields;
  std::vector<std::string> first_row;
};

void PrintTo(const RealTable& t, std::ostream* os) { *os << t.file; }

class RealTableTest : public ::testing::TestWithParam<RealTable> {};

TEST_P(RealTableTest, ReadsEveryRowAndTheFirstRowRight) {
  const RealTable& t = GetParam();
  StationsTable table(kFixtures / t.file);
  table.Open();
  ASSERT_TRUE(table.Active());
  EXPECT_EQ(table.RecordCount(), t.rows);
  const Rows rows = ReadAll(table, t.fields);
  ASSERT_EQ(rows.size(), t.rows);
  if (t.rows == 0) {
    // Past the last row a known field reads as empty, an unknown one throws.
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.AsText(t.fields.front()), "");
    EXPECT_THROW(table.AsText("Estacao"), StationsTableError);
  } else {
    EXPECT_EQ(rows.front(), t.first_row);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealTableTest,
    ::testing::Values(
        RealTable{"Format70Keyed16KiBBlocks", "AREACODES.DB", 370, {"AC", "State", "Cities"},
                  {"201", "NJ", "Hackensack, Jersey City (201/551 overlay)"}},
        RealTable{"Format70UnkeyedSeveralBlocks", "CONTACTS.DB", 55,
                  {"Last Name", "First Name", "Company", "Phone"},
                  {"Pan", "Jerry", "Kauai Dive Shoppe", "808-555-0270"}},
        RealTable{"Format30WithShortField", "EMPLOYEE.DB", 21, {"Store #", "Employee #", "Employee Name"},
                  {"A", "1", "Cynthia Elkins"}},
        RealTable{"Format50Empty", "fk1.db", 0, {"ID", "FK"}, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---------------------------------------------------------------------------
// Tables written through pxlib by the test writer.

class WrittenTableTest : public ::testing::Test {
 protected:
  fs::path Write(const Rows& rows, const std::vector<std::pair<std::string, int>>& fields = {
                                        {"Estacao", 2}, {"AtCaixa", 80}}) {
    const fs::path file = dir_.path() / "estacoes.DB";
    WriteParadoxTable(file, fields, rows);
    return file;
  }
  TempDir dir_;
};

TEST_F(WrittenTableTest, ValuesComeBackByteForByteInFileOrder) {
  const std::string full(80, 'Z');
  const Rows written = {
      {"09", "C:\\Farmacia\\CX01Bkup"},   // a folder path
      {"01", "CAIXA001"},                 // exactly 8 characters
      {"\xC7\xE3", "S\xE3o Jo\xE3o \xC1gua"},  // Latin-1 bytes, unconverted
      {"05", "  espa\xE7os  "},           // spaces kept at both ends
      {"07", ""},                         // empty value
      {"1", full},                        // fills the field: no NUL after it
  };
  const fs::path file = Write(written);
  StationsTable table(file);
  table.Open();
  EXPECT_EQ(table.RecordCount(), written.size());
  // Field names match whatever their case.
  EXPECT_EQ(ReadAll(table, {"ESTACAO", "atcaixa"}), written);
}

TEST_F(WrittenTableTest, RowsSpanningManyBlocksKeepTheirOrder) {
  Rows written;
  for (int i = 0; i < 300; ++i) {
    // Descending, so any sort by value would show.
    written.push_back({std::to_string(99 - i % 100).substr(0, 2), "CAIXA" + std::to_string(1000 - i)});
  }
  StationsTable table(Write(written));
  table.Open();
  EXPECT_EQ(ReadAll(table, {"Estacao", "AtCaixa"}), written);
}

TEST_F(WrittenTableTest, MissingFieldIsAnErrorNamingFieldAndFile) {
  const fs::path file = Write({{"01", "CAIXA001"}}, {{"Estacao", 2}, {"Caixa", 80}});
  StationsTable table(file);
  table.Open();
  EXPECT_EQ(table.AsText("Estacao"), "01");
  try {
    table.AsText("AtCaixa");
    FAIL() << "AsText of a missing field did not throw";
  } catch (const StationsTableError& e) {
    EXPECT_NE(std::string(e.what()).find("AtCaixa"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

TEST_F(WrittenTableTest, RowsStayAfterTheFileIsGoneAndCloseForgetsThem) {
  const fs::path file = Write({{"01", "A"}, {"02", "B"}});
  StationsTable table(file);
  table.Open();
  fs::remove(file);
  EXPECT_EQ(ReadAll(table, {"Estacao"}), (Rows{{"01"}, {"02"}}));
  EXPECT_EQ(table.AsText("Estacao"), "");  // past the last row
  table.Next();                            // stays at the end
  EXPECT_TRUE(table.Eof());
  table.Close();
  EXPECT_FALSE(table.Active());
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(table.RecordCount(), 0u);
  EXPECT_THROW(table.Next(), StationsTableError);
  EXPECT_THROW(table.Open(), StationsTableError);  // file gone now
  EXPECT_FALSE(table.Active());
}

TEST(ParadoxWriterTest, RefusesValueLongerThanItsField) {
  TempDir dir;
  EXPECT_THROW(WriteParadoxTable(dir.path() / "t.DB", {{"Estacao", 2}}, {{"123"}}),
               std::invalid_argument);
  EXPECT_FALSE(fs::exists(dir.path() / "t.DB"));
}

// ---------------------------------------------------------------------------
// Damaged or unreadable files: each must give StationsTableError, quickly.

struct DamagedCase {
  const char* name;
  // Makes the file to open inside the folder given; returns its path.
  std::function<fs::path(const fs::path&)> make;
  bool needs_non_root = false;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

fs::path WriteFile(const fs::path& dir, const std::vector<unsigned char>& bytes) {
  const fs::path file = dir / "estacoes.DB";
  WriteBytes(file, bytes);
  return file;
}

// A copy of a real table with `patch` applied.
std::function<fs::path(const fs::path&)> Patched(const char* fixture,
                                                 std::function<void(std::vector<unsigned char>&)> patch) {
  return [=](const fs::path& dir) {
    std::vector<unsigned char> bytes = ReadBytes(kFixtures / fixture);
    patch(bytes);
    return WriteFile(dir, bytes);
  };
}

std::function<fs::path(const fs::path&)> Truncated(const char* fixture, std::size_t size) {
  return Patched(fixture, [size](std::vector<unsigned char>& b) { b.resize(size); });
}

// CONTACTS.DB: header 0x800 bytes, three 2 KiB blocks chained 1 -> 2 -> 3.
constexpr std::size_t kBlock1 = 0x800;
constexpr std::size_t kBlock3 = 0x800 + 2 * 0x800;

class DamagedTableTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedTableTest, OpenThrowsStationsTableError) {
  const DamagedCase& c = GetParam();
  if (c.needs_non_root && geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  TempDir dir;
  const fs::path file = c.make(dir.path());
  StationsTable table(file);
  HangGuard guard(10);
  try {
    table.Open();
    FAIL() << "Open accepted the file";
  } catch (const StationsTableError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  EXPECT_FALSE(table.Active());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTableTest,
    ::testing::Values(
        DamagedCase{"EmptyFile", [](const fs::path& d) { return WriteFile(d, {}); }},
        DamagedCase{"RandomBytes",
                    [](const fs::path& d) {
                      std::mt19937 gen(20240611);
                      std::vector<unsigned char> b(8192);
                      for (auto& x : b) x = static_cast<unsigned char>(gen());
                      return WriteFile(d, b);
                    }},
        DamagedCase{"TextFile",
                    [](const fs::path& d) {
                      const std::string text = "Estacao;AtCaixa\r\n01;C:\\Farmacia\\CAIXA001\r\n";
                      return WriteFile(d, {text.begin(), text.end()});
                    }},
        DamagedCase{"TruncatedInFixedHeader", Truncated("CONTACTS.DB", 0x40)},
        DamagedCase{"TruncatedInFieldNames", Truncated("CONTACTS.DB", 0x150)},
        DamagedCase{"TruncatedInFirstBlock", Truncated("CONTACTS.DB", kBlock1 + 100)},
        DamagedCase{"TruncatedAfterFirstBlock", Truncated("CONTACTS.DB", kBlock1 + 0x800)},
        DamagedCase{"TruncatedByOneByte", Truncated("CONTACTS.DB", 8191)},
        DamagedCase{"Format30Truncated", Truncated("EMPLOYEE.DB", 1000)},
        DamagedCase{"HeaderClaimsFarMoreRecords",
                    Patched("CONTACTS.DB", [](auto& b) { PutU32(b, 0x06, 0x7FFFFFFF); })},
        DamagedCase{"HeaderClaimsOneRecordMore",
                    Patched("CONTACTS.DB", [](auto& b) { PutU32(b, 0x06, 56); })},
        DamagedCase{"BlockChainLoopsOnItself",
                    Patched("CONTACTS.DB", [](auto& b) { PutU16(b, kBlock1, 1); })},
        DamagedCase{"BlockChainLoopsBackToFirst",
                    Patched("CONTACTS.DB", [](auto& b) { PutU16(b, kBlock3, 1); })},
        DamagedCase{"BlockChainPointsOutsideFile",
                    Patched("CONTACTS.DB", [](auto& b) { PutU16(b, kBlock1, 0x4000); })},
        DamagedCase{"BlockClaimsMoreBytesThanItHolds",
                    Patched("CONTACTS.DB", [](auto& b) { PutU16(b, kBlock1 + 4, 0x7FFF); })},
        DamagedCase{"FieldLongerThanRecord",
                    Patched("CONTACTS.DB", [](auto& b) { b.at(0x79) = 0xFF; })},
        DamagedCase{"RecordSizeDisagreesWithFields",
                    Patched("CONTACTS.DB", [](auto& b) { PutU16(b, 0x00, 74); })},
        DamagedCase{"ZeroBlockSize", Patched("CONTACTS.DB", [](auto& b) { b.at(0x05) = 0; })},
        DamagedCase{"IndexFileType", Patched("CONTACTS.DB", [](auto& b) { b.at(0x04) = 1; })},
        DamagedCase{"NoFields", Patched("CONTACTS.DB", [](auto& b) { PutU16(b, 0x21, 0); })},
        DamagedCase{"HeaderSizeBeyondFile",
                    Patched("EMPLOYEE.DB", [](auto& b) { PutU16(b, 0x02, 0xF000); })},
        DamagedCase{"PasswordProtected", Patched("EMPLOYEE.DB", [](auto& b) { PutU32(b, 0x25, 0x1234); })},
        DamagedCase{"MissingFile", [](const fs::path& d) { return d / "estacoes.DB"; }},
        DamagedCase{"Directory",
                    [](const fs::path& d) {
                      fs::create_directory(d / "estacoes.DB");
                      return d / "estacoes.DB";
                    }},
        DamagedCase{"NoReadPermission",
                    [](const fs::path& d) {
                      const fs::path file = WriteFile(d, ReadBytes(kFixtures / "CONTACTS.DB"));
                      fs::permissions(file, fs::perms::none);
                      return file;
                    },
                    true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vorlacim
