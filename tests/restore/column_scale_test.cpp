/*
 * Restores one small order from a backup into databases that declare some numeric columns with two
 * decimals or with eight, and checks how many decimals reach the INSERT text and the live row. For
 * the eight-decimal case the schema script is rewritten in memory, and ColumnScaleTest returns
 * whichever script its parameter asks for. Both cases start from the same backup values. The run's
 * INSERT statements are then split back into columns and values and compared with the texts the
 * parameter lists, and the live rows are compared with the same texts as numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "restore_fixture.h"
#include "schema.h"

namespace vorlacim::test {
namespace {

// The order system declares PEDIFORM's measures and prices and COMPEDID's
// factors with eight decimals in some of its declarations, so a pharmacy's
// databases may really hold them so.
const std::map<std::string, std::vector<std::string>> kEightPlaces = {
    {"PEDIFORM",
     {"PRECOFORMULA", "VOLUMETOTAL", "VOLUME_MIN", "VOLUME_MAX", "PADRAOPRECO", "CUSTOFORMULA", "ODESPE",
      "ODCILI", "ODADIC", "OEESPE", "OECILI", "OEADIC"}},
    {"COMPEDID", {"VALIDADE", "CUSTO", "CUSTOFIXO", "QDEESTOQUE", "DENSIDADE", "FATORCORRECAO", "FATORDILUICAO"}},
};

// Each column is searched for within its own table's text, so a column of the same name in another
// table keeps its declaration. A column not declared as expected throws, since the eight-decimal
// case would otherwise run on two decimals unnoticed.
std::string SchemaAtEightPlaces() {
  std::string script = SchemaScript();
  for (const auto& [table, columns] : kEightPlaces) {
    const std::size_t begin = script.find("CREATE TABLE " + table + " (");
    // Column declarations close with a parenthesis and a comma, so the first parenthesis followed
    // by a semicolon ends the whole statement.
    const std::size_t end = script.find(");", begin);
    std::string ddl = script.substr(begin, end - begin);
    for (const std::string& column : columns) {
      // The leading spaces and the type pin the match to a whole name, so CUSTO is not found
      // inside CUSTOFIXO.
      const std::string declared = "  " + column + " DECIMAL(15,2),";
      const std::size_t at = ddl.find(declared);
      if (at == std::string::npos) throw std::runtime_error(table + "." + column + " is not DECIMAL(15,2)");
      ddl.replace(at, declared.size(), "  " + column + " DECIMAL(15,8),");
    }
    script.replace(begin, end - begin, ddl);
  }
  return script;
}

// Column name -> value as the INSERT writes it (quoted values with their apostrophes).
std::map<std::string, std::string> InsertValues(const std::string& insert) {
  const std::size_t open = insert.find(" (");
  const std::size_t values = insert.find(") VALUES (");
  std::vector<std::string> columns;
  // For the last column the next comma lies among the values or nowhere, so min cuts the name at
  // the closing parenthesis and the loop then ends.
  for (std::size_t at = open + 2; at < values;) {
    const std::size_t next = std::min(insert.find(", ", at), values);
    columns.push_back(insert.substr(at, next - at));
    at = next + 2;
  }
  std::map<std::string, std::string> by_column;
  // The separator searched for above is ten characters long, so this is the first character of the
  // first value.
  std::size_t at = values + 10;
  for (const std::string& column : columns) {
    std::size_t end = at;
    if (insert[at] == '\'') {
      // A doubled apostrophe is part of the text and is stepped over as a pair, so 'D''A' is read
      // as one value. The loop stops on the closing apostrophe, and the increment after it takes
      // that in too.
      for (end = at + 1; insert[end] != '\'' || insert[end + 1] == '\''; end += insert[end] == '\'' ? 2 : 1) {
      }
      ++end;
    } else {
      end = insert.find_first_of(",)", at);
    }
    by_column[column] = insert.substr(at, end - at);
    at = end + 2;
  }
  return by_column;
}

// One declaration of the schema with the texts expected from it. Columns not listed in written are
// not checked.
struct ScaleCase {
  const char* name;
  bool eight_places;
  // Table -> column -> the value written in the INSERT (in the live row too, at its own scale).
  std::map<std::string, std::map<std::string, std::string>> written;
};

class ColumnScaleTest : public RestoreFixture, public ::testing::WithParamInterface<ScaleCase> {
 protected:
  std::string OrderSchema() const override {
    return GetParam().eight_places ? SchemaAtEightPlaces() : SchemaScript();
  }
};

// The same backup values through databases of either declaration: a number
// keeps as many decimals as its backup column holds, never fewer than its
// template writes; columns of two places keep their text.
TEST_P(ColumnScaleTest, NumbersKeepThePlacesOfTheirBackupColumn) {
  const ScaleCase& c = GetParam();
  const auto backup = LocalBackup();
  InsertBackup(backup, "PEDIDOS",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "7"}, {"DATAPEDIDO", "'2024-02-05'"}, {"QDEFORMULAS", "1"},
                {"PRECOFINAL", "1234.5"}});
  InsertBackup(backup, "ITENS", {{"ESTACAO", "'01'"}, {"NPEDIDO", "7"}, {"CODPROD", "'A'"}, {"VALUNIT", "2.5"}});
  InsertBackup(backup, "PEDIFORM",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "7"}, {"NFORMULA", "1"}, {"VOLUMETOTAL", "0.12345678"},
                {"PRECOFORMULA", "12.5"}, {"ODESPE", "-0.00005"}, {"VOLUME_MAX", "1234567.12345678"}});
  InsertBackup(backup, "COMPEDID",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "7"}, {"NFORMULA", "1"}, {"COMPONENTE", "'X'"},
                {"QDE", "0.00025"}, {"DENSIDADE", "0.98765432"}, {"FATORCORRECAO", "1.00000001"},
                {"VALIDADE", "30"}, {"CUSTO", "2.5"}});

  const Run run = RunLiteralThenPrepared("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  std::map<std::string, std::map<std::string, std::string>> inserts;
  for (const std::string& s : run.live_statements) {
    // The prefix is twelve characters long, so the table name starts at 12 and runs to the next
    // space. Each table has one row in the backup, so keeping one INSERT per table loses nothing.
    if (s.rfind("INSERT INTO ", 0) != 0) continue;
    std::string table = s.substr(12, s.find(' ', 12) - 12);
    for (char& ch : table) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    inserts[table] = InsertValues(s);
  }
  for (const auto& [table, columns] : c.written) {
    // Checked before indexing, because operator[] would quietly add an empty entry for a table
    // that was never inserted.
    ASSERT_TRUE(inserts.count(table)) << table;
    for (const auto& [column, text] : columns) {
      EXPECT_EQ(inserts[table][column], text) << table << "." << column;
      // Compared as numbers, since the live column's own scale decides its trailing zeros: 2.50
      // and 2.5000 are the same value.
      const ResultSet live = QueryLive("SELECT CAST(" + column + " AS VARCHAR(30)) FROM " + table);
      ASSERT_EQ(live.rows.size(), 1u);
      // The live row holds the value itself, not a rounding of it.
      EXPECT_EQ(std::stod(live.rows[0][0].text), std::stod(text)) << table << "." << column;
    }
  }
}

// VOLUMETOTAL shows the difference: 0.12345678 is already 0.12 in a two-decimal backup column and
// is written 0.1200, while an eight-decimal column gives back all its digits. ODESPE, -0.00005,
// becomes zero at two decimals and loses its sign. PRECOFINAL, VALUNIT and QDE are not redeclared,
// so both cases expect the same text for them.
INSTANTIATE_TEST_SUITE_P(
    Declarations, ColumnScaleTest,
    ::testing::Values(
        ScaleCase{"TwoPlaces",
                  false,
                  {{"PEDIDOS", {{"PRECOFINAL", "1234.50"}}},
                   {"ITENS", {{"VALUNIT", "2.5000"}}},
                   {"PEDIFORM",
                    {{"VOLUMETOTAL", "0.1200"},
                     {"PRECOFORMULA", "12.5000"},
                     {"ODESPE", "0.0000"},
                     {"VOLUME_MAX", "1234567.1200"}}},
                   {"COMPEDID",
                    {{"QDE", "0.00025"},
                     {"DENSIDADE", "0.9900"},
                     {"FATORCORRECAO", "1.0000"},
                     {"VALIDADE", "30.0000"},
                     {"CUSTO", "2.5000"}}}}},
        ScaleCase{"EightPlaces",
                  true,
                  {{"PEDIDOS", {{"PRECOFINAL", "1234.50"}}},
                   {"ITENS", {{"VALUNIT", "2.5000"}}},
                   {"PEDIFORM",
                    {{"VOLUMETOTAL", "0.12345678"},
                     {"PRECOFORMULA", "12.5000"},
                     {"ODESPE", "-0.00005"},
                     {"VOLUME_MAX", "1234567.12345678"}}},
                   {"COMPEDID",
                    {{"QDE", "0.00025"},
                     {"DENSIDADE", "0.98765432"},
                     {"FATORCORRECAO", "1.00000001"},
                     {"VALIDADE", "30.0000"},
                     {"CUSTO", "2.5000"}}}}}),
    [](const ::testing::TestParamInfo<ScaleCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vorlacim::test
