// Our stations table reader against pxlib, an independent reader of the
// format: both read the real tables and the tables the tests write, and
// must agree field for field. pxlib only reads files our reader accepted,
// since a damaged one can hang it.

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "paradox_writer.h"
#include "stations_table.h"
#include "stations_test_files.h"
#include "table_code_page.h"

// paradox.h declares its functions without C linkage for C++.
extern "C" {
#include <paradox.h>
}

namespace vorlacim {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

struct Contents {
  std::vector<std::string> names;
  Rows rows;
  friend bool operator==(const Contents&, const Contents&) = default;
};

void PrintTo(const Contents& c, std::ostream* os) {
  *os << c.names.size() << " fields, " << c.rows.size() << " rows";
}

void BootPxlibOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // pxlib built with NLS sets the process locale in PX_boot.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    PX_boot();
    std::setlocale(LC_ALL, saved.c_str());
  });
}

void RecordPxError(pxdoc_t*, int level, const char* msg, void* data) {
  auto* first = static_cast<std::string*>(data);
  if (level != PX_Warning && first->empty()) *first = msg != nullptr ? msg : "?";
}

// Short, long and double fields as our reader renders them.
std::string NumberText(pxdoc_t* px, int type, char* data, int len) {
  if (std::all_of(data, data + len, [](char c) { return c == '\0'; })) return {};
  char out[32];
  std::to_chars_result r{out, std::errc{}};
  if (type == pxfShort && len == 2) {
    short value = 0;
    if (PX_get_data_short(px, data, len, &value) <= 0) return {};
    r = std::to_chars(out, out + sizeof out, value);
  } else if ((type == pxfLong || type == pxfAutoInc) && len == 4) {
    long value = 0;
    if (PX_get_data_long(px, data, len, &value) <= 0) return {};
    r = std::to_chars(out, out + sizeof out, value);
  } else if ((type == pxfNumber || type == pxfCurrency) && len == 8) {
    double value = 0;
    if (PX_get_data_double(px, data, len, &value) <= 0) return {};
    r = std::to_chars(out, out + sizeof out, value);
  } else {
    return {};
  }
  return std::string(out, r.ptr);
}

// Every field of every row through pxlib; with `to_1252` pxlib converts
// alpha values from the table's code page itself (through iconv).
Contents ReadWithPxlib(const fs::path& file, bool to_1252) {
  BootPxlibOnce();
  std::string error;
  pxdoc_t* px = PX_new3(RecordPxError, nullptr, nullptr, nullptr, &error);
  std::FILE* fp = std::fopen(file.c_str(), "rb");
  EXPECT_NE(fp, nullptr);
  Contents out;
  if (fp != nullptr && PX_open_fp(px, fp) == 0) {
    if (to_1252) PX_set_targetencoding(px, "CP1252");
    const int count = PX_get_num_fields(px);
    pxfield_t* fields = PX_get_fields(px);
    for (int i = 0; i < count; ++i) out.names.emplace_back(fields[i].px_fname);
    std::vector<char> record(static_cast<std::size_t>(PX_get_recordsize(px)));
    for (int r = 0; r < PX_get_num_records(px); ++r) {
      EXPECT_NE(PX_get_record(px, r, record.data()), nullptr);
      auto& row = out.rows.emplace_back();
      char* data = record.data();
      for (int i = 0; i < count; ++i) {
        const int len = fields[i].px_flen;
        if (fields[i].px_ftype == pxfAlpha) {
          char* value = nullptr;
          const int got = PX_get_data_alpha(px, data, len, &value);
          row.emplace_back(got > 0 && value != nullptr ? value : "");
          if (value != nullptr) px->free(px, value);
        } else {
          row.push_back(NumberText(px, fields[i].px_ftype, data, len));
        }
        data += len;
      }
    }
    PX_close(px);
  }
  EXPECT_EQ(error, "");
  PX_delete(px);
  if (fp != nullptr) std::fclose(fp);
  return out;
}

Contents ReadWithOurs(const fs::path& file, const std::vector<std::string>& names) {
  StationsTable table(file);
  table.Open();
  Contents out{names, {}};
  while (!table.Eof()) {
    auto& row = out.rows.emplace_back();
    for (const std::string& name : names) row.push_back(table.AsText(name));
    table.Next();
  }
  EXPECT_EQ(out.rows.size(), table.RecordCount());
  return out;
}

