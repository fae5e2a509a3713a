#include "backup_read_ahead.h"

#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "backup_queries.h"
#include "key_query.h"
#include "param_list.h"

namespace vorlacim {
namespace {

// Enough orders ahead to cover the live side's waits, few enough that the
// results held stay small.
constexpr std::size_t kResultsAhead = 256;

struct OrderKey {
  std::string station;
  std::string number;
  bool formulas = false;
};

std::vector<OrderKey> PeriodOrders(ClientDataSet& orders) {
  std::vector<OrderKey> keys;
  keys.reserve(orders.RecordCount());
  for (orders.First(); !orders.Eof(); orders.Next()) {
    OrderKey key{orders.AsText("ESTACAO"), orders.AsText("NPEDIDO")};
    try {
      key.formulas = orders.AsInteger("QdeFormulas") > 0;
    } catch (const std::exception&) {
      // The restorer's own read of it ends the run; nothing to read ahead.
    }
    keys.push_back(std::move(key));
  }
  orders.First();
  return keys;
}

// The first result column of the name, letter case ignored, as a client
// dataset maps its fields; -1 when there is none.
int ColumnOf(const ResultSet& result, std::string_view name) {
  for (std::size_t i = 0; i < result.columns.size(); ++i) {
    if (EqualsIgnoreCase(result.columns[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

void Read(ReadAhead::Reader& reader, const KeyQuery& query) { reader.Read(query.Prepared(), query.Params()); }

void ReadOrders(ReadAhead::Reader& reader, const std::vector<OrderKey>& orders) {
  for (const OrderKey& order : orders) {
    Read(reader, DeliveryQuery(order.station, order.number));
    Read(reader, ItemsQuery(order.station, order.number));
    if (!order.formulas) continue;
    const KeyQuery formulas_query = FormulasQuery(order.station, order.number);
    const std::optional<ResultSet> formulas = reader.ReadKept(formulas_query.Prepared(), formulas_query.Params());
    if (!formulas) continue;
    const int station = ColumnOf(*formulas, "ESTACAO");
    const int number = ColumnOf(*formulas, "NPEDIDO");
    const int formula = ColumnOf(*formulas, "NFORMULA");
    if (station < 0 || number < 0 || formula < 0) continue;
    // In the order fetched. The formulas dataset sorts by station and order,
    // which the query fixes for all of them: as a rule the same order; where
    // not, those reads are simply not taken.
    for (const std::vector<CellValue>& row : formulas->rows) {
      Read(reader, ComponentsQuery(CellText(row[static_cast<std::size_t>(station)]),
                                   CellText(row[static_cast<std::size_t>(number)]),
                                   CellText(row[static_cast<std::size_t>(formula)])));
    }
  }
}

}  // namespace

BackupReadAhead::BackupReadAhead(Connection& backup, ClientDataSet& orders)
    : read_ahead_(backup, kResultsAhead, [keys = PeriodOrders(orders)](ReadAhead::Reader& reader) {
        ReadOrders(reader, keys);
      }) {}

}  // namespace vorlacim
