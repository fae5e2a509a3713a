#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataset.h"
#include "schema.h"
#include "sql_param.h"

namespace vorlacim {

enum class ReadKind { Text, Integer, Number, DateTime };
enum class Rendering { Text, CleanText, Int, Dec2, Dec4, Date, Time };

// One value of an INSERT: which column, how it is looked up and read, whether
// the read has its own guard, and how it is rendered. Whether the value is
// quoted follows from its rendering (texts, dates and times are), and so do
// the pieces between values: "', '", "', ", ", '" or ", ".
struct TemplateColumn {
  std::string_view column;
  std::string_view lookup;
  ReadKind read;
  bool guarded;
  Rendering rendering;
};

struct InsertTemplate {
  std::string_view table_spelling;  // as the statement names the table ("Itens")
  const Table& table;
  std::span<const TemplateColumn> columns;  // one per column of `table`, in its order
};

// One value of a row's INSERT, rendered once: the literal the statement text
// writes (quotes aside) and the value that literal stands for, as the server
// reads it.
struct InsertValue {
  std::string literal;
  bool quoted = false;
  SqlParam param;
};

// The values of the INSERT for the current row of `row`, one per template
// column. An empty date or time is written bare as NULL in place of the
// quoted literal; a date far from today keeps its century. A number whose
// backup column holds more places than the rendering writes keeps them all.
// Unguarded reads that fail throw (DatasetError), guarded ones give 0.
std::vector<InsertValue> RenderInsertValues(const InsertTemplate& tmpl, const ClientDataSet& row);

// The literal INSERT of those values: the statement the run log shows.
std::string BuildInsert(const InsertTemplate& tmpl, std::span<const InsertValue> values);

// The template's INSERT with one "?" per column, in the same column order.
std::string ParameterisedInsert(const InsertTemplate& tmpl);

// Whether the server stores the same value when `value` is bound to the
// parameterised INSERT as when its literal is compiled (on an attachment of
// `dialect`). Where it would not, or where that is not certain, the row
// keeps its literal statement:
// - a text holding a NUL byte, or longer than a parameter can carry;
// - a number whose literal has more digits than a scaled 64-bit integer
//   surely holds (the server reads such a literal as a floating value);
// - any number with decimals outside dialect 3, where such a literal is a
//   floating value too.
// Quoted dates and times travel as the same text, so the server resolves a
// two-digit year for both alike.
bool TravelsAsParameter(const InsertValue& value, unsigned dialect);

bool IsQuoted(Rendering rendering);

}  // namespace vorlacim
