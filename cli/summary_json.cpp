/*
 * Turns a run's summary into JSON text by plain concatenation and writes it to a file. The totals
 * come first, then one object per table, the database counts and the list of reasons. Texts taken
 * from the run's events pass through one escaping helper, after conversion to UTF-8 where they are
 * held in CP1252. The whole text exists before the file is opened, and each failed file step ends
 * in the same exception.
 */
#include "summary_json.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "failure.h"
#include "failure_text.h"
#include "file_system.h"
#include "text_encoding.h"

namespace vorlacim {
namespace {

// The error number is taken at the call, before building the message can change errno.
[[noreturn]] void FailToWrite(const std::filesystem::path& file, int error) {
  throw Failure("não foi possível gravar o resumo em " + Utf8FromPath(file) + ": " + FileErrorText(error));
}

// A JSON string of UTF-8 text.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, the bytes of "ç" (C3 A7) are negative and would pass the control
    // character test below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

}  // namespace

std::string SummaryJson(const RunSummary& summary, bool completed) {
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  // The refused, unread and damaged counts are also written on their own below, so they must not
  // be added to this sum again: 2 refused, 1 unread, 1 damaged and 1 unopened give 5. Divergent
  // orders stay out of it.
  const long failures = summary.Failed() + summary.Unread() + summary.damaged + summary.databases_not_opened;
  std::string json = "{\n  \"simulacao\": " + flag(summary.preview) +
                     ",\n  \"concluida\": " + flag(completed) +
                     ",\n  \"interrompida\": " + flag(summary.stopped) +
                     ",\n  \"incompleta\": " + flag(summary.Incomplete()) +
                     ",\n  \"outra_restauracao_nao_verificada\": " + flag(summary.runs_unchecked) +
                     ",\n  \"restaurados\": " + std::to_string(summary.Restored()) +
                     ",\n  \"falhas\": " + std::to_string(failures) +
                     ",\n  \"recusados\": " + std::to_string(summary.Failed()) +
                     ",\n  \"leituras_falhas\": " + std::to_string(summary.Unread()) +
                     ",\n  \"danificados\": " + std::to_string(summary.damaged) +
                     ",\n  \"divergentes\": " + std::to_string(summary.divergent) + ",\n  \"tabelas\": {\n";
  // Rows are matched to tables by index, so both must keep the same order.
  for (std::size_t i = 0; i < kSummaryTables.size(); ++i) {
    // Table names are plain upper-case letters: nothing to escape.
    json += "    \"" + std::string(kSummaryTables[i]->name) +
            "\": {\"restaurados\": " + std::to_string(summary.rows[i].restored) +
            ", \"falhas\": " + std::to_string(summary.rows[i].failed) +
            ", \"leituras_falhas\": " + std::to_string(summary.rows[i].unread) + "}";
    json += i + 1 < kSummaryTables.size() ? ",\n" : "\n";
  }
  json += "  },\n  \"bancos\": {\"rastreados\": " + std::to_string(summary.databases_scanned) +
          ", \"nao_abertos\": " + std::to_string(summary.databases_not_opened) +
          ", \"sem_resposta\": " + std::to_string(summary.databases_not_answering) +
          ", \"sem_pedidos\": " + std::to_string(summary.databases_without_orders) + "},\n  \"motivos\": [";
  for (std::size_t i = 0; i < summary.reasons.size(); ++i) {
    // The backup and key are converted from CP1252; the message and explanation go in unconverted,
    // so they must already be UTF-8. An event without a table gets an empty name.
    const RunEvent& event = summary.reasons[i];
    json += i == 0 ? "\n" : ",\n";
    json += "    {\"tipo\": " + Quoted(KindName(event.kind)) +
            ", \"banco\": " + Quoted(Cp1252ToUtf8(event.backup)) +
            ", \"tabela\": " + Quoted(event.table != nullptr ? event.table->name : std::string_view()) +
            ", \"chave\": " + Quoted(Cp1252ToUtf8(KeyText(event.key))) +
            ", \"comando\": " + Quoted(StatementName(event.statement)) +
            ", \"gdscode\": " + std::to_string(event.reason.gdscode) +
            ", \"mensagem\": " + Quoted(event.reason.message) +
            ", \"explicacao\": " + Quoted(event.reason.explanation) + "}";
  }
  json += summary.reasons.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return json;
}

void WriteSummaryJson(const std::filesystem::path& file, const RunSummary& summary, bool completed) {
  // Opening with "wb" empties an existing file, so an exception while the text is built leaves the
  // old one intact.
  const std::string json = SummaryJson(summary, completed);
  FilePtr out = OpenFile(file, "wb");
  if (!out) FailToWrite(file, errno);
  if (std::fwrite(json.data(), 1, json.size(), out.get()) != json.size()) FailToWrite(file, errno);
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
  // Releasing the pointer beforehand prevents a second close.
  if (std::fclose(out.release()) != 0) FailToWrite(file, errno);
}

}  // namespace vorlacim
