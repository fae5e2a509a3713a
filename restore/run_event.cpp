/*
 * Turns exceptions, row keys and event kinds into the plain values and texts that events carry and
 * reports show. ReasonOf works at the moment of failure, while the other functions only format
 * what an event already holds.
 */
#include "run_event.h"

#include "database_error.h"
#include "failure_text.h"

namespace vorlacim {

ClientReason ReasonOf(const std::exception& error) {
  FailureText text = ExplainFailure(error);
  // The cast gives null for an exception that did not come from the database, and the code then
  // stays 0.
  const auto* database = dynamic_cast<const DatabaseError*>(&error);
  // Our own messages are their own explanation and carry no detail.
  std::string message = text.detail.empty() ? std::string(error.what()) : std::move(text.detail);
  return {database != nullptr ? database->gdscode() : 0, std::move(message), std::move(text.explanation),
          dynamic_cast<const EmbeddedEngineMissing*>(&error) != nullptr};
}

std::string KeyText(const RowKey& key) {
  // An event about a whole database has neither part and gives an empty text. With only one of
  // them present the dot remains, as in "05.".
  if (key.station.empty() && key.order.empty()) return {};
  std::string text = key.station + "." + key.order;
  auto part = [&text](std::string_view name, const std::string& value) {
    // Empty parts vanish with their names, so a key with only a product reads "05.373 CODPROD
    // 1234".
    if (!value.empty()) text.append(" ").append(name).append(" ").append(value);
  };
  part("CODPROD", key.product);
  part("NFORMULA", key.formula);
  part("COMPONENTE", key.component);
  return text;
}

std::string_view KindName(RunEventKind kind) {
  switch (kind) {
    case RunEventKind::Restored: return "restaurado";
    case RunEventKind::Refused: return "recusado";
    case RunEventKind::FailedRead: return "leitura_falhou";
    case RunEventKind::Divergent: return "divergente";
    case RunEventKind::Damaged: return "danificado";
    case RunEventKind::NotOpened: return "nao_aberto";
    case RunEventKind::NotAnswering: return "sem_resposta";
  }
  // Reached only by a value outside the enumeration. Without a default case, compilers can warn
  // when a new kind lacks its name.
  return {};
}

std::string_view StatementName(StatementKind statement) {
  switch (statement) {
    case StatementKind::None: return "";
    case StatementKind::Select: return "SELECT";
    case StatementKind::Insert: return "INSERT";
  }
  return {};
}

}  // namespace vorlacim
