/*
 * Loads rows into an existing database file over one connection and one write batch, both held by
 * Impl. The constructor sets the file's write mode and then builds Impl; Insert turns a row into
 * parameters and runs its table's prepared statement; Commit ends the batch and disconnects, so
 * rows have to be inserted before it.
 */
#include "bulk_loader.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "connection.h"
#include "database_admin.h"
#include "param_list.h"
#include "prepared_query.h"

namespace vorlacim::bench {

struct BulkLoader::Impl {
  explicit Impl(const std::filesystem::path& file)
      : connection("bench", ParamList{{"User_Name", "SYSDBA"}, {"DataBase", file.string()}}),
        batch(connection) {}

  // Declared before batch because batch is built from it; members are destroyed in reverse order,
  // so the connection outlives the batch and the statements.
  Connection connection;
  Connection::WriteBatch batch;
  // One prepared INSERT per table, made at its table's first row.
  std::map<std::string_view, std::unique_ptr<PreparedQuery>> inserts;
  std::vector<SqlParam> params;

  PreparedQuery& For(const Table& table) {
    // The key only views the table's name, so that name must outlive this map.
    auto [it, fresh] = inserts.try_emplace(table.name);
    if (fresh) {
      std::string sql = "INSERT INTO " + std::string(table.name) + " (" + InsertList(table) + ") VALUES (";
      for (std::size_t i = 0; i < table.columns.size(); ++i) sql += i == 0 ? "?" : ", ?";
      it->second = std::make_unique<PreparedQuery>(connection, sql + ")");
    }
    return *it->second;
  }
};

BulkLoader::BulkLoader(const std::filesystem::path& file, bool forced_writes) {
  SetForcedWrites(file.string(), ParamList{{"User_Name", "SYSDBA"}}, forced_writes);
  impl_ = std::make_unique<Impl>(file);
}

BulkLoader::~BulkLoader() = default;

void BulkLoader::Insert(const Table& table, const Row& row) {
  if (row.size() != table.columns.size()) {
    throw std::runtime_error("row of " + std::string(table.name) + " has the wrong width");
  }
  PreparedQuery& insert = impl_->For(table);
  impl_->params.clear();
  // A missing value becomes NULL, while an empty string stays text.
  for (const auto& value : row) impl_->params.push_back(value ? SqlParam::Text(*value) : SqlParam::Null());
  insert.Execute(impl_->params);
  ++rows_;
}

void BulkLoader::Commit() {
  impl_->batch.Commit();
  impl_->connection.Disconnect();
}

}  // namespace vorlacim::bench
