/*
 * Checks the stations table, and the Paradox reader whose errors it rewords, against real table
 * files and damaged ones. A fixture to be altered is read into memory, patched at known offsets
 * and, unless it is parsed straight from there, written to a temporary folder, so the original
 * stays as it is. Rows are reached through one cursor: opening puts it on the first row, reading
 * moves it to the end, and closing drops the rows. Cases that differ only in data are parameter
 * lists holding the values or the error text expected. A watchdog ends the process if damaged
 * bytes make a read hang.
 */
#include "stations_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "paradox_table.h"
#include "stations_test_files.h"
#include "table_code_page.h"

namespace vorlacim {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// Every row of the open table, fields in the order asked.
Rows ReadAll(StationsTable& table, const std::vector<std::string>& fields) {
  // Starts at the row the table stands on, not at the first, and leaves it past the last. A second
  // call without reopening therefore gives no rows.
  Rows rows;
  while (!table.Eof()) {
    // The reference into `rows` holds only until the next emplace_back, which comes after this row
    // is full.
    std::vector<std::string>& row = rows.emplace_back();
    for (const std::string& field : fields) row.push_back(table.AsText(field));
    table.Next();
  }
  return rows;
}

// ---------------------------------------------------------------------------
// Tables written by Paradox itself.

struct RealTable {
  // GoogleTest builds the test's full name from this, so it may hold only letters and digits and
  // must be unique within the suite.
  const char* name;  // test name
  const char* file;
  std::size_t rows;
  // Also the order of the values in `first_row`. It must not be empty even for a table without
  // rows, as the test asks for its first entry.
  std::vector<std::string> fields;
  std::vector<std::string> first_row;
};

// GoogleTest finds this by argument-dependent look-up and shows its text for the parameter;
// without it the struct would be printed as raw bytes.
void PrintTo(const RealTable& t, std::ostream* os) { *os << t.file; }

class RealTableTest : public ::testing::TestWithParam<RealTable> {};

// Compares the count the table reports with the rows the cursor really passes, so a wrong count
// and a walk that ends early both show up.
TEST_P(RealTableTest, ReadsEveryRowAndTheFirstRowRight) {
  const RealTable& t = GetParam();
  StationsTable table(kFixtures / t.file);
  table.Open();
  ASSERT_TRUE(table.Active());
  EXPECT_EQ(table.RecordCount(), t.rows);
  const Rows rows = ReadAll(table, t.fields);
  // Has to be an ASSERT: going on with too few rows would call front() on an empty vector below.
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
// Field look-up and the table's life, on a copy of a real table.

TEST(StationsTableTest, MissingFieldIsAnErrorNamingFieldAndFile) {
  TempDir dir;
  const fs::path file = WriteFile(dir.path(), ReadBytes(kFixtures / "AREACODES.DB"));
  StationsTable table(file);
  table.Open();
  // The field is named "AC" in the file, so this also shows that look-up ignores case.
  EXPECT_EQ(table.AsText("ac"), "201");
  try {
    // The name has to be one the fixture lacks; the handler below looks for it, and for the path,
    // in the message.
    table.AsText("AtCaixa");
    FAIL() << "AsText of a missing field did not throw";
  } catch (const StationsTableError& e) {
    EXPECT_NE(std::string(e.what()).find("AtCaixa"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

// Follows one table through its whole life; each step depends on the state the one before it left,
// so the order matters.
TEST(StationsTableTest, RowsStayAfterTheFileIsGoneAndCloseForgetsThem) {
  TempDir dir;
  const fs::path file = WriteFile(dir.path(), ReadBytes(kFixtures / "EMPLOYEE.DB"));
  StationsTable table(file);
  table.Open();
  // From here on the rows can only come from what Open kept in memory.
  fs::remove(file);
  // Besides counting the 21 rows, this moves the cursor past the last one, which the next three
  // checks need.
  EXPECT_EQ(ReadAll(table, {"Store #"}).size(), 21u);
  EXPECT_EQ(table.AsText("Store #"), "");  // past the last row
  table.Next();                            // stays at the end
  EXPECT_TRUE(table.Eof());
  table.Close();
  EXPECT_FALSE(table.Active());
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(table.RecordCount(), 0u);
  // At the end of an open table Next does nothing, as above; on a closed table it is an error.
  EXPECT_THROW(table.Next(), StationsTableError);
  // Open goes back to the file rather than to the rows read earlier, and its failure leaves the
  // table closed.
  EXPECT_THROW(table.Open(), StationsTableError);  // file gone now
  EXPECT_FALSE(table.Active());
}

// ---------------------------------------------------------------------------
// Code pages: the first value of CONTACTS.DB rewritten as "São João" in the
// bytes of a DOS code page, under the code page the header is made to give.

struct CodePageCase {
  const char* name;
  unsigned code_page;
  std::optional<std::string> expected;  // nullopt: the table is refused
};

void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }

class CodePageTest : public ::testing::TestWithParam<CodePageCase> {};

// The same eight bytes are read under each code page, so only the header's number decides what
// comes out. 0xC6 becomes 0xE3 (ã) under 850, stays 0xC6 under 1252 and turns into a question mark
// under 437 and 860.
TEST_P(CodePageTest, AlphaValuesReachUsInWindows1252) {
  const CodePageCase& c = GetParam();
  TempDir dir;
  std::vector<unsigned char> bytes = ReadBytes(kFixtures / "CONTACTS.DB");
  // Written low byte first: 850 is 0x0352, so 0x52 goes to 0x6A and 0x03 to 0x6B.
  PutU16(bytes, kCodePageAt, c.code_page);
  // A hex escape takes in every hex digit that follows it. The "o" is not one, so each escape
  // stops at C6; a letter from a to f there would need the literal split.
  const std::string dos = "S\xC6o Jo\xC6o";  // ã is 0xC6 in code page 850
  // The block's own header takes 6 bytes, so this is the start of the first record and of its
  // first field, "Last Name". The eight bytes cover "Pan" and the five bytes after it.
  std::memcpy(bytes.data() + kBlock1 + 6, dos.data(), dos.size());
  const fs::path file = WriteFile(dir.path(), bytes);
  StationsTable table(file);
  // The refusal comes from Open, not from a later AsText: values are converted while the table is
  // being read.
  if (!c.expected) {
    EXPECT_THROW(table.Open(), StationsTableError);
    return;
  }
  table.Open();
  EXPECT_EQ(table.AsText("Last Name"), *c.expected);
  EXPECT_EQ(table.AsText("Company"), "Kauai Dive Shoppe");  // plain ASCII as it was
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, CodePageTest,
    ::testing::Values(CodePageCase{"Dos850Translated", 850, "S\xE3o Jo\xE3o"},
                      // 437 has a box-drawing line there, which 1252 lacks.
                      CodePageCase{"Dos437WithoutEquivalentGivesQuestionMark", 437, "S?o Jo?o"},
                      CodePageCase{"Windows1252Unchanged", 1252, "S\xC6o Jo\xC6o"},
                      // 860 is Portuguese, but puts a box-drawing line at 0xC6.
                      CodePageCase{"Dos860WithoutEquivalentGivesQuestionMark", 860, "S?o Jo?o"},
                      CodePageCase{"CodePageNoConverterKnowsRefused", 9999, std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Calls the converter directly, with no table around it. It gives an optional, so a refused text
// compares unequal to any string and equal to nullopt.
TEST(TableCodePageTest, PortugueseLettersOfTheDosCodePages) {
  // á é í ó ú â ê ô à ç in 437, 850, 860 and 865 alike.
  const std::string lower = "\xA0\x82\xA1\xA2\xA3\x83\x88\x93\x85\x87";
  // Matches `lower` position by position: 0xA0 becomes 0xE1 (á), 0x82 becomes 0xE9 (é), and so on
  // for all ten.
  const std::string lower_1252 = "\xE1\xE9\xED\xF3\xFA\xE2\xEA\xF4\xE0\xE7";
  for (const int code_page : {437, 850, 860, 865}) {
    EXPECT_EQ(paradox::TableTextToWindows1252(lower, code_page), lower_1252) << code_page;
  }
  // Á É Ó Ç in 850; ã õ Ã Õ Á Ó in 860, MS-DOS Portuguese.
  EXPECT_EQ(paradox::TableTextToWindows1252("\xB5\x90\xE0\x80", 850), "\xC1\xC9\xD3\xC7");
  // These codes need 860's own mapping: 0x84 is ã here but ä in 850.
  EXPECT_EQ(paradox::TableTextToWindows1252("\x84\x94\x8E\x99\x86\x9F", 860), "\xE3\xF5\xC3\xD5\xC1\xD3");
  // 865 has ø and Ø where 437 has ¢ and ¥.
  EXPECT_EQ(paradox::TableTextToWindows1252("\x9B\x9D", 865), "\xF8\xD8");
  EXPECT_EQ(paradox::TableTextToWindows1252("\x9B\x9D", 437), "\xA2\xA5");
  EXPECT_EQ(paradox::TableTextToWindows1252("C:\\CAIXA01", 9999), "C:\\CAIXA01") << "ASCII in any code page";
  // An unknown code page is refused only once a byte outside ASCII needs it, hence the different
  // result from the line above.
  EXPECT_EQ(paradox::TableTextToWindows1252("\xE1", 9999), std::nullopt);
}

// ---------------------------------------------------------------------------
// Damaged or unreadable files: each must give StationsTableError, quickly.

struct DamagedCase {
  const char* name;
  // Makes the file to open inside the folder given; returns its path.
  std::function<fs::path(const fs::path&)> make;
  // The error's text, "{file}" standing for the file's path.
  std::string message;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

// A copy of a real table with `patch` applied.
std::function<fs::path(const fs::path&)> Patched(const char* fixture,
                                                 std::function<void(std::vector<unsigned char>&)> patch) {
  // Captured by value because the maker runs when the test does, long after this function has
  // returned; a reference to `patch` would dangle by then.
  return [=](const fs::path& dir) {
    std::vector<unsigned char> bytes = ReadBytes(kFixtures / fixture);
    patch(bytes);
    return WriteFile(dir, bytes);
  };
}

// `size` must be smaller than the fixture, since resize would otherwise pad the copy with zeros
// instead of cutting it.
std::function<fs::path(const fs::path&)> Truncated(const char* fixture, std::size_t size) {
  return Patched(fixture, [size](std::vector<unsigned char>& b) { b.resize(size); });
}

class DamagedTableTest : public ::testing::TestWithParam<DamagedCase> {};

// Runs one damaged file through Open and compares the whole message, not just the exception's
// type, so a case cannot pass because some other check refused the file first.
TEST_P(DamagedTableTest, OpenThrowsStationsTableError) {
  const DamagedCase& c = GetParam();
  TempDir dir;
  const fs::path file = c.make(dir.path());
  StationsTable table(file);
  // A failed expectation cannot stop a read stuck in a loop, so the guard ends the process after
  // 10 seconds. It covers everything up to the end of the test.
  HangGuard guard(std::chrono::seconds(10));
  try {
    table.Open();
    FAIL() << "Open accepted the file";
  } catch (const StationsTableError& e) {
    std::string expected = c.message;
    // Only the first "{file}" is filled in, and 6 is its length. A message without it makes find
    // give npos and replace throw std::out_of_range, which fails the case.
    expected.replace(expected.find("{file}"), 6, file.string());
    EXPECT_EQ(e.what(), expected);
  }
  EXPECT_FALSE(table.Active());
}

// Each patch spoils one number, and the message gives it in decimal: 0x4000 is block 16384, 0xF000
// a header of 61440 bytes. Setting a field's length to 0xFF raises the sum from 75 to 320, so it
// was 10 before. A claim of 56 records is under the limit of 100000 and fails only when the
// blocks' own 55 are counted.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTableTest,
    ::testing::Values(
        DamagedCase{"EmptyFile", [](const fs::path& d) { return WriteFile(d, {}); },
                    "Tabela de estações danificada: {file} (arquivo curto demais: 0 bytes)"},
        DamagedCase{"RandomBytes",
                    [](const fs::path& d) {
                      // The standard fixes the sequence std::mt19937 gives for a seed, so these
                      // bytes are the same everywhere. The 180 in the message is the byte at
                      // offset 4, the low byte of the fifth number drawn; another seed needs
                      // another message.
                      std::mt19937 gen(20240611);
                      std::vector<unsigned char> b(8192);
                      for (auto& x : b) x = static_cast<unsigned char>(gen());
                      return WriteFile(d, b);
                    },
                    "Tabela de estações danificada: {file} (tipo de arquivo desconhecido: 180)"},
        DamagedCase{"TextFile",
                    [](const fs::path& d) {
                      // 17 bytes in the first line and 25 in the second, line ends included, make
                      // the 42 in the message.
                      const std::string text = "Estacao;AtCaixa\r\n01;C:\\Farmacia\\CAIXA001\r\n";
                      return WriteFile(d, {text.begin(), text.end()});
                    },
                    "Tabela de estações danificada: {file} (arquivo curto demais: 42 bytes)"},
        DamagedCase{"TruncatedInFixedHeader", Truncated("CONTACTS.DB", 0x40),
                    "Tabela de estações danificada: {file} (arquivo curto demais: 64 bytes)"},
        DamagedCase{"TruncatedInFieldNames", Truncated("CONTACTS.DB", 0x150),
                    "Tabela de estações danificada: {file} (tamanho de cabeçalho inválido: 2048)"},
        DamagedCase{"TruncatedInFirstBlock", Truncated("CONTACTS.DB", kBlock1 + 100),
                    "Tabela de estações danificada: {file} (bloco 1 cortado antes do fim dos seus registros)"},
        DamagedCase{"TruncatedInFirstBlockHeader", Truncated("CONTACTS.DB", kBlock1 + 5),
                    "Tabela de estações danificada: {file} (bloco 1 fora do arquivo)"},
        DamagedCase{"TruncatedAfterFirstBlock", Truncated("CONTACTS.DB", kBlock1 + 0x800),
                    "Tabela de estações danificada: {file} (bloco 2 fora do arquivo)"},
        // Block 3 holds one record, which ends at kBlock3 + 6 + 75.
        DamagedCase{"LastRecordCutByOneByte", Truncated("CONTACTS.DB", kBlock3 + 6 + 75 - 1),
                    "Tabela de estações danificada: {file} (bloco 3 cortado antes do fim dos seus registros)"},
        // 21 records of 24 bytes after a header of 222 bytes and the block's 6.
        DamagedCase{"Format30LastRecordCut", Truncated("EMPLOYEE.DB", 222 + 6 + 21 * 24 - 1),
                    "Tabela de estações danificada: {file} (bloco 1 cortado antes do fim dos seus registros)"},
        DamagedCase{"HeaderClaimsFarMoreRecords",
                    Patched("CONTACTS.DB", [](auto& b) { PutU32(b, 0x06, 0x7FFFFFFF); }),
                    "Tabela de estações danificada: {file} (registros demais: 2147483647 (o máximo é 100000))"},
        DamagedCase{"HeaderClaimsOneRecordPastTheCap",
                    Patched("CONTACTS.DB", [](auto& b) { PutU32(b, 0x06, 100'001); }),
                    "Tabela de estações danificada: {file} (registros demais: 100001 (o máximo é 100000))"},
        DamagedCase{"HeaderClaimsOneRecordMore",
                    Patched("CONTACTS.DB", [](auto& b) { PutU32(b, 0x06, 56); }),
                    "Tabela de estações danificada: {file} (o cabeçalho indica 56 registros, os blocos têm 55)"},
        DamagedCase{"BlockChainLoopsOnItself",
                    Patched("CONTACTS.DB", [](auto& b) { PutU16(b, kBlock1, 1); }),
                    "Tabela de estações danificada: {file} (cadeia de blocos em laço no bloco 1)"},
        DamagedCase{"BlockChainLoopsBackToFirst",
                    Patched("CONTACTS.DB", [](auto& b) { PutU16(b, kBlock3, 1); }),
                    "Tabela de estações danificada: {file} (cadeia de blocos em laço no bloco 1)"},
        DamagedCase{"BlockChainPointsOutsideFile",
                    Patched("CONTACTS.DB", [](auto& b) { PutU16(b, kBlock1, 0x4000); }),
                    "Tabela de estações danificada: {file} (bloco 16384 fora do arquivo)"},
        DamagedCase{"BlockClaimsMoreBytesThanItHolds",
                    Patched("CONTACTS.DB", [](auto& b) { PutU16(b, kBlock1 + 4, 0x7FFF); }),
                    "Tabela de estações danificada: {file} (bloco 1 com tamanho de dados inválido)"},
        DamagedCase{"FieldLongerThanRecord",
                    Patched("CONTACTS.DB", [](auto& b) { b.at(0x79) = 0xFF; }),
                    "Tabela de estações danificada: {file} (os campos somam 320 bytes, o registro tem 75)"},
        DamagedCase{"RecordSizeDisagreesWithFields",
                    Patched("CONTACTS.DB", [](auto& b) { PutU16(b, 0x00, 74); }),
                    "Tabela de estações danificada: {file} (os campos somam 75 bytes, o registro tem 74)"},
        DamagedCase{"ZeroBlockSize", Patched("CONTACTS.DB", [](auto& b) { b.at(0x05) = 0; }),
                    "Tabela de estações danificada: {file} (tamanho de bloco inválido: 0 KiB)"},
        DamagedCase{"IndexFileType", Patched("CONTACTS.DB", [](auto& b) { b.at(0x04) = 1; }),
                    "Tabela de estações danificada: {file} (tipo de arquivo desconhecido: 1)"},
        DamagedCase{"NoFields", Patched("CONTACTS.DB", [](auto& b) { PutU16(b, 0x21, 0); }),
                    "Tabela de estações danificada: {file} (número de campos inválido: 0)"},
        DamagedCase{"HeaderSizeBeyondFile",
                    Patched("EMPLOYEE.DB", [](auto& b) { PutU16(b, 0x02, 0xF000); }),
                    "Tabela de estações danificada: {file} (tamanho de cabeçalho inválido: 61440)"},
        DamagedCase{"PasswordProtected", Patched("EMPLOYEE.DB", [](auto& b) { PutU32(b, 0x25, 0x1234); }),
                    "Tabela de estações danificada: {file} (tabela protegida por senha)"},
        DamagedCase{"MissingFile", [](const fs::path& d) { return d / "estacoes.DB"; },
                    "Não foi possível abrir a tabela de estações {file} (arquivo não encontrado)"},
        DamagedCase{"Directory",
                    [](const fs::path& d) {
                      // The path exists but is no file, which has to be told apart from the
                      // missing file of the case above.
                      fs::create_directory(d / "estacoes.DB");
                      return d / "estacoes.DB";
                    },
                    "Não foi possível ler a tabela de estações {file} (é uma pasta)"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The reader's own error: the kind of refusal and its reason, which the
// stations table words as its own; the reader says "tabela Paradox".
TEST(ParadoxTableErrorTest, EachRefusalCarriesItsKindAndReason) {
  using Kind = paradox::TableError::Kind;
  TempDir dir;
  std::vector<unsigned char> other_code_page = ReadBytes(kFixtures / "CONTACTS.DB");
  // Not enough by itself, because ASCII text converts under any code page. The 0xC6 put over the
  // second letter of the first value forces the refusal, reported for record 0 as records count
  // from zero.
  PutU16(other_code_page, kCodePageAt, 9999);
  other_code_page[kBlock1 + 7] = 0xC6;
  const fs::path refused = WriteFile(dir.path(), other_code_page);
  // Never created. This name and the next differ from the estacoes.DB that WriteFile uses, so the
  // three cases do not touch each other's file.
  const fs::path missing = dir.path() / "missing.DB";
  const fs::path empty = dir.path() / "empty.DB";
  // Opening the stream for writing creates the file, and closing it at once leaves it at 0 bytes.
  std::ofstream(empty).close();
  struct Case {
    const char* name;
    fs::path file;
    Kind kind;
    std::string reason;
    std::string what;
  } cases[] = {
      {"Damaged", empty, Kind::Damaged, "arquivo curto demais: 0 bytes",
       "Tabela Paradox danificada: " + empty.string() + " (arquivo curto demais: 0 bytes)"},
      {"Unreadable", refused, Kind::Unreadable, "registro 0: página de código 9999 não suportada",
       "Não foi possível ler a tabela Paradox " + refused.string() +
           " (registro 0: página de código 9999 não suportada)"},
      {"CannotOpen", missing, Kind::CannotOpen, "arquivo não encontrado",
       "Não foi possível abrir a tabela Paradox " + missing.string() + " (arquivo não encontrado)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      paradox::ReadParadoxTable(c.file);
      // FAIL would return from the test here and skip the cases left; this records the failure and
      // goes on.
      ADD_FAILURE() << "the table was read";
    } catch (const paradox::TableError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(e.file(), c.file);
      EXPECT_EQ(e.reason(), c.reason);
      // The full text is the kind's wording, the path, then the reason in brackets, so it must
      // agree with the three parts checked above.
      EXPECT_EQ(e.what(), c.what);
    }
  }
}

// Whatever bytes a real table is changed into, reading it either gives rows
// or the reader's own error: never another exception, a hang, or a read
// outside the bytes (which the sanitizer build would catch).
TEST(MutatedTableTest, EveryMutationEndsInRowsOrTheReadersError) {
  // One limit for all 9000 reads, 3000 for each of the three fixtures.
  HangGuard guard(std::chrono::seconds(60));
  for (const char* fixture : {"CONTACTS.DB", "EMPLOYEE.DB", "AREACODES.DB"}) {
    const std::vector<unsigned char> original = ReadBytes(kFixtures / fixture);
    // ReadBytes gives an empty vector for a file it cannot open, and the remainders by the size
    // below would then divide by zero.
    ASSERT_FALSE(original.empty()) << fixture;
    // Seeded anew for each fixture, so a failing round comes back the same whatever fixtures run
    // before it.
    std::mt19937 gen(20261218);
    std::size_t refused = 0;
    for (int round = 0; round < 3000; ++round) {
      // A fresh copy each round, so damage does not pile up from one round to the next.
      std::vector<unsigned char> bytes = original;
      // Mostly the header and the first block headers, where the numbers are.
      const std::size_t span = round % 2 == 0 ? std::min<std::size_t>(bytes.size(), 0x900) : bytes.size();
      // One to four changes, perhaps twice to the same byte.
      for (int n = 1 + static_cast<int>(gen() % 4); n > 0; --n) {
        // Every third round writes 0xFF, which pushes lengths and counts towards their largest
        // values. The kinds of damage overlap: round 6 puts 0xFF near the start, round 7 random
        // values anywhere and then a cut, round 42 does all three.
        bytes[gen() % span] = static_cast<unsigned char>(round % 3 == 0 ? 0xFF : gen());
      }
      // The remainder is below the current size, so the copy always gets shorter and may end up
      // empty.
      if (round % 7 == 0) bytes.resize(gen() % bytes.size());
      try {
        // Parses from memory, without a file for each round. Any exception other than TableError
        // passes the handler below and fails the test.
        const paradox::Table table = paradox::ParseParadoxTable(bytes, fixture);
        // A table that is accepted must still be whole, with one value in each row for every
        // field.
        for (const auto& row : table.rows) ASSERT_EQ(row.size(), table.fields.size());
      } catch (const paradox::TableError&) {
        ++refused;
      }
    }
    // Shows that the damage reaches the reader's checks; if every round were accepted, the loop
    // would prove little.
    EXPECT_GT(refused, 0u) << fixture;
  }
}

}  // namespace
}  // namespace vorlacim
