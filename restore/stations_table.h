#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"

namespace vorlacim {

// The stations table cannot be opened, is damaged, or lacks a column.
class StationsTableError : public Failure {
 public:
  using Failure::Failure;
};

// The Paradox stations table "estacoes.DB", read whole at Open by our own
// bounded reader of the format, so no file, whatever its bytes, can hang or
// crash it. Alpha values come untrimmed, in Windows-1252: a table kept in a
// DOS code page (437, 850) is translated as the Windows database engine
// does, one in 1252 is handed over byte for byte.
class StationsTable {
 public:
  explicit StationsTable(std::filesystem::path file);

  void Open();   // throws StationsTableError
  void Close();
  bool Active() const { return active_; }

  std::size_t RecordCount() const { return rows_.size(); }
  bool Eof() const { return !active_ || current_ >= rows_.size(); }
  void Next();   // throws StationsTableError when closed
  // The current row's field as text, the name matched without regard to
  // case; throws StationsTableError when the table has no such field. An
  // empty value, or a read past the last row, gives the empty text.
  std::string AsText(std::string_view field) const;

 private:
  std::filesystem::path file_;
  bool active_ = false;
  std::vector<std::string> field_names_;
  std::vector<std::vector<std::string>> rows_;
  std::size_t current_ = 0;
};

}  // namespace vorlacim
