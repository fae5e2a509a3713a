#pragma once

#include <string>
#include <vector>

#include "connection.h"
#include "schema.h"

namespace vorlacim {

// What a database declares about the key columns of one of its tables.
struct KeyColumnInfo {
  enum class Type { Missing, Varchar, Char, Integer, Other };
  std::string name;
  Type type = Type::Missing;
  int byte_length = 0;  // of a text column
};

struct TableKeyInfo {
  // A primary key or unique constraint on exactly the key columns: then at
  // most one row is equal to any key under the server's comparison.
  bool unique = false;
  std::vector<KeyColumnInfo> columns;  // the table's key columns, in table order
};

// Reads it from the database's own metadata (two queries).
TableKeyInfo ReadTableKey(Connection& connection, const Table& table);

}  // namespace vorlacim