void ExpectSameAsPxlib(const fs::path& file, bool to_1252) {
  const Contents theirs = ReadWithPxlib(file, to_1252);
  ASSERT_FALSE(theirs.names.empty());
  EXPECT_EQ(ReadWithOurs(file, theirs.names), theirs);
}

class RealTableOracleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RealTableOracleTest, BothReadersAgree) {
  // pxlib hands back the file's bytes: these tables hold plain ASCII.
  ExpectSameAsPxlib(kFixtures / GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealTableOracleTest,
                         ::testing::Values("AREACODES.DB", "CONTACTS.DB", "EMPLOYEE.DB", "fk1.db"),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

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
  // Field names match whatever their case.
  EXPECT_EQ(ReadWithOurs(file, {"ESTACAO", "atcaixa"}).rows, written);
  ExpectSameAsPxlib(file, false);
}

TEST_F(WrittenTableTest, RowsSpanningManyBlocksKeepTheirOrder) {
  Rows written;
  for (int i = 0; i < 300; ++i) {
    // Descending, so any sort by value would show.
    written.push_back({std::to_string(99 - i % 100).substr(0, 2), "CAIXA" + std::to_string(1000 - i)});
  }
  const fs::path file = Write(written);
  EXPECT_EQ(ReadWithOurs(file, {"Estacao", "AtCaixa"}).rows, written);
  ExpectSameAsPxlib(file, false);
}

TEST_F(WrittenTableTest, DosCodePageTranslatedAsPxlibWithIconvDoes) {
  // Every letter of Portuguese in code page 850, then the header says 850.
  const std::string letters = "\xA0\x82\xA1\xA2\xA3\x83\x88\x93\x85\x87\xC6\xE4\xB5\x90\xD6\xE0\xE9\x80\xC7\xE5";
  const fs::path file = Write({{"01", "F:\\Farm\xA0" "cia\\" + letters}});
  std::vector<unsigned char> bytes = ReadBytes(file);
  PutU16(bytes, kCodePageAt, 850);
  WriteFile(dir_.path(), bytes);
  ExpectSameAsPxlib(file, true);
  EXPECT_EQ(ReadWithOurs(file, {"AtCaixa"}).rows.at(0).at(0).substr(0, 15), "F:\\Farm\xE1" "cia\\\xE1\xE9\xED");
}

// Each upper byte of the DOS code pages, against glibc's own tables.
TEST(TableCodePageOracleTest, EveryByteAsIconvHasIt) {
  for (const auto& [code_page, iconv_name] : {std::pair{437, "IBM437"}, std::pair{850, "IBM850"},
                                              std::pair{860, "IBM860"}, std::pair{865, "IBM865"}}) {
    iconv_t cd = iconv_open("CP1252", iconv_name);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0x80; b <= 0xFF; ++b) {
      char in = static_cast<char>(b);
      char out[8] = {};
      char* in_p = &in;
      char* out_p = out;
      std::size_t in_left = 1;
      std::size_t out_left = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const bool mapped = iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<std::size_t>(-1);
      const std::string expected = mapped ? std::string(out, out_p) : "?";
      EXPECT_EQ(paradox::TableTextToWindows1252(std::string(1, in), code_page), expected)
          << "code page " << code_page << " byte " << b;
    }
    iconv_close(cd);
  }
}

