#include "bulk_loader.h"

#include <ibase.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <stdexcept>

namespace vorlacim::bench {
namespace {

[[noreturn]] void Fail(const ISC_STATUS* status, const std::string& what) {
  std::string message = what;
  std::array<char, 512> buffer{};
  const ISC_STATUS* cursor = status;
  while (fb_interpret(buffer.data(), static_cast<unsigned>(buffer.size()), &cursor) > 0) {
    message += "\n  ";
    message += buffer.data();
  }
  throw std::runtime_error(message);
}

void Check(const ISC_STATUS* status, const std::string& what) {
  if (status[0] == 1 && status[1] != 0) Fail(status, what);
}

struct Prepared {
  isc_stmt_handle handle = 0;
  std::vector<std::max_align_t> sqlda_storage;
  std::vector<short> nulls;
  // Each parameter is bound as a VARYING of its own buffer: a length, then the bytes.
  std::vector<std::string> buffers;
  XSQLDA* da() { return reinterpret_cast<XSQLDA*>(sqlda_storage.data()); }
};

}  // namespace

struct BulkLoader::Impl {
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  std::map<std::string_view, Prepared> statements;

  Prepared& For(const Table& table) {
    auto [it, fresh] = statements.try_emplace(table.name);
    Prepared& p = it->second;
    if (!fresh) return p;
    ISC_STATUS_ARRAY status{};
    const int n = static_cast<int>(table.columns.size());
    std::string sql = "INSERT INTO " + std::string(table.name) + " (" + InsertList(table) + ") VALUES (";
    for (int i = 0; i < n; ++i) sql += i == 0 ? "?" : ", ?";
    sql += ")";
    isc_dsql_allocate_statement(status, &db, &p.handle);
    Check(status, "allocate");
    isc_dsql_prepare(status, &tr, &p.handle, 0, sql.c_str(), 3, nullptr);
    Check(status, "prepare " + sql);
    const std::size_t bytes = XSQLDA_LENGTH(n);
    p.sqlda_storage.assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), {});
    p.da()->version = SQLDA_VERSION1;
    p.da()->sqln = static_cast<ISC_SHORT>(n);
    isc_dsql_describe_bind(status, &p.handle, 3, p.da());
    Check(status, "describe_bind " + sql);
    if (p.da()->sqld != n) throw std::runtime_error("unexpected parameter count for " + sql);
    p.nulls.assign(static_cast<std::size_t>(n), 0);
    p.buffers.assign(static_cast<std::size_t>(n), std::string());
    return p;
  }
};

BulkLoader::BulkLoader(const std::filesystem::path& file, bool forced_writes)
    : impl_(std::make_unique<Impl>()) {
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  const std::string user = "SYSDBA";
  dpb += static_cast<char>(isc_dpb_user_name);
  dpb += static_cast<char>(user.size());
  dpb += user;
  dpb += static_cast<char>(isc_dpb_force_write);
  dpb += static_cast<char>(1);
  dpb += static_cast<char>(forced_writes ? 1 : 0);
  const std::string path = file.string();
  ISC_STATUS_ARRAY status{};
  isc_attach_database(status, 0, path.c_str(), &impl_->db, static_cast<short>(dpb.size()), dpb.data());
  Check(status, "attach " + path);
  static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
  isc_start_transaction(status, &impl_->tr, 1, &impl_->db, static_cast<unsigned short>(sizeof tpb), tpb);
  Check(status, "start transaction " + path);
}

BulkLoader::~BulkLoader() {
  ISC_STATUS_ARRAY status{};
  for (auto& [name, p] : impl_->statements) {
    if (p.handle != 0) isc_dsql_free_statement(status, &p.handle, DSQL_drop);
  }
  if (impl_->tr != 0) isc_rollback_transaction(status, &impl_->tr);
  if (impl_->db != 0) isc_detach_database(status, &impl_->db);
}

void BulkLoader::Insert(const Table& table, const Row& row) {
  Prepared& p = impl_->For(table);
  XSQLDA* da = p.da();
  if (row.size() != static_cast<std::size_t>(da->sqld)) {
    throw std::runtime_error("row of " + std::string(table.name) + " has the wrong width");
  }
  for (int i = 0; i < da->sqld; ++i) {
    XSQLVAR& var = da->sqlvar[i];
    const auto& value = row[static_cast<std::size_t>(i)];
    std::string& buffer = p.buffers[static_cast<std::size_t>(i)];
    const std::string& text = value ? *value : std::string();
    buffer.resize(sizeof(short) + text.size());
    const auto length = static_cast<unsigned short>(text.size());
    std::memcpy(buffer.data(), &length, sizeof length);
    std::memcpy(buffer.data() + sizeof(short), text.data(), text.size());
    var.sqltype = SQL_VARYING + 1;
    var.sqlsubtype = 0;
    var.sqlscale = 0;
    var.sqllen = static_cast<ISC_SHORT>(text.size());
    var.sqldata = buffer.data();
    p.nulls[static_cast<std::size_t>(i)] = value ? 0 : -1;
    var.sqlind = &p.nulls[static_cast<std::size_t>(i)];
  }
  ISC_STATUS_ARRAY status{};
  isc_dsql_execute(status, &impl_->tr, &p.handle, 3, da);
  Check(status, "insert into " + std::string(table.name));
  ++rows_;
}

void BulkLoader::Commit() {
  ISC_STATUS_ARRAY status{};
  for (auto& [name, p] : impl_->statements) {
    isc_dsql_free_statement(status, &p.handle, DSQL_drop);
    p.handle = 0;
  }
  isc_commit_transaction(status, &impl_->tr);
  Check(status, "commit");
  impl_->tr = 0;
  isc_detach_database(status, &impl_->db);
  Check(status, "detach");
  impl_->db = 0;
}

}  // namespace vorlacim::bench
