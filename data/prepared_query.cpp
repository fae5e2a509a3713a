/*
 * Keeps one SQL text prepared across runs. Select and Execute pass a callback to the connection's
 * Attached, and inside it Statement either reuses the kept handle or prepares a new one. The
 * number in attachment_ ties the handle to the attachment it was made on, and both reuse and
 * release depend on comparing it with the connection's current one.
 */
#include "prepared_query.h"

#include <utility>

#include "connection_impl.h"
#include "fb_statement.h"

namespace vorlacim {

PreparedQuery::PreparedQuery(Connection& connection, std::string sql)
    : connection_(connection), sql_(std::move(sql)) {}

PreparedQuery::~PreparedQuery() { Release(); }

// A statement of an attachment that is gone went with it; one of the
// current attachment is freed.
void PreparedQuery::Release() noexcept {
  if (!statement_) return;
  if (!connection_.Connected() || connection_.Attachment() != attachment_) statement_->Forget();
  statement_.reset();
}

// `select` only picks the transaction used for preparing; a reused statement ignores it.
fb::PreparedStatement& PreparedQuery::Statement(bool select) {
  Connection::Impl& impl = *connection_.impl_;
  if (statement_ && attachment_ == connection_.Attachment()) return *statement_;
  // Must run before attachment_ changes, since Release compares the old number.
  Release();
  fb::Transaction& tr = select ? impl.ReadTransaction() : impl.WriteTransaction();
  statement_ = std::make_unique<fb::PreparedStatement>(impl.db, tr, sql_, impl.dialect);
  // If preparing throws, statement_ stays null and the next run prepares again.
  attachment_ = connection_.Attachment();
  return *statement_;
}

ResultSet PreparedQuery::Select(std::span<const SqlParam> params) {
  return connection_.Attached(sql_, params, [&](const std::string&) {
    fb::PreparedStatement& statement = Statement(true);
    return statement.Run(connection_.impl_->db, connection_.impl_->ReadTransaction(), params, true);
  });
}

void PreparedQuery::Execute(std::span<const SqlParam> params) {
  connection_.Attached(sql_, params, [&](const std::string&) {
    fb::PreparedStatement& statement = Statement(false);
    statement.Run(connection_.impl_->db, connection_.impl_->WriteTransaction(), params, false);
  });
}

}  // namespace vorlacim
