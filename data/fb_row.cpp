#include "fb_row.h"

#include <cstring>
#include <ctime>

#include "database_error.h"

namespace vorlacim {

const char* SqlTypeName(SqlType type) {
  switch (type) {
    case SqlType::Char: return "CHAR";
    case SqlType::Varchar: return "VARCHAR";
    case SqlType::SmallInt: return "SMALLINT";
    case SqlType::Integer: return "INTEGER";
    case SqlType::BigInt: return "BIGINT";
    case SqlType::Float: return "FLOAT";
    case SqlType::Double: return "DOUBLE PRECISION";
    case SqlType::Timestamp: return "TIMESTAMP";
    case SqlType::Date: return "DATE";
    case SqlType::Time: return "TIME";
    case SqlType::Blob: return "BLOB";
    case SqlType::Boolean: return "BOOLEAN";
    case SqlType::Null: return "NULL";
    case SqlType::Other: break;
  }
  return "an unknown type";
}

}  // namespace vorlacim

namespace vorlacim::fb {
namespace {

// Copies the bytes instead of casting the pointer, so the buffer needs no particular alignment. T
// must be trivially copyable.
template <typename T>
T Load(const char* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

SqlType TypeOf(const XSQLVAR& var) {
  switch (var.sqltype & ~1) {  // the low bit only says the column may be NULL
    case SQL_TEXT: return SqlType::Char;
    case SQL_VARYING: return SqlType::Varchar;
    case SQL_SHORT: return SqlType::SmallInt;
    case SQL_LONG: return SqlType::Integer;
    case SQL_INT64: return SqlType::BigInt;
    case SQL_FLOAT: return SqlType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return SqlType::Double;
    case SQL_TIMESTAMP: return SqlType::Timestamp;
    case SQL_TYPE_DATE: return SqlType::Date;
    case SQL_TYPE_TIME: return SqlType::Time;
    case SQL_BLOB: return SqlType::Blob;
    case SQL_BOOLEAN: return SqlType::Boolean;
    case SQL_NULL: return SqlType::Null;
    default: return SqlType::Other;
  }
}

// The length field bounds the name; no terminating zero is relied on.
std::string AliasOf(const XSQLVAR& var) {
  return std::string(var.aliasname, static_cast<std::size_t>(var.aliasname_length));
}

// ISC_TIME counts ten-thousandths of a second since midnight. std::tm has no place for parts of a
// second, so they come from the remainder: 432005000 is 12:00:00 with fraction 5000. The date
// parts of out are left alone.
void SetTime(DateTime& out, ISC_TIME time) {
  std::tm parts{};
  isc_decode_sql_time(&time, &parts);
  out.hour = parts.tm_hour;
  out.minute = parts.tm_min;
  out.second = parts.tm_sec;
  out.fraction = static_cast<int>(time % 10000);
}

// std::tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 2 become March 2024.
// The time parts are left alone.
void SetDate(DateTime& out, ISC_DATE date) {
  std::tm parts{};
  isc_decode_sql_date(&date, &parts);
  out.year = parts.tm_year + 1900;
  out.month = parts.tm_mon + 1;
  out.day = parts.tm_mday;
}

CellValue TextCell(const XSQLVAR& var, SqlType type) {
  CellValue cell;
  cell.kind = CellValue::Kind::Text;
  if (type == SqlType::Char) {
    // A CHAR has no stored length: the whole declared width is taken, with its padding blanks, and
    // nothing is trimmed here.
    cell.text.assign(var.sqldata, static_cast<std::size_t>(var.sqllen));
  } else {
    // A two-byte length in front of the bytes.
    const auto length = Load<unsigned short>(var.sqldata);
    cell.text.assign(var.sqldata + sizeof(short), length);
  }
  return cell;
}

// An integer column with a scale is a NUMERIC or DECIMAL: its value is the
// integer times 10^scale.
CellValue NumberCell(const XSQLVAR& var, SqlType type) {
  CellValue cell;
  const char* data = var.sqldata;
  // The stored integer and its scale are kept apart so that no digit is lost: 123.45 in a column
  // of scale -2 gives integer 12345, scale -2 and kind Scaled.
  auto integer = [&](std::int64_t value) {
    cell.integer = value;
    cell.scale = var.sqlscale;
    cell.kind = var.sqlscale == 0 ? CellValue::Kind::Integer : CellValue::Kind::Scaled;
  };
  switch (type) {
    case SqlType::SmallInt: integer(Load<ISC_SHORT>(data)); break;
    case SqlType::Integer: integer(Load<ISC_LONG>(data)); break;
    case SqlType::BigInt: integer(Load<ISC_INT64>(data)); break;
    // A boolean becomes the integer 1 or 0, any nonzero byte counting as true.
    case SqlType::Boolean:
      cell.kind = CellValue::Kind::Integer;
      cell.integer = Load<unsigned char>(data) != 0 ? 1 : 0;
      break;
    case SqlType::Float:
      cell.kind = CellValue::Kind::Double;
      cell.real = Load<float>(data);
      break;
    // Only Double gets here, because ReadCell sends no other type beyond the cases above.
    default:
      cell.kind = CellValue::Kind::Double;
      cell.real = Load<double>(data);
      break;
  }
  return cell;
}

CellValue DateTimeCell(const XSQLVAR& var, SqlType type) {
  CellValue cell;
  const char* data = var.sqldata;
  switch (type) {
    case SqlType::Date:
      cell.kind = CellValue::Kind::Date;
      SetDate(cell.date_time, Load<ISC_DATE>(data));
      break;
    case SqlType::Time:
      cell.kind = CellValue::Kind::Time;
      SetTime(cell.date_time, Load<ISC_TIME>(data));
      break;
    // A timestamp is a date and a time side by side; each setter fills its own half of the same
    // value.
    default: {
      const auto stamp = Load<ISC_TIMESTAMP>(data);
      cell.kind = CellValue::Kind::Timestamp;
      SetDate(cell.date_time, stamp.timestamp_date);
      SetTime(cell.date_time, stamp.timestamp_time);
      break;
    }
  }
  return cell;
}

}  // namespace

// The scale is copied for every type, so a reader must look at the type before giving it a
// meaning.
ResultColumn DescribeColumn(const XSQLVAR& var) {
  return ResultColumn{AliasOf(var), TypeOf(var), var.sqlscale};
}

CellValue ReadCell(const XSQLVAR& var, Database& db, Transaction& tr, const std::string& sql) {
  if (*var.sqlind < 0) return {};
  const SqlType type = TypeOf(var);
  switch (type) {
    case SqlType::Char:
    case SqlType::Varchar:
      return TextCell(var, type);
    case SqlType::SmallInt:
    case SqlType::Integer:
    case SqlType::BigInt:
    case SqlType::Boolean:
    case SqlType::Float:
    case SqlType::Double:
      return NumberCell(var, type);
    case SqlType::Date:
    case SqlType::Time:
    case SqlType::Timestamp:
      return DateTimeCell(var, type);
    case SqlType::Blob: {
      Blob blob(db, tr, Load<ISC_QUAD>(var.sqldata));
      CellValue cell;
      cell.kind = CellValue::Kind::Text;
      cell.text = blob.ReadAll();
      return cell;
    }
    case SqlType::Null:
      return {};
    case SqlType::Other:
      break;
  }
  throw DatabaseError("isc_dsql_fetch",
                      {"a coluna " + AliasOf(var) + " tem um tipo que este programa não sabe ler (" +
                       std::to_string(var.sqltype & ~1) + ")"},
                      0, 0, sql);
}

}  // namespace vorlacim::fb
