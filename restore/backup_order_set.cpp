#include <algorithm>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include "backup_order.h"
#include "cell_values.h"
#include "key_texts.h"
#include "packed_keys.h"

namespace vorlacim {
namespace {

// The rows of a set read by the texts of some of their columns, each
// row's texts read once for all the set's orders.
class RowsByKey {
 public:
  RowsByKey(ResultSet& set, std::initializer_list<std::string_view> names) : set_(set) {
    std::vector<std::size_t> columns;
    for (std::string_view name : names) {
      const int column = ColumnIndex(set, name);
      if (column < 0) return;
      columns.push_back(static_cast<std::size_t>(column));
    }
    complete_ = true;
    rows_.reserve(set.rows.size());
    std::string key;
    for (std::size_t r = 0; r < set.rows.size(); ++r) {
      key.clear();
      for (std::size_t column : columns) AppendKeyText(key, CellText(set.rows[r][column]));
      rows_[key].push_back(r);
    }
  }

  // The rows whose columns read as `texts`, in the order fetched; nullopt
  // when a column is missing. `only_ask`: these texts are asked once, so
  // the rows are moved out instead of copied.
  std::optional<ResultSet> Rows(const std::vector<std::string>& texts, bool only_ask) {
    if (!complete_) return std::nullopt;
    ResultSet rows{set_.columns, {}};
    std::string key;
    for (const std::string& text : texts) AppendKeyText(key, text);
    if (const auto found = rows_.find(key); found != rows_.end()) {
      for (std::size_t r : found->second) {
        if (only_ask) {
          rows.rows.push_back(std::move(set_.rows[r]));
        } else {
          rows.rows.push_back(set_.rows[r]);
        }
      }
    }
    return rows;
  }

 private:
  ResultSet& set_;
  bool complete_ = false;
  std::unordered_map<std::string, std::vector<std::size_t>> rows_;  // the packed texts' rows, in fetch order
};

BackupRows SetPart(BackupRead read, KeyQuery query, ResultSet rows) {
  BackupRows part{read, std::move(query), std::move(rows), nullptr};
  part.from_set = true;
  return part;
}

}  // namespace

std::optional<ResultSet> BackupOrderReader::RunSet(const KeyQuery& query, std::vector<SetRead>& runs) {
  PreparedQuery& prepared = set_queries_.try_emplace(query.Prepared(), backup_, query.Prepared()).first->second;
  runs.push_back({query.Prepared(), query.Params()});
  try {
    return prepared.Select(query.Params());
  } catch (const std::exception&) {
    // Left to the reads by order, which meet the failure order by order.
    return std::nullopt;
  }
}

std::vector<BackupOrder> BackupOrderReader::ReadSet(std::span<const PeriodOrder> orders) {
  std::vector<BackupOrder> read(orders.size());
  // The orders of each station, in the set's order; an order whose keys
  // are not plain is left to its own reads.
  std::vector<std::pair<std::string, std::vector<std::size_t>>> stations;
  for (std::size_t i = 0; i < orders.size(); ++i) {
    read[i].key = orders[i];
    if (!PlainNumber(orders[i].number)) continue;
    auto station = stations.begin();
    while (station != stations.end() && station->first != orders[i].station) ++station;
    if (station == stations.end()) station = stations.insert(stations.end(), {orders[i].station, {}});
    station->second.push_back(i);
  }
  if (read.empty()) return read;

  std::vector<SetRead>& runs = read.front().set_reads;
  for (const auto& [station, members] : stations) {
    std::vector<std::string> numbers;
    std::vector<std::string> with_formulas;
    for (std::size_t i : members) {
      numbers.push_back(orders[i].number);
      if (orders[i].formulas && !orders[i].formulas_unreadable) with_formulas.push_back(orders[i].number);
    }
    std::optional<ResultSet> delivery = RunSet(SetQuery(BackupRead::Delivery, station, numbers), runs);
    std::optional<ResultSet> items = RunSet(SetQuery(BackupRead::Items, station, numbers), runs);
    std::optional<ResultSet> formulas;
    std::optional<ResultSet> components;
    if (!with_formulas.empty()) {
      formulas = RunSet(SetQuery(BackupRead::Formulas, station, with_formulas), runs);
      components = RunSet(SetQuery(BackupRead::Components, station, with_formulas), runs);
    }
    std::optional<RowsByKey> delivery_of, items_of, formulas_of, components_of;
    if (delivery) delivery_of.emplace(*delivery, std::initializer_list<std::string_view>{"PEDIDO"});
    if (items) items_of.emplace(*items, std::initializer_list<std::string_view>{"NPEDIDO"});
    if (formulas) formulas_of.emplace(*formulas, std::initializer_list<std::string_view>{"NPEDIDO"});
    if (components) components_of.emplace(*components, std::initializer_list<std::string_view>{"NPEDIDO", "NFORMULA"});
    for (std::size_t i : members) {
      BackupOrder& order = read[i];
      const std::string& number = orders[i].number;
      // The same number twice in a set (a header stored twice) gets the same rows twice.
      const bool only_ask = std::count(numbers.begin(), numbers.end(), number) == 1;
      std::optional<ResultSet> rows;
      if (delivery_of && (rows = delivery_of->Rows({number}, only_ask))) {
        order.delivery = SetPart(BackupRead::Delivery, DeliveryQuery(station, number), std::move(*rows));
      }
      if (items_of && (rows = items_of->Rows({number}, only_ask))) {
        order.items = SetPart(BackupRead::Items, ItemsQuery(station, number), std::move(*rows));
      }
      if (!orders[i].formulas || orders[i].formulas_unreadable || !formulas_of) continue;
      const bool formulas_only_ask = std::count(with_formulas.begin(), with_formulas.end(), number) == 1;
      rows = formulas_of->Rows({number}, formulas_only_ask);
      if (!rows) continue;
      order.formulas = SetPart(BackupRead::Formulas, FormulasQuery(station, number), std::move(*rows));
      if (!components_of) continue;
      const ResultSet& found = *order.formulas->rows;
      const int station_column = ColumnIndex(found, "ESTACAO");
      const int number_column = ColumnIndex(found, "NPEDIDO");
      const int formula_column = ColumnIndex(found, "NFORMULA");
      if (station_column < 0 || number_column < 0 || formula_column < 0) continue;
      // In the order of the formulas; from the first formula whose keys are
      // not plain, the components are read formula by formula.
      std::vector<std::string> formula_numbers;
      for (const std::vector<CellValue>& formula : found.rows) {
        formula_numbers.push_back(CellText(formula[static_cast<std::size_t>(formula_column)]));
      }
      for (const std::vector<CellValue>& formula : found.rows) {
        const std::string row_station = CellText(formula[static_cast<std::size_t>(station_column)]);
        const std::string row_number = CellText(formula[static_cast<std::size_t>(number_column)]);
        const std::string row_formula = CellText(formula[static_cast<std::size_t>(formula_column)]);
        if (row_station != station || row_number != number || !PlainNumber(row_formula)) break;
        const bool parts_only_ask =
            formulas_only_ask && std::count(formula_numbers.begin(), formula_numbers.end(), row_formula) == 1;
        std::optional<ResultSet> parts = components_of->Rows({number, row_formula}, parts_only_ask);
        if (!parts) break;
        order.components.push_back(SetPart(BackupRead::Components, ComponentsQuery(row_station, row_number, row_formula),
                                           std::move(*parts)));
      }
    }
  }
  return read;
}

}  // namespace vorlacim
