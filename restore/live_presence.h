#pragma once

#include <array>
#include <chrono>
#include <map>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "connection.h"
#include "dataset.h"
#include "key_catalog.h"
#include "key_query.h"
#include "packed_keys.h"
#include "prepared_query.h"
#include "schema.h"
#include "statement_template.h"

namespace vorlacim {

// The two columns of a live order header that tell whose order, of which
// day, it is.
struct LiveOrderHeader {
  std::string name;               // NOME as stored (NULL reads as empty)
  std::optional<DateTime> day;    // DATAPEDIDO's date, time of day zero; nullopt: NULL
};

// The tables whose rows the presence test looks for: PEDIDOS, ENTREGAR,
// ITENS, PEDIFORM and COMPEDID.
inline constexpr std::size_t kPresenceTables = 5;

// The key texts of `row`'s table as the live database holds them once the
// INSERT of `tmpl` has run for the row: each key column as the template
// writes it (a clean text has its apostrophes turned into backticks).
std::vector<std::string> StoredKey(const InsertTemplate& tmpl, const ClientDataSet& row);

// The presence test of every restorer: does the live database hold a row
// with the key of a backup row, key texts compared as exact text?
//
// The per-row query, run for a backup row, says present exactly when the one
// live row that the server finds equal to the key (there is at most one
// where the key is unique) has the same key texts. So where the live table
// has a unique key, the answer is the same as: some live row of the order
// has the same key texts. Those rows are asked for once per order, with one
// query over the five tables, at the order's first presence test. Where that
// cannot be relied on (a table without a unique key, a backup row whose
// order key texts differ from its order's, a query the server refuses for
// this order) the per-row query answers (SelectByKey).
//
// What the order query read for an order, with what the run inserted since,
// answers the same order again in a later backup of the run for as long as
// the read is younger than kFreshFor: every station's backup holds the same
// orders, and asking again would only repeat the answer.
// Makes the per-row query of the row a presence test stands on. Most rows
// are answered by their order's live keys, so its text is made only when
// it is run.
using PerRowQuery = std::function<KeyQuery()>;

class LivePresence {
 public:
  explicit LivePresence(Connection& live) : live_(live) {}

  static constexpr std::chrono::milliseconds kFreshFor{1000};

  using OrderKey = std::pair<std::string, std::string>;  // ESTACAO, NPEDIDO

  // A new backup order: nothing known about its live rows yet.
  void StartOrder(const ClientDataSet& order);

  // The live keys and headers of a set of orders (at most kSetOrders, their
  // keys as the backup gives them), read with one query by key ranges
  // (KeyRanges) just before the set is restored, and kept as the order
  // query's answer for each while it is fresh. An order known fresh already is not asked again; one whose
  // number is not plain digits, or a set the server refuses, is left to the
  // order query.
  void ReadSet(std::span<const OrderKey> orders);

  // `backup` stands on the row; `live` is the table's live dataset, which
  // the per-row query opens; `per_row` makes that query, called only when
  // the order's live keys cannot answer.
  bool Holds(const Table& table, const ClientDataSet& backup, ClientDataSet& live, const PerRowQuery& per_row);

  // A row was inserted from `row` (executed or, in a preview, taken as
  // done): it counts as present for the rest of the order.
  void Inserted(const InsertTemplate& tmpl, const ClientDataSet& row);

  // The live header the server finds equal to the current order's key,
  // nullopt when there is none. Carried by the order query; where that
  // cannot answer, a query of its own does. A header that cannot be read
  // for this order (the server refuses the query) counts as none; a lost
  // server ends the run.
  std::optional<LiveOrderHeader> Header();

 private:
  using Key = std::vector<std::string>;
  // What the test knows of one table on the live attachment.
  struct TableState {
    TableKeyInfo info;
    int first_slot = 0;  // of its key columns in the order query's result; 0: not in it
    // The live keys of the current order; none until the order query has
    // read them, or once an insert left them uncertain.
    std::optional<PackedKeys> order_keys;
    std::optional<PreparedQuery> per_row;  // the table's query by one row's key
  };

  // The live keys and header of one order as last read and then inserted.
  struct Remembered {
    std::chrono::steady_clock::time_point read_at;
    std::optional<LiveOrderHeader> header;
    std::array<std::optional<PackedKeys>, kPresenceTables> keys;
  };
  void LearnAttachment();
  void ReadOrderKeys();
  void RememberOrder();
  void RecallOrder();
  static Key KeyOf(const Table& table, const ClientDataSet& row);
  TableState& StateOf(const Table& table);

  Connection& live_;
  std::uint64_t attachment_ = 0;
  std::array<TableState, kPresenceTables> tables_;
  std::optional<PreparedQuery> order_query_;  // none: no table qualifies
  // The order query for the key ranges of a set's orders, in two sizes: a
  // set's stations mostly number their orders in runs, and the larger one
  // takes a range for each order.
  static constexpr std::array<std::size_t, 2> kRangeSlots{4, 16};
  static constexpr std::size_t kRangeForms = kRangeSlots.size();
  std::array<std::optional<PreparedQuery>, kRangeForms> range_queries_;
  const ClientDataSet* order_ = nullptr;
  bool order_refused_ = false;  // the server refused the order query for this order
  int header_slot_ = 0;         // of NOME and DATAPEDIDO in the order query's result; 0: not there
  // The current order's live header, once the order query has read it.
  std::optional<std::optional<LiveOrderHeader>> header_;
  std::optional<PreparedQuery> header_query_;  // where the order query does not carry it
  OrderKey order_key_;                          // of the current order
  std::chrono::steady_clock::time_point read_at_;  // when the order query read it
  std::map<OrderKey, Remembered> remembered_;   // orders read on this attachment, the stale ones pruned
  std::deque<std::pair<std::chrono::steady_clock::time_point, OrderKey>> by_age_;  // remembered_, oldest first
};

}  // namespace vorlacim
