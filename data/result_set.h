#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "date_time.h"

namespace vorlacim {

// One value of a fetched row, in the client's own terms.
struct CellValue {
  enum class Kind { Null, Text, Integer, Scaled, Double, Date, Time, Timestamp };
  Kind kind = Kind::Null;
  std::string text;         // Text (CHAR keeps its padding) and whole BLOBs
  std::int64_t integer = 0; // Integer, and Scaled with `scale`
  int scale = 0;            // Scaled: value = integer * 10^scale (scale <= 0)
  double real = 0;          // Double
  DateTime date_time;       // Date, Time, Timestamp
};

// The SQL type of a result column as the server describes it.
enum class SqlType {
  Char,       // fixed length, padded with blanks
  Varchar,
  SmallInt,
  Integer,
  BigInt,     // also NUMERIC and DECIMAL stored in 64 bits
  Float,
  Double,
  Timestamp,
  Date,
  Time,
  Blob,
  Boolean,
  Null,
  Other,      // a type this program does not read
};

// The type's name as SQL writes it, for messages.
const char* SqlTypeName(SqlType type);

struct ResultColumn {
  std::string name;         // as the server names it (upper case)
  // The type and its scale, to check a result against a dataset's field list.
  SqlType type = SqlType::Other;
  int scale = 0;            // places after the point: value = stored * 10^scale (scale <= 0)
};

struct ResultSet {
  std::vector<ResultColumn> columns;
  std::vector<std::vector<CellValue>> rows;
};

}  // namespace vorlacim
