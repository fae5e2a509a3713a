#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "schema.h"

namespace vorlacim::bench {

// One value per column of a table, in table order, as text the server
// converts to the column's type; nullopt is NULL.
using Row = std::vector<std::optional<std::string>>;

// Fills one database file through the embedded engine, every row in a single
// transaction, with one prepared INSERT per table. Setup only: fast, not
// what the restore does.
class BulkLoader {
 public:
  // Attaches to an existing file; `forced_writes` sets the file's write mode.
  BulkLoader(const std::filesystem::path& file, bool forced_writes);
  ~BulkLoader();
  BulkLoader(const BulkLoader&) = delete;
  BulkLoader& operator=(const BulkLoader&) = delete;

  void Insert(const Table& table, const Row& row);
  long Rows() const { return rows_; }
  void Commit();  // and detaches

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  long rows_ = 0;
};

}  // namespace vorlacim::bench
