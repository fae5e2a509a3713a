#include "statement_template.h"

#include "guarded_read.h"
#include "sql_render.h"

namespace vorlacim {
namespace {

// A scaled literal of at most this many digits always fits 64 bits.
constexpr int kMaxExactDigits = 18;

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

// The exact value a numeric literal ("-12.3400") stands for; digits past
// what 64 bits surely hold give the literal's text, which no parameter takes.
SqlParam ScaledValueOf(const std::string& literal) {
  std::int64_t units = 0;
  int digits = 0;
  int decimals = 0;
  bool fraction = false;
  for (const char ch : literal) {
    if (ch == '.') {
      fraction = true;
    } else if (ch >= '0' && ch <= '9') {
      if (++digits > kMaxExactDigits) return SqlParam::Text(literal);
      units = units * 10 + (ch - '0');
      if (fraction) ++decimals;
    }
  }
  return SqlParam::Scaled(literal.starts_with('-') ? -units : units, decimals);
}

DateTimeRead ReadDateTime(const ClientDataSet& row, const TemplateColumn& c) {
  return c.guarded ? GuardedReadDateTime(row, c.lookup) : row.AsDateTime(c.lookup);
}

InsertValue Quoted(std::string literal) {
  SqlParam param = SqlParam::Text(literal);
  return {std::move(literal), true, std::move(param)};
}

InsertValue Render(const ClientDataSet& row, const TemplateColumn& c, int current_year) {
  switch (c.rendering) {
    case Rendering::Text: {
      std::string text = row.AsText(c.lookup);
      std::string literal = AsSqlText(text);
      return {std::move(literal), true, {SqlParam::Kind::Text, std::move(text), 0, 0}};
    }
    case Rendering::CleanText: return Quoted(AsSqlCleanText(row.AsText(c.lookup)));
    case Rendering::Int: {
      const std::int32_t value = ReadInteger(row, c);
      return {AsSqlInt(value), false, SqlParam::Integer(value)};
    }
    case Rendering::Dec2:
    case Rendering::Dec4: {
      std::string literal = RenderNumber(row, c);
      SqlParam param = ScaledValueOf(literal);
      return {std::move(literal), false, std::move(param)};
    }
    case Rendering::Date:
    case Rendering::Time: {
      // An empty date stays empty in the live row: the zero date-time would be
      // stored as 30/12/1999, a false date.
      const DateTimeRead value = ReadDateTime(row, c);
      if (!value) return {"NULL", false, SqlParam::Null()};
      return Quoted(c.rendering == Rendering::Date ? AsSqlInsertDate(*value, current_year) : AsSqlTime(*value));
    }
  }
  return {};
}

std::string InsertHead(const InsertTemplate& tmpl) {
  std::string sql = "INSERT INTO ";
  sql += tmpl.table_spelling;
  sql += " (";
  sql += InsertList(tmpl.table);
  sql += ") VALUES (";
  return sql;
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

std::vector<InsertValue> RenderInsertValues(const InsertTemplate& tmpl, const ClientDataSet& row) {
  std::vector<InsertValue> values;
  values.reserve(tmpl.columns.size());
  const int current_year = CurrentYear();
  for (const TemplateColumn& c : tmpl.columns) values.push_back(Render(row, c, current_year));
  return values;
}

std::string BuildInsert(const InsertTemplate& tmpl, std::span<const InsertValue> values) {
  std::string sql = InsertHead(tmpl);
  sql.reserve(1024);
  bool previous_quoted = false;
  bool first = true;
  for (const InsertValue& value : values) {
    if (first) {
      if (value.quoted) sql += '\'';
      first = false;
    } else {
      sql += Between(previous_quoted, value.quoted);
    }
    sql += value.literal;
    previous_quoted = value.quoted;
  }
  sql += previous_quoted ? "')" : ")";
  return sql;
}


std::string ParameterisedInsert(const InsertTemplate& tmpl) {
  std::string sql = InsertHead(tmpl);
  for (std::size_t i = 0; i < tmpl.columns.size(); ++i) sql += i == 0 ? "?" : ", ?";
  sql += ")";
  return sql;
}

bool TravelsAsParameter(const InsertValue& value, unsigned dialect) {
  const SqlParam& param = value.param;
  switch (param.kind) {
    case SqlParam::Kind::Null:
    case SqlParam::Kind::Integer: return true;
    case SqlParam::Kind::Scaled: return dialect == 3;
    case SqlParam::Kind::Text:
      // A number's literal that fits no scaled parameter is kept as its text.
      if (!value.quoted) return false;
      return param.text.size() <= kMaxTextParam && param.text.find('\0') == std::string::npos;
  }
  return false;
}

}  // namespace vorlacim