// The bytes of a Windows-1252 text in another code page, through iconv.
std::string InCodePage(const std::string& text_1252, int code_page) {
  iconv_t cd = iconv_open(("CP" + std::to_string(code_page)).c_str(), "CP1252");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = text_1252;
  std::string out(in.size() * 4, '\0');
  char* in_p = in.data();
  char* out_p = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in_p, &in_left, &out_p, &out_left), static_cast<std::size_t>(-1)) << code_page;
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// A real table (CONTACTS.DB, written by genuine Paradox software in 437)
// marked as each DOS code page a Portuguese pharmacy may have used, its
// first companies rewritten in that code page's bytes: pxlib, converting
// through iconv from what the header names, reads what we read, and that is
// the text in Windows-1252.
TEST(RealTableCodePageTest, DosCodePagesReadAsPxlibReadsThem) {
  // Letters every one of the four has; 850 and 860 add the tilde ones.
  const std::string common = "F\xE1" "brica \xE9\xED\xF3\xFA\xE2\xEA\xF4\xE0\xE7\xC7\xC9";
  const std::string tilde = "S\xE3o Jo\xE3o \xC3\xF5\xD5 \xC1\xD3";
  for (const int code_page : {437, 850, 860, 865}) {
    SCOPED_TRACE(code_page);
    const bool has_tilde = code_page == 850 || code_page == 860;
    const std::vector<std::string> companies = {common, has_tilde ? tilde : "Caixa 2"};
    TempDir dir;
    std::vector<unsigned char> bytes = ReadBytes(kFixtures / "CONTACTS.DB");
    PutU16(bytes, kCodePageAt, static_cast<unsigned>(code_page));
    constexpr std::size_t kRecord = 75, kCompany = 30, kCompanyBytes = 30;
    for (std::size_t r = 0; r < companies.size(); ++r) {
      const std::string dos = InCodePage(companies[r], code_page);
      ASSERT_LE(dos.size(), kCompanyBytes);
      unsigned char* field = bytes.data() + kBlock1 + 6 + r * kRecord + kCompany;
      std::memset(field, 0, kCompanyBytes);
      std::memcpy(field, dos.data(), dos.size());
    }
    const fs::path file = WriteFile(dir.path(), bytes);
    ExpectSameAsPxlib(file, true);
    const Rows read = ReadWithOurs(file, {"Company"}).rows;
    EXPECT_EQ(read.at(0).at(0), companies[0]);
    EXPECT_EQ(read.at(1).at(0), companies[1]);
  }
}

// A file whose last block is cut short, but whose records all lie before
// the cut, reads as pxlib reads it: every row of the whole file.
TEST(RealTableOracleTest, LastBlockCutShortAfterItsRecordsIsRead) {
  struct Case {
    const char* fixture;
    std::size_t size;
  } cases[] = {
      {"CONTACTS.DB", 8191},                 // one byte short of its third block
      {"CONTACTS.DB", kBlock3 + 6 + 75},     // the third block's one record, and nothing after it
      {"EMPLOYEE.DB", 1000},                 // format 3.0: one 1 KiB block of 21 records
      {"EMPLOYEE.DB", 222 + 6 + 21 * 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " cut to " + std::to_string(c.size));
    TempDir dir;
    std::vector<unsigned char> bytes = ReadBytes(kFixtures / c.fixture);
    const Contents whole = ReadWithPxlib(kFixtures / c.fixture, false);
    bytes.resize(c.size);
    const fs::path file = WriteFile(dir.path(), bytes);
    EXPECT_EQ(ReadWithPxlib(file, false), whole);
    EXPECT_EQ(ReadWithOurs(file, whole.names), whole);
  }
}

// The caps: a table of 100,000 records of two short texts is read; one
// whose values would take more than 8 MiB (here 255 one-byte fields a
// record, each value a string of its own) is refused at the record that
// passes the cap, long before its 1,000 records are all held.
TEST_F(WrittenTableTest, TablesAreReadUpToTheirCaps) {
  Rows at_cap(100'000, {"01", "CAIXA01"});
  ExpectSameAsPxlib(Write(at_cap, {{"Estacao", 2}, {"AtCaixa", 8}}), false);

  std::vector<std::pair<std::string, int>> one_byte_fields;
  for (int i = 0; i < 255; ++i) one_byte_fields.emplace_back("F" + std::to_string(i), 1);
  const fs::path wide = Write(Rows(1000, std::vector<std::string>(255, "x")), one_byte_fields);
  StationsTable table(wide);
  try {
    table.Open();
    FAIL() << "a table of " << 255 * 1000 << " values was read";
  } catch (const StationsTableError& e) {
    EXPECT_NE(std::string(e.what()).find("(valores demais: mais de 8 MiB até o registro "), std::string::npos)
        << e.what();
  }
}

TEST(StationsTablePosixTest, UnreadableFileIsAnErrorNamingIt) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  TempDir dir;
  const fs::path file = WriteFile(dir.path(), ReadBytes(kFixtures / "CONTACTS.DB"));
  fs::permissions(file, fs::perms::none);
  StationsTable table(file);
  try {
    table.Open();
    FAIL() << "Open accepted the file";
  } catch (const StationsTableError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

TEST(ParadoxWriterTest, RefusesValueLongerThanItsField) {
  TempDir dir;
  EXPECT_THROW(WriteParadoxTable(dir.path() / "t.DB", {{"Estacao", 2}}, {{"123"}}), std::invalid_argument);
  EXPECT_FALSE(fs::exists(dir.path() / "t.DB"));
}

}  // namespace
}  // namespace vorlacim
