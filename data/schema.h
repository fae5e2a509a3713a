#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vorlacim {

enum class ColumnType { Varchar, Char, Integer, Decimal, Date, Time, Blob };

struct Column {
  std::string_view name;
  ColumnType type;
  int length = 0;     // characters of a text column
  int precision = 0;  // digits of a decimal column
  int scale = 0;      // of them, after the point
  bool required = false;
  bool key = false;
  // In the item SELECTs the last two columns follow their comma without a blank.
  bool tight_in_select = false;
};

struct Table {
  std::string_view name;
  std::span<const Column> columns;

  const Column* Find(std::string_view column) const;  // letter case ignored
};

extern const Table kPedidos;   // 62 columns
extern const Table kEntregar;  // 16 columns
extern const Table kItens;     // 32 columns
extern const Table kPediform;  // 54 columns
extern const Table kCompedid;  // 37 columns

// The column names in table order joined by ", " (no blank before columns
// marked tight_in_select), as every SELECT of the system names them.
std::string SelectList(const Table& table);
// The column names joined by ", ", as every INSERT names them.
std::string InsertList(const Table& table);

// CREATE TABLE statements of the five tables, with types, required columns
// and keys; a key that may be empty (COMPONENTE) is a unique constraint.
std::string SchemaScript();

}  // namespace vorlacim
