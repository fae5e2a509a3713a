/*
 * Keeps a whole table in memory and walks it with a cursor. Open loads the column names and rows,
 * Next moves current_ forward, and AsText reads one cell of the row it stands on. Nothing returns
 * to the file after Open, so a change on disk shows only once Open runs again.
 */
#include "stations_table.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "paradox_table.h"
#include "param_list.h"
#include "text_encoding.h"

namespace vorlacim {
StationsTable::StationsTable(std::filesystem::path file) : file_(std::move(file)) {}

void StationsTable::Open() {
  Close();
  paradox::Table table;
  try {
    table = paradox::ReadParadoxTable(file_);
  } catch (const paradox::TableError& e) {
    throw StationsTableError(e.Message("tabela de estações"));
  }
  // The members are filled only after the read has succeeded, so a failed Open leaves the table
  // closed and empty.
  field_names_.clear();
  for (paradox::Field& field : table.fields) field_names_.push_back(std::move(field.name));
  rows_ = std::move(table.rows);
  current_ = 0;
  active_ = true;
}

void StationsTable::Close() {
  active_ = false;
  field_names_.clear();
  rows_.clear();
  current_ = 0;
}

void StationsTable::Next() {
  if (!active_) throw StationsTableError("Tabela de estações fechada: " + Utf8FromPath(file_));
  if (current_ < rows_.size()) ++current_;
}

std::string StationsTable::AsText(std::string_view field) const {
  if (!active_) throw StationsTableError("Tabela de estações fechada: " + Utf8FromPath(file_));
  const auto it = std::find_if(field_names_.begin(), field_names_.end(),
                               [&](const std::string& name) { return EqualsIgnoreCase(name, field); });
  // The column is checked before the row, so an unknown name throws even on an empty table.
  if (it == field_names_.end()) {
    throw StationsTableError("coluna " + std::string(field) + " não encontrada em " + Utf8FromPath(file_));
  }
  if (current_ >= rows_.size()) return {};
  return rows_[current_][static_cast<std::size_t>(it - field_names_.begin())];
}

}  // namespace vorlacim
