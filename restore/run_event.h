#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "schema.h"

namespace vorlacim {

// What became of one row, one backup order or one backup database in a run.
enum class RunEventKind {
  Restored,      // an INSERT the live database took (in a preview: would take)
  Refused,       // an INSERT the live database refused
  FailedRead,    // a read of the backup's rows of one table for one order failed
  Divergent,     // an order left out whole: the live database holds its number for another order
  Damaged,       // an order left out whole: its backup could not be read to the end
  NotOpened,     // a backup database whose period query failed
  NotAnswering,  // a station's folder that did not answer in time
};

// The statement a failure came from.
enum class StatementKind { None, Select, Insert };

// The client's reason for a failure: the engine's code (0 when the failure
// is not the client's), the client's own message and what it means for the
// operator in Portuguese (ExplainFailure). Both texts UTF-8.
struct ClientReason {
  std::intptr_t gdscode = 0;
  std::string message;
  std::string explanation;
  bool engine_missing = false;  // the failure was EmbeddedEngineMissing
  bool operator==(const ClientReason&) const = default;
};
ClientReason ReasonOf(const std::exception& error);

// A row's key as the backup holds it; a part the table lacks stays empty.
struct RowKey {
  std::string station;    // ESTACAO
  std::string order;      // NPEDIDO
  std::string product;    // CODPROD (ITENS)
  std::string formula;    // NFORMULA (PEDIFORM, COMPEDID)
  std::string component;  // COMPONENTE (COMPEDID)
  bool operator==(const RowKey&) const = default;
};

// "05.373", or "05.373 CODPROD 1234", "05.373 NFORMULA 2 COMPONENTE X":
// the key parts that are there, as the run log's texts are (Windows-1252).
std::string KeyText(const RowKey& key);

// One event of a run, told to the run's event sink as it happens, in the
// order of the run log. The backup string (as "Rastreando o BD" names it),
// the key and the customer are the run log's single-byte texts; the
// customer is the order's NOME, empty for a database's event. `table` is
// null for a database's event (NotOpened, NotAnswering); for an order's
// event it is the table whose row or read the event is about (PEDIDOS for
// a divergent order).
struct RunEvent {
  RunEventKind kind = RunEventKind::Restored;
  std::string backup;
  const Table* table = nullptr;
  RowKey key;
  std::string customer;
  StatementKind statement = StatementKind::None;
  ClientReason reason;  // empty for Restored and Divergent
  bool operator==(const RunEvent&) const = default;
};

using RunEventSink = std::function<void(const RunEvent&)>;

// Portuguese (UTF-8) names for a kind and a statement kind, for the
// summary's details and the JSON.
std::string_view KindName(RunEventKind kind);
std::string_view StatementName(StatementKind statement);

}  // namespace vorlacim
