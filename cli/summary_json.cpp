#include "summary_json.h"

#include <fstream>
#include <stdexcept>

#include "text_encoding.h"

namespace vorlacim {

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
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << json;
  out.close();
  if (!out) throw std::runtime_error("não foi possível gravar o resumo em " + Utf8FromPath(file));
}

}  // namespace vorlacim
