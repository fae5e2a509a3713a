#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "cli_options.h"
#include "data_module.h"
#include "restore_run.h"
#include "settings.h"
#include "text_encoding.h"

namespace {

// The run log is single-byte; a terminal wants UTF-8, and a bare carriage
// return inside an entry would hide the text before it.
void PrintEntry(const std::string& entry) {
  std::string shown = vorlacim::Cp1252ToUtf8(entry);
  for (char& c : shown) {
    if (c == '\r') c = '\n';
  }
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// One entry per execution: a header line with the connection and the
// statement's length in bytes, then the statement itself, so that texts
// holding line breaks read back exactly; then, for a prepared statement, one
// such entry per parameter value, its header naming the parameter.
class SqlTrace {
 public:
  explicit SqlTrace(const std::filesystem::path& file) : out_(file, std::ios::binary | std::ios::app) {
    if (!out_) throw std::runtime_error("não foi possível abrir o arquivo de rastreio " + file.string());
  }
  void Write(const std::string& connection, std::string_view sql, std::span<const vorlacim::SqlParam> params) {
    Entry("-- " + connection + ' ', sql);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const vorlacim::SqlParam& p = params[i];
      const std::string head = "-- " + connection + " param " + std::to_string(i + 1) + ' ';
      switch (p.kind) {
        case vorlacim::SqlParam::Kind::Null: Entry(head + "null ", ""); break;
        case vorlacim::SqlParam::Kind::Text: Entry(head + "text ", p.text); break;
        case vorlacim::SqlParam::Kind::Integer: Entry(head + "integer ", std::to_string(p.integer)); break;
      }
    }
    out_.flush();
  }

 private:
  void Entry(const std::string& head, std::string_view bytes) {
    out_ << head << bytes.size() << '\n';
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out_ << '\n';
  }

 private:
  std::ofstream out_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace vorlacim;
  CliOptions options;
  try {
    options = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::cerr << "vorlacim-cli: " << e.what() << "\n\n" << kCliHelp;
    return 2;
  }
  if (options.help) {
    std::cout << kCliHelp;
    return 0;
  }

  Settings settings;
  try {
    settings = LoadSettingsFor(options.config);
  } catch (const std::exception& e) {
    std::cerr << "vorlacim-cli: " << e.what() << '\n';
    return 2;
  }

  try {
    TDM dm(settings);
    std::unique_ptr<SqlTrace> trace;
    if (options.trace_sql) {
      trace = std::make_unique<SqlTrace>(*options.trace_sql);
      for (Connection* c : {&dm.SQLConnection1, &dm.SQLConnection2}) {
        c->SetTrace([&trace, name = c->Name()](std::string_view sql, std::span<const SqlParam> params) {
          trace->Write(name, sql, params);
        });
      }
    }
    RestoreEngine engine(dm, settings);
    engine.Log().SetSink(PrintEntry);
    const RunOutcome outcome = engine.RestoreRun(options.first, options.last);
    if (!outcome.error_log_written) {
      std::cerr << "vorlacim-cli: a restauração foi concluída, mas o arquivo de log não foi gravado: "
                << outcome.error_log_problem << '\n';
      return 3;
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "vorlacim-cli: a restauração foi interrompida por uma falha: " << e.what() << '\n';
    return 1;
  }
}
