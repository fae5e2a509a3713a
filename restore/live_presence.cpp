#include "live_presence.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "database_error.h"
#include "key_read.h"

namespace vorlacim {
namespace {

const Table* const kTables[] = {&kPedidos, &kEntregar, &kItens, &kPediform, &kCompedid};

bool UsableByOrder(const TableKeyInfo& info) {
  if (!info.unique || info.columns.size() < 2) return false;
  return std::all_of(info.columns.begin(), info.columns.end(), [](const KeyColumnInfo& c) {
    return c.type == KeyColumnInfo::Type::Varchar || c.type == KeyColumnInfo::Type::Char ||
           c.type == KeyColumnInfo::Type::Integer;
  });
}

// The digits that the live integer column gives back for what the insert
// wrote (the template reads it as a 32-bit integer).
bool ReadsBackAsItself(const std::string& text) {
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size() && std::to_string(value) == text;
}

}  // namespace

int LivePresence::IndexOf(const Table& table) const {
  for (int i = 0; i < 5; ++i) {
    if (kTables[i] == &table) return i;
  }
  throw DatasetError("no presence test for table " + std::string(table.name));
}

LivePresence::Key LivePresence::KeyOf(const Table& table, const ClientDataSet& row) {
  Key key;
  for (const Column& column : table.columns) {
    if (column.key) key.push_back(row.AsText(column.name));
  }
  return key;
}

void LivePresence::StartOrder(const ClientDataSet& order) {
  order_ = &order;
  loaded_ = false;
  per_row_order_ = false;
}

// The key metadata belongs to one attachment: another may be another
// database, or the same one changed meanwhile.
void LivePresence::LearnAttachment() {
  live_.Connect();
  if (attachment_ == live_.Attachment()) return;
  attachment_ = live_.Attachment();
  loaded_ = false;
  for (int i = 0; i < 5; ++i) tables_[i].info = ReadTableKey(live_, *kTables[i]);

  // One branch per usable table; each table's key columns have result
  // columns of their own (NULL in the other branches), so that no column
  // is converted to a type shared with another table's.
  order_query_.reset();
  std::string order_query;
  int slot = 1;
  for (TableState& state : tables_) {
    if (!UsableByOrder(state.info)) {
      state.first_slot = 0;
      continue;
    }
    state.first_slot = slot;
    slot += static_cast<int>(state.info.columns.size());
  }
  for (int i = 0; i < 5; ++i) {
    const TableState& state = tables_[i];
    if (state.first_slot == 0) continue;
    std::string branch = "select " + std::to_string(i + 1);
    for (const TableState& other : tables_) {
      if (other.first_slot == 0) continue;
      for (const KeyColumnInfo& column : other.info.columns) {
        branch += ", ";
        branch += &other == &state ? column.name : "null";
      }
    }
    branch += " from " + std::string(kTables[i]->name) + " where " + state.info.columns[0].name +
              " = ? and " + state.info.columns[1].name + " = ?";
    if (!order_query.empty()) order_query += " union all ";
    order_query += branch;
  }
  if (!order_query.empty()) order_query_.emplace(live_, std::move(order_query));
}

void LivePresence::LoadOrder() {
  loaded_ = true;
  for (TableState& state : tables_) {
    state.keys.clear();
    state.stale = false;
  }
  const std::string station = order_->AsText("ESTACAO");
  const std::string number = order_->AsText("NPEDIDO");
  std::vector<SqlParam> params;
  for (const TableState& state : tables_) {
    if (state.first_slot == 0) continue;
    params.push_back(SqlParam::Text(station));
    params.push_back(SqlParam::Text(number));
  }
  ResultSet result;
  try {
    result = order_query_->Select(params);
  } catch (const DatabaseError& error) {
    // Refused for this order's key (too long for a column, say): the
    // per-row queries decide, as they always did. A lost server ends the
    // run as the per-row query would have.
    if (IsConnectionLost(error)) throw;
    per_row_order_ = true;
    return;
  }
  for (const auto& row : result.rows) {
    const auto tag = row.at(0).integer;
    if (tag < 1 || tag > 5) continue;
    TableState& state = tables_[static_cast<std::size_t>(tag - 1)];
    Key key;
    for (std::size_t j = 0; j < state.info.columns.size(); ++j) {
      key.push_back(CellText(row.at(static_cast<std::size_t>(state.first_slot) + j)));
    }
    state.keys.push_back(std::move(key));
  }
}

bool LivePresence::Holds(const Table& table, const ClientDataSet& backup, ClientDataSet& live,
                         const KeyQuery& per_row) {
  LearnAttachment();
  TableState& state = tables_[static_cast<std::size_t>(IndexOf(table))];
  const Key key = KeyOf(table, backup);
  // Only rows whose order key reads exactly as their order's: the order
  // query finds the live rows equal to the order's key.
  const bool by_order = state.first_slot != 0 && order_ != nullptr && !per_row_order_ &&
                        key[0] == order_->AsText("ESTACAO") && key[1] == order_->AsText("NPEDIDO");
  if (by_order) {
    if (!loaded_ || state.stale) LoadOrder();
    if (!per_row_order_) return std::find(state.keys.begin(), state.keys.end(), key) != state.keys.end();
  }
  if (!state.per_row || state.per_row->Sql() != per_row.Prepared()) state.per_row.emplace(live_, per_row.Prepared());
  OpenOn(live, per_row.Text(), [&] { return SelectByKey(*state.per_row, per_row); });
  return KeyOf(table, live) == key;
}

void LivePresence::Inserted(const InsertTemplate& tmpl, const ClientDataSet& row) {
  TableState& state = tables_[static_cast<std::size_t>(IndexOf(tmpl.table))];
  if (!loaded_ || state.first_slot == 0) return;
  Key key = KeyOf(tmpl.table, row);
  // The key texts the live row reads back with, where they can be told
  // from the backup's: a VARCHAR takes the text as written (unless its
  // apostrophes become backticks), an integer column gives the digits
  // back. Otherwise (CHAR padding, a conversion) the next test asks again.
  bool foreseen = true;
  for (std::size_t j = 0; j < key.size() && foreseen; ++j) {
    const KeyColumnInfo& column = state.info.columns[j];
    const auto in_template = std::find_if(tmpl.columns.begin(), tmpl.columns.end(),
                                          [&](const TemplateColumn& c) { return c.column == column.name; });
    if (in_template == tmpl.columns.end()) {
      foreseen = false;
    } else if (column.type == KeyColumnInfo::Type::Integer) {
      foreseen = ReadsBackAsItself(key[j]);
    } else if (column.type == KeyColumnInfo::Type::Varchar) {
      foreseen = in_template->rendering != Rendering::CleanText || key[j].find('\'') == std::string::npos;
    } else {
      foreseen = false;
    }
  }
  if (foreseen) {
    state.keys.push_back(std::move(key));
  } else {
    state.stale = true;
  }
}

}  // namespace vorlacim
