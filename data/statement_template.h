#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dataset.h"
#include "schema.h"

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

// Builds the INSERT for the current row of `row`. An empty date or time is
// written bare as NULL in place of the quoted literal; a date far from today
// keeps its century. A number whose backup column holds more places than the
// rendering writes keeps them all. Unguarded reads that fail throw (DatasetError), guarded
// ones give 0.
std::string BuildInsert(const InsertTemplate& tmpl, const ClientDataSet& row);

bool IsQuoted(Rendering rendering);

}  // namespace vorlacim
