/*
 * Reads one backup order whole into a BackupOrder: delivery, items, then formulas and each
 * formula's components. ReadWith fixes that order and builds the queries, leaving how each is
 * answered to a callback. ReadGiven supplies a callback that first looks in an order already read,
 * whole or in part, and falls back to Run, which queries the backup. Read and ReadPrepared differ
 * in how they take such rows and in whether Run may fall back to literal text. A failed select is
 * stored in its BackupRows, so the remaining reads still go on.
 */
#include "backup_order.h"

#include <utility>

#include "cell_values.h"
#include "key_read.h"

namespace vorlacim {

PeriodOrder PeriodOrderOf(const ClientDataSet& orders) {
  PeriodOrder order{orders.AsText("ESTACAO"), orders.AsText("NPEDIDO")};
  try {
    // Only a gate: how many formulas there are is the backup's rows' business.
    order.formulas = orders.AsInteger("QdeFormulas") > 0;
  } catch (const std::exception&) {
    // The throw came before the assignment, so formulas stays false and ReadWith asks for no
    // formulas or components.
    order.formulas_unreadable = std::current_exception();
  }
  return order;
}

BackupRows* BackupOrder::ComponentsOf(std::string_view station, std::string_view number, std::string_view formula) {
  const KeyQuery wanted = ComponentsQuery(station, number, formula);
  for (BackupRows& read : components) {
    // The whole query text is compared, so the key texts must be spelled as the formula's row gave
    // them; for a formula stored twice the first read is returned.
    if (read.query.Text() == wanted.Text()) return &read;
  }
  return nullptr;
}

const BackupRows* BackupOrder::Damage() const {
  for (const BackupRows* read : {&delivery, &items}) {
    if (read->damaged) return read;
  }
  if (formulas && formulas->damaged) return &*formulas;
  for (const BackupRows& read : components) {
    if (read.damaged) return &read;
  }
  return nullptr;
}

BackupOrderReader::BackupOrderReader(Connection& backup) : backup_(backup) {}

BackupOrder BackupOrderReader::ReadWith(const PeriodOrder& order,
                                        const std::function<BackupRows(BackupRead, KeyQuery)>& run) {
  BackupOrder read;
  read.key = order;
  read.delivery = run(BackupRead::Delivery, DeliveryQuery(order.station, order.number));
  read.items = run(BackupRead::Items, ItemsQuery(order.station, order.number));
  if (!order.formulas) return read;
  read.formulas = run(BackupRead::Formulas, FormulasQuery(order.station, order.number));
  // A failed formulas read leaves no keys to ask by, so components stays empty.
  if (!read.formulas->rows) return read;
  const ResultSet& formulas = *read.formulas->rows;
  const int station = ColumnIndex(formulas, "ESTACAO");
  const int number = ColumnIndex(formulas, "NPEDIDO");
  const int formula = ColumnIndex(formulas, "NFORMULA");
  // Without them the formulas' dataset cannot open either, and it reports that.
  if (station < 0 || number < 0 || formula < 0) return read;
  for (const std::vector<CellValue>& row : formulas.rows) {
    read.components.push_back(run(BackupRead::Components,
                                  ComponentsQuery(CellText(row[static_cast<std::size_t>(station)]),
                                                  CellText(row[static_cast<std::size_t>(number)]),
                                                  CellText(row[static_cast<std::size_t>(formula)]))));
  }
  return read;
}

BackupRows BackupOrderReader::Run(BackupRead kind, KeyQuery query, bool literal_decides) {
  std::optional<PreparedQuery>& prepared = queries_[static_cast<std::size_t>(kind)];
  if (!prepared) prepared.emplace(backup_, query.Prepared());
  BackupRows read{kind, std::move(query), std::nullopt, nullptr};
  try {
    read.rows = literal_decides ? SelectByKey(*prepared, read.query) : prepared->Select(read.query.Params());
  } catch (const DatabaseError& error) {
    read.failure = std::current_exception();
    read.damaged = IsDamage(error);
    // Tested on the caught object because the exception_ptr alone does not show its type.
    read.connection_lost = dynamic_cast<const ConnectionLost*>(&error) != nullptr;
  } catch (const std::exception&) {
    read.failure = std::current_exception();
  }
  return read;
}

BackupOrder BackupOrderReader::ReadGiven(const PeriodOrder& order, BackupOrder* given,
                                         const std::function<BackupRows(BackupRows&)>& take,
                                         const std::function<BackupRows(BackupRead, KeyQuery)>& run) {
  std::size_t next_components = 0;
  const auto answered = [&](BackupRead kind, const KeyQuery& query) -> BackupRows* {
    if (given == nullptr) return nullptr;
    BackupRows* rows = nullptr;
    switch (kind) {
      case BackupRead::Delivery: rows = &given->delivery; break;
      case BackupRead::Items: rows = &given->items; break;
      case BackupRead::Formulas: rows = given->formulas ? &*given->formulas : nullptr; break;
      case BackupRead::Components:
        // Components are matched by position, each call using up one entry: if two are given for
        // three formulas, the third call finds none left and is run.
        rows = next_components < given->components.size() ? &given->components[next_components++] : nullptr;
        break;
    }
    // A read that failed or was never made has no rows and is run again; the text check keeps rows
    // of another key from being taken.
    return rows != nullptr && rows->rows && rows->query.Text() == query.Text() ? rows : nullptr;
  };
  return ReadWith(order, [&](BackupRead kind, KeyQuery query) {
    BackupRows* ready = answered(kind, query);
    return ready == nullptr ? run(kind, std::move(query)) : take(*ready);
  });
}

BackupOrder BackupOrderReader::Read(const PeriodOrder& order, BackupOrder* given, Given from) {
  return ReadGiven(
      order, given,
      [&](BackupRows& ready) {
        // The rows are moved out, so the given order is spent afterwards and cannot answer a
        // second Read.
        BackupRows rows = std::move(ready);
        if (from == Given::ReadAhead) ++taken_;
        if (!rows.from_set) {
          // Attached as for a query run here, so that only where the rows come from differs.
          backup_.Connect();
          backup_.TraceAsRun(rows.query.Prepared(), rows.query.Params());
        }
        return rows;
      },
      [&](BackupRead kind, KeyQuery query) { return Run(kind, std::move(query), true); });
}

// Rows taken here are neither traced nor counted in taken_; that happens when Read later takes
// them.
BackupOrder BackupOrderReader::ReadPrepared(const PeriodOrder& order, BackupOrder* partial) {
  return ReadGiven(
      order, partial,
      [](BackupRows& ready) { return std::move(ready); },
      [&](BackupRead kind, KeyQuery query) { return Run(kind, std::move(query), false); });
}

}  // namespace vorlacim
