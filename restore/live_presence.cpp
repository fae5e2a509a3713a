#include "live_presence.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "cell_values.h"
#include "database_error.h"
#include "sql_render.h"
#include "key_read.h"
#include "backup_queries.h"
#include "key_ranges.h"
#include "key_texts.h"

namespace vorlacim {
namespace {

const Table* const kTables[kPresenceTables] = {&kPedidos, &kEntregar, &kItens, &kPediform, &kCompedid};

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

LiveOrderHeader HeaderOf(const CellValue& name, const CellValue& day) {
  LiveOrderHeader header{CellText(name), std::nullopt};
  if (day.kind == CellValue::Kind::Date || day.kind == CellValue::Kind::Timestamp) {
    header.day = DateTime{day.date_time.year, day.date_time.month, day.date_time.day};
  }
  return header;
}

}  // namespace

std::vector<std::string> StoredKey(const InsertTemplate& tmpl, const ClientDataSet& row) {
  std::vector<std::string> key;
  for (const TemplateColumn& column : tmpl.columns) {
    const Column* schema = tmpl.table.Find(column.column);
    if (schema == nullptr || !schema->key) continue;
    const std::string text = row.AsText(column.column);
    key.push_back(column.rendering == Rendering::CleanText ? ReplaceApostrophes(text) : text);
  }
  return key;
}

LivePresence::TableState& LivePresence::StateOf(const Table& table) {
  for (std::size_t i = 0; i < kPresenceTables; ++i) {
    if (kTables[i] == &table) return tables_[i];
  }
  throw DatasetError("não há teste de presença para a tabela " + std::string(table.name));
}

LivePresence::Key LivePresence::KeyOf(const Table& table, const ClientDataSet& row) {
  Key key;
  for (const Column& column : table.columns) {
    if (column.key) key.push_back(row.AsText(column.name));
  }
  return key;
}

void LivePresence::StartOrder(const ClientDataSet& order) {
  RememberOrder();
  order_ = &order;
  order_key_ = {order.AsText("ESTACAO"), order.AsText("NPEDIDO")};
  order_refused_ = false;
  header_.reset();
  for (TableState& state : tables_) state.order_keys.reset();
  RecallOrder();
}

// Kept only where the order query answered for every table; an insert
// that left a table's keys uncertain makes the next backup ask again.
void LivePresence::RememberOrder() {
  if (order_ == nullptr) return;
  // What is not known whole now is not known later either.
  const auto forget = [&] { remembered_.erase(order_key_); };
  if (order_refused_ || !header_) return forget();
  Remembered kept{read_at_, *header_, {}};
  for (std::size_t i = 0; i < kPresenceTables; ++i) {
    if (tables_[i].first_slot == 0) continue;
    if (!tables_[i].order_keys) return forget();
    kept.keys[i] = std::exchange(tables_[i].order_keys, std::nullopt);
  }
  // The stale ones go oldest first, so that only the orders of the last
  // freshness span stay; one read again since keeps its newer entry.
  const auto now = std::chrono::steady_clock::now();
  while (!by_age_.empty() && now - by_age_.front().first >= kFreshFor) {
    const auto stale = remembered_.find(by_age_.front().second);
    if (stale != remembered_.end() && stale->second.read_at <= by_age_.front().first) remembered_.erase(stale);
    by_age_.pop_front();
  }
  by_age_.emplace_back(kept.read_at, order_key_);
  remembered_.insert_or_assign(order_key_, std::move(kept));
}

void LivePresence::RecallOrder() {
  const auto found = remembered_.find(order_key_);
  if (found == remembered_.end()) return;
  if (std::chrono::steady_clock::now() - found->second.read_at >= kFreshFor) {
    remembered_.erase(found);
    return;
  }
  Remembered& kept = found->second;
  read_at_ = kept.read_at;
  header_ = kept.header;
  for (std::size_t i = 0; i < kPresenceTables; ++i) tables_[i].order_keys = kept.keys[i];
}

std::optional<LiveOrderHeader> LivePresence::Header() {
  LearnAttachment();
  if (header_slot_ != 0 && !order_refused_) {
    if (!header_) ReadOrderKeys();
    if (!order_refused_) return *header_;
  }
  if (!header_query_) {
    header_query_.emplace(live_, "select NOME, DATAPEDIDO from PEDIDOS where ESTACAO = ? and NPEDIDO = ?");
  }
  const SqlParam params[] = {SqlParam::Text(order_key_.first), SqlParam::Text(order_key_.second)};
  try {
    const ResultSet result = header_query_->Select(params);
    if (result.rows.empty()) return std::nullopt;
    return HeaderOf(result.rows[0].at(0), result.rows[0].at(1));
  } catch (const ConnectionLost&) {
    throw;
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
}

// The key metadata belongs to one attachment: another may be another
// database, or the same one changed meanwhile.
void LivePresence::LearnAttachment() {
  live_.Connect();
  if (attachment_ == live_.Attachment()) return;
  attachment_ = live_.Attachment();
  remembered_.clear();
  by_age_.clear();
  for (std::size_t i = 0; i < kPresenceTables; ++i) {
    tables_[i].order_keys.reset();
    tables_[i].info = ReadTableKey(live_, *kTables[i]);
  }

  // One branch per usable table; each table's key columns have result
  // columns of their own (NULL in the other branches), so that no column
  // is converted to a type shared with another table's.
  order_query_.reset();
  std::string order_query;
  std::array<std::string, kRangeForms> range_queries;
  for (auto& query : range_queries_) query.reset();
  int slot = 1;
  for (TableState& state : tables_) {
    if (!UsableByOrder(state.info)) {
      state.first_slot = 0;
      continue;
    }
    state.first_slot = slot;
    slot += static_cast<int>(state.info.columns.size());
  }
  // The order header's two columns ride along in its branch.
  header_slot_ = tables_[0].first_slot != 0 ? slot : 0;
  for (std::size_t i = 0; i < kPresenceTables; ++i) {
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
    if (header_slot_ != 0) branch += i == 0 ? ", NOME, DATAPEDIDO" : ", null, null";
    branch += " from " + std::string(kTables[i]->name) + " where ";
    const std::string pair = state.info.columns[0].name + " = ? and " + state.info.columns[1].name + " = ?";
    if (!order_query.empty()) order_query += " union all ";
    order_query += branch + pair;
    const std::string range =
        "(" + state.info.columns[0].name + " = ? and " + state.info.columns[1].name + " between ? and ?)";
    for (std::size_t form = 0; form < kRangeForms; ++form) {
      std::string ranges;
      for (std::size_t n = 0; n < kRangeSlots[form]; ++n) ranges += (n == 0 ? "" : " or ") + range;
      if (!range_queries[form].empty()) range_queries[form] += " union all ";
      range_queries[form] += branch + ranges;
    }
  }
  if (order_query.empty()) return;
  order_query_.emplace(live_, std::move(order_query));
  for (std::size_t form = 0; form < kRangeForms; ++form) range_queries_[form].emplace(live_, std::move(range_queries[form]));
}

void LivePresence::ReadSet(std::span<const OrderKey> orders) {
  LearnAttachment();
  // Orders known fresh already (an earlier backup's copy) are not asked again.
  const auto now = std::chrono::steady_clock::now();
  std::vector<const OrderKey*> plain;
  for (const OrderKey& order : orders) {
    const auto known = remembered_.find(order);
    if (known != remembered_.end() && now - known->second.read_at < kFreshFor) continue;
    if (PlainNumber(order.second)) plain.push_back(&order);
  }
  if (!order_query_ || plain.empty() || plain.size() > kSetOrders) return;
  // Each station's orders numbered close together are one walk of each
  // table's key index; the rows of the numbers between them that the set
  // does not hold belong to none of its orders and are passed over below.
  std::vector<OrderKey> keys;
  for (const OrderKey* order : plain) keys.push_back(*order);
  const std::vector<KeyRange> ranges = KeyRanges(keys, kRangeSpan);
  static_assert(kRangeSlots.back() >= kSetOrders, "a range for each order of a set");
  std::size_t form = 0;
  while (kRangeSlots[form] < ranges.size()) ++form;
  std::vector<SqlParam> params;
  for (const TableState& state : tables_) {
    if (state.first_slot == 0) continue;
    // The places left repeat the last range, so that one text serves every set.
    for (std::size_t n = 0; n < kRangeSlots[form]; ++n) {
      const KeyRange& range = ranges[std::min(n, ranges.size() - 1)];
      params.push_back(SqlParam::Text(range.station));
      params.push_back(SqlParam::Text(range.low));
      params.push_back(SqlParam::Text(range.high));
    }
  }
  ResultSet result;
  try {
    result = range_queries_[form]->Select(params);
  } catch (const ConnectionLost&) {
    throw;  // ends the run as the order query would
  } catch (const DatabaseError&) {
    return;  // each order asks for itself
  }
  std::vector<Remembered> read(plain.size(), Remembered{std::chrono::steady_clock::now(), std::nullopt, {}});
  for (Remembered& kept : read) {
    for (std::size_t i = 0; i < kPresenceTables; ++i) {
      if (tables_[i].first_slot != 0) kept.keys[i].emplace();
    }
  }
  for (const auto& row : result.rows) {
    const auto tag = row.at(0).integer;
    if (tag < 1 || tag > static_cast<std::int64_t>(kPresenceTables)) continue;
    const auto table = static_cast<std::size_t>(tag - 1);
    const TableState& state = tables_[table];
    Key key;
    for (std::size_t j = 0; j < state.info.columns.size(); ++j) {
      key.push_back(CellText(row.at(static_cast<std::size_t>(state.first_slot) + j)));
    }
    // The orders the server finds equal to the row's order key: texts
    // without their trailing blanks, numbers as their digits.
    for (std::size_t o = 0; o < plain.size(); ++o) {
      if (WithoutTrailingBlanks(key[0]) != WithoutTrailingBlanks(plain[o]->first) ||
          WithoutTrailingBlanks(key[1]) != plain[o]->second) {
        continue;
      }
      if (table == 0 && header_slot_ != 0 && !read[o].header) {
        const auto slot = static_cast<std::size_t>(header_slot_);
        read[o].header = HeaderOf(row.at(slot), row.at(slot + 1));
      }
      read[o].keys[table]->Add(key);
    }
  }
  for (std::size_t o = 0; o < plain.size(); ++o) remembered_.insert_or_assign(*plain[o], std::move(read[o]));
}

void LivePresence::ReadOrderKeys() {
  const std::string& station = order_key_.first;
  const std::string& number = order_key_.second;
  std::vector<SqlParam> params;
  for (const TableState& state : tables_) {
    if (state.first_slot == 0) continue;
    params.push_back(SqlParam::Text(station));
    params.push_back(SqlParam::Text(number));
  }
  ResultSet result;
  try {
    result = order_query_->Select(params);
  } catch (const ConnectionLost&) {
    throw;  // ends the run as the per-row query would
  } catch (const DatabaseError&) {
    // Refused for this order's key (too long for a column, say): the
    // per-row queries decide for the rest of the order.
    order_refused_ = true;
    return;
  }
  read_at_ = std::chrono::steady_clock::now();
  for (TableState& state : tables_) state.order_keys.emplace();
  header_.emplace();
  for (const auto& row : result.rows) {
    const auto tag = row.at(0).integer;
    if (tag < 1 || tag > static_cast<std::int64_t>(kPresenceTables)) continue;
    TableState& state = tables_[static_cast<std::size_t>(tag - 1)];
    if (tag == 1 && header_slot_ != 0 && !*header_) {
      const auto slot = static_cast<std::size_t>(header_slot_);
      *header_ = HeaderOf(row.at(slot), row.at(slot + 1));
    }
    Key key;
    for (std::size_t j = 0; j < state.info.columns.size(); ++j) {
      key.push_back(CellText(row.at(static_cast<std::size_t>(state.first_slot) + j)));
    }
    state.order_keys->Add(key);
  }
}

bool LivePresence::Holds(const Table& table, const ClientDataSet& backup, ClientDataSet& live,
                         const PerRowQuery& make_per_row) {
  LearnAttachment();
  TableState& state = StateOf(table);
  const Key key = KeyOf(table, backup);
  // Only rows whose order key reads exactly as their order's: the order
  // query finds the live rows equal to the order's key.
  const bool by_order = state.first_slot != 0 && order_ != nullptr && !order_refused_ &&
                        key[0] == order_key_.first && key[1] == order_key_.second;
  if (by_order) {
    if (!state.order_keys) ReadOrderKeys();
    if (!order_refused_) return state.order_keys->Contains(key);
  }
  // Each table has one query by row key, whatever the row.
  const KeyQuery per_row = make_per_row();
  if (!state.per_row) state.per_row.emplace(live_, per_row.Prepared());
  OpenOn(live, per_row.Text(), [&] { return SelectByKey(*state.per_row, per_row); });
  return KeyOf(table, live) == key;
}

void LivePresence::Inserted(const InsertTemplate& tmpl, const ClientDataSet& row) {
  // The header now in the live database is the one inserted; a later
  // backup's copy of the order is compared with it.
  if (&tmpl.table == &kPedidos && header_) {
    const DateTimeRead day = row.AsDateTime("DATAPEDIDO");
    *header_ = LiveOrderHeader{ReplaceApostrophes(row.AsText("NOME")),
                               day ? std::optional<DateTime>(DateTime{day->year, day->month, day->day}) : std::nullopt};
  }
  TableState& state = StateOf(tmpl.table);
  if (!state.order_keys || state.first_slot == 0) return;
  const Key written = KeyOf(tmpl.table, row);
  Key stored = StoredKey(tmpl, row);
  // The key texts the live row reads back with, where they can be told
  // from the backup's: a VARCHAR gives back the text the template kept as
  // it is, an integer column the digits it reads as. Otherwise (CHAR
  // padding, a conversion, backticks) the next test asks the live database.
  bool foreseen = true;
  for (std::size_t j = 0; j < stored.size() && foreseen; ++j) {
    switch (state.info.columns[j].type) {
      case KeyColumnInfo::Type::Integer: foreseen = ReadsBackAsItself(stored[j]); break;
      case KeyColumnInfo::Type::Varchar: foreseen = stored[j] == written[j]; break;
      default: foreseen = false; break;
    }
  }
  if (foreseen) {
    state.order_keys->Add(stored);
  } else {
    state.order_keys.reset();
  }
}

}  // namespace vorlacim
