#include "statement_template.h"

#include "guarded_read.h"
#include "sql_render.h"

namespace vorlacim {
namespace {

struct RenderedValue {
  std::string text;
  bool quoted;
};

std::int32_t ReadInteger(const ClientDataSet& row, const TemplateColumn& c) {
  return c.guarded ? GuardedReadInteger(row, c.lookup) : row.AsInteger(c.lookup);
}

double ReadNumber(const ClientDataSet& row, const TemplateColumn& c) {
  return c.guarded ? GuardedReadNumber(row, c.lookup) : row.AsNumber(c.lookup);
}

ExactDecimal ReadDecimal(const ClientDataSet& row, const TemplateColumn& c) {
  return c.guarded ? GuardedReadDecimal(row, c.lookup) : row.AsDecimal(c.lookup);
}

int ReadScale(const ClientDataSet& row, const TemplateColumn& c) {
  return c.guarded ? GuardedReadScale(row, c.lookup) : row.Scale(c.lookup);
}

// The backup's own column decides the places: a database may declare a
// measure or a factor with eight decimals where the template writes four, and
// a dose rounded to four decimals is another dose. Such a value is read
// exactly, as a double cannot hold every DECIMAL(18,8); every other keeps the
// template's text.
std::string RenderNumber(const ClientDataSet& row, const TemplateColumn& c) {
  const int decimals = c.rendering == Rendering::Dec2 ? 2 : 4;
  const int scale = ReadScale(row, c);
  if (scale > decimals) return AsSqlDecimal(ReadDecimal(row, c), decimals, scale);
  const double value = ReadNumber(row, c);
  return decimals == 2 ? AsSqlDec2(value) : AsSqlDec4(value);
}

DateTimeRead ReadDateTime(const ClientDataSet& row, const TemplateColumn& c) {
  return c.guarded ? GuardedReadDateTime(row, c.lookup) : row.AsDateTime(c.lookup);
}

RenderedValue Render(const ClientDataSet& row, const TemplateColumn& c, int current_year) {
  switch (c.rendering) {
    case Rendering::Text: return {AsSqlText(row.AsText(c.lookup)), true};
    case Rendering::CleanText: return {AsSqlCleanText(row.AsText(c.lookup)), true};
    case Rendering::Int: return {AsSqlInt(ReadInteger(row, c)), false};
    case Rendering::Dec2:
    case Rendering::Dec4: return {RenderNumber(row, c), false};
    case Rendering::Date:
    case Rendering::Time: {
      // An empty date stays empty in the live row: the zero date-time would be
      // stored as 30/12/1999, a false date.
      const DateTimeRead value = ReadDateTime(row, c);
      if (!value) return {"NULL", false};
      return {c.rendering == Rendering::Date ? AsSqlInsertDate(*value, current_year) : AsSqlTime(*value), true};
    }
  }
  return {"", false};
}

std::string_view Between(bool quoted_before, bool quoted_after) {
  if (quoted_before) return quoted_after ? "', '" : "', ";
  return quoted_after ? ", '" : ", ";
}

}  // namespace

bool IsQuoted(Rendering rendering) {
  return rendering != Rendering::Int && rendering != Rendering::Dec2 &&
         rendering != Rendering::Dec4;
}

std::string BuildInsert(const InsertTemplate& tmpl, const ClientDataSet& row) {
  std::string sql;
  sql.reserve(1024);
  sql += "INSERT INTO ";
  sql += tmpl.table_spelling;
  sql += " (";
  sql += InsertList(tmpl.table);
  sql += ") VALUES (";
  const int current_year = CurrentYear();
  bool previous_quoted = false;
  bool first = true;
  for (const TemplateColumn& c : tmpl.columns) {
    RenderedValue value = Render(row, c, current_year);
    if (first) {
      if (value.quoted) sql += '\'';
      first = false;
    } else {
      sql += Between(previous_quoted, value.quoted);
    }
    sql += value.text;
    previous_quoted = value.quoted;
  }
  sql += previous_quoted ? "')" : ")";
  return sql;
}

}  // namespace vorlacim
