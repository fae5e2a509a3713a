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

DateTimeRead ReadDateTime(const ClientDataSet& row, const TemplateColumn& c) {
  return c.guarded ? GuardedReadDateTime(row, c.lookup) : row.AsDateTime(c.lookup);
}

RenderedValue Render(const ClientDataSet& row, const TemplateColumn& c) {
  switch (c.rendering) {
    case Rendering::Text: return {AsSqlText(row.AsText(c.lookup)), true};
    case Rendering::CleanText: return {AsSqlCleanText(row.AsText(c.lookup)), true};
    case Rendering::Int: return {AsSqlInt(ReadInteger(row, c)), false};
    case Rendering::Dec2: return {AsSqlDec2(ReadNumber(row, c)), false};
    case Rendering::Dec4: return {AsSqlDec4(ReadNumber(row, c)), false};
    case Rendering::Date:
    case Rendering::Time: {
      // An empty date stays empty in the live row: the zero date-time would be
      // stored as 30/12/1999, a false date.
      const DateTimeRead value = ReadDateTime(row, c);
      if (!value) return {"NULL", false};
      return {c.rendering == Rendering::Date ? AsSqlDate(*value) : AsSqlTime(*value), true};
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
  bool previous_quoted = false;
  bool first = true;
  for (const TemplateColumn& c : tmpl.columns) {
    RenderedValue value = Render(row, c);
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
