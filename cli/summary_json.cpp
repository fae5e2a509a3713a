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

[[noreturn]] void FailToWrite(const std::filesystem::path& file, int error) {
  throw Failure("não foi possível gravar o resumo em " + Utf8FromPath(file) + ": " + FileErrorText(error));
}

}  // namespace

std::string SummaryJson(const RunSummary& summary, bool completed) {
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  std::string json = "{\n  \"simulacao\": " + flag(summary.preview) +
                     ",\n  \"concluida\": " + flag(completed) +
                     ",\n  \"interrompida\": " + flag(summary.stopped) +
                     ",\n  \"restaurados\": " + std::to_string(summary.Restored()) +
                     ",\n  \"falhas\": " + std::to_string(summary.Failed()) +
                     ",\n  \"divergentes\": " + std::to_string(summary.divergent) + ",\n  \"tabelas\": {\n";
  for (std::size_t i = 0; i < kSummaryTables.size(); ++i) {
    // Table names are plain upper-case letters: nothing to escape.
    json += "    \"" + std::string(kSummaryTables[i]->name) +
            "\": {\"restaurados\": " + std::to_string(summary.rows[i].restored) +
            ", \"falhas\": " + std::to_string(summary.rows[i].failed) + "}";
    json += i + 1 < kSummaryTables.size() ? ",\n" : "\n";
  }
  json += "  },\n  \"bancos\": {\"rastreados\": " + std::to_string(summary.databases_scanned) +
          ", \"nao_abertos\": " + std::to_string(summary.databases_not_opened) +
          ", \"sem_pedidos\": " + std::to_string(summary.databases_without_orders) + "}\n}\n";
  return json;
}

void WriteSummaryJson(const std::filesystem::path& file, const RunSummary& summary, bool completed) {
  const std::string json = SummaryJson(summary, completed);
  FilePtr out = OpenFile(file, "wb");
  if (!out) FailToWrite(file, errno);
  if (std::fwrite(json.data(), 1, json.size(), out.get()) != json.size()) FailToWrite(file, errno);
  if (std::fclose(out.release()) != 0) FailToWrite(file, errno);
}

}  // namespace vorlacim
