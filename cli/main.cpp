#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "cli_options.h"
#include "client_library.h"
#include "console.h"
#include "data_module.h"
#include "error_log_file.h"
#include "failure.h"
#include "failure_text.h"
#include "file_system.h"
#include "interrupts.h"
#include "period_check.h"
#include "restore_run.h"
#include "run_marker.h"
#include "run_history.h"
#include "settings.h"
#include "sql_render.h"
#include "summary_json.h"
#include "text_encoding.h"

namespace {

// The run log is single-byte; a terminal wants UTF-8. A carriage return
// inside an entry, bare or before a line feed, is one line break: bare it
// would hide the text before it, and doubled it would open an empty line
// inside a statement.
void PrintEntry(const std::string& entry) {
  const std::string utf8 = vorlacim::Cp1252ToUtf8(entry);
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] != '\r') {
      shown.push_back(utf8[i]);
    } else if (i + 1 == utf8.size() || utf8[i + 1] != '\n') {
      shown.push_back('\n');
    }
  }
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// One entry per execution: a header line with the connection and the
// statement's length in bytes, then the statement itself, so that texts
// holding line breaks read back exactly; then, for a prepared statement, one
// such entry per parameter value, its header naming the parameter. The
// values are patients' names and addresses: a new file is its owner's alone,
// and an existing one that others can read is told once, then appended to.
class SqlTrace {
 public:
  explicit SqlTrace(const std::filesystem::path& file) {
    vorlacim::AppendFile opened = vorlacim::OpenPrivateForAppend(file);
    if (!opened.file) {
      throw vorlacim::Failure("não foi possível abrir o arquivo de rastreio " + vorlacim::Utf8FromPath(file) +
                               ": " + vorlacim::FileErrorText(errno));
    }
    if (opened.readable_by_others) {
      std::cerr << "vorlacim-cli: aviso: outros usuários podem ler o arquivo de rastreio "
                << vorlacim::Utf8FromPath(file) << ", que guarda dados de pacientes\n";
    }
    out_ = std::move(opened.file);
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
        case vorlacim::SqlParam::Kind::Scaled:
          Entry(head + "scaled ", vorlacim::AsSqlDecimal({p.integer, p.decimals}, p.decimals, p.decimals));
          break;
      }
    }
    std::fflush(out_.get());
  }

 private:
  void Entry(const std::string& head, std::string_view bytes) {
    std::string entry = head + std::to_string(bytes.size()) + '\n';
    entry.append(bytes).push_back('\n');
    std::fwrite(entry.data(), 1, entry.size(), out_.get());
  }

 private:
  vorlacim::FilePtr out_;
};

// The figures file, when asked for; false when it could not be written.
bool WriteSummaryFile(const vorlacim::CliOptions& options, const vorlacim::RunSummary& summary,
                      bool completed) {
  if (!options.summary_json) return true;
  try {
    vorlacim::WriteSummaryJson(*options.summary_json, summary, completed);
    return true;
  } catch (const std::exception& e) {
    const char* ended = !completed         ? ""
                        : summary.preview ? "a simulação foi concluída, mas "
                                          : "a restauração foi concluída, mas ";
    std::cerr << "vorlacim-cli: " << ended << e.what() << '\n';
    return false;
  }
}

// The explanation, then the client's own message, each of its lines indented.
void PrintFailure(const char* heading, const std::exception& e) {
  const vorlacim::FailureText text = vorlacim::ExplainFailure(e);
  std::cerr << heading << text.explanation << '\n';
  if (text.detail.empty()) return;
  std::string detail = "  Detalhe: ";
  for (const char c : text.detail) {
    detail += c;
    if (c == '\n') detail += "  ";
  }
  std::cerr << detail << '\n';
}

// The last runs of the history folder, newest first, one line each.
int ListHistory(const vorlacim::Settings& settings, int count) {
  using namespace vorlacim;
  const std::filesystem::path folder = MapWindowsPath(settings.history.folder, settings.drives);
  const std::vector<PastRun> runs = ReadPastRuns(folder);
  if (runs.empty()) {
    std::cout << "Nenhuma restauração no histórico em " << Utf8FromPath(folder) << ".\n";
    return 0;
  }
  for (std::size_t i = 0; i < runs.size() && i < static_cast<std::size_t>(count); ++i) {
    const PastRun& run = runs[i];
    std::cout << run.started << "  " << Cp1252ToUtf8(run.machine) << "  " << Cp1252ToUtf8(run.period) << "  "
              << OutcomeName(run.outcome) << "  " << run.restored << " restaurados  " << run.failures
              << (run.failures == 1 ? " falha  " : " falhas  ") << Utf8FromPath(run.sheet_file) << '\n';
  }
  return 0;
}


// While the run goes on: a statement that keeps it waiting for more than two
// seconds is told once on standard error, and so is a stop asked while one
// waits, which the run can only take when the database answers.
class WaitWatch {
 public:
  WaitWatch(const vorlacim::RestoreEngine& engine, std::stop_token interrupt)
      : thread_([this, &engine, interrupt](std::stop_token stop) { Watch(engine, interrupt, stop); }) {}

 private:
  void Watch(const vorlacim::RestoreEngine& engine, const std::stop_token& interrupt, const std::stop_token& stop) {
    std::chrono::steady_clock::duration last{};
    bool told = false;
    bool stop_told = false;
    while (!stop.stop_requested()) {
      const auto elapsed = engine.StatementElapsed();
      if (elapsed < last) told = false;  // another statement
      last = elapsed;
      const std::string notice = vorlacim::WaitNotice(elapsed);
      if (!told && !notice.empty()) {
        std::cerr << notice << '\n' << std::flush;
        told = true;
      }
      if (!stop_told && !notice.empty() && interrupt.stop_requested()) {
        std::cerr << vorlacim::kStopWhileWaiting
                  << " Ctrl+C de novo encerra já, e o pedido atual pode ficar incompleto.\n"
                  << std::flush;
        stop_told = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  std::jthread thread_;
};

// Until it goes, a second interrupt leaves the run log so far in the
// error-log file (a preview writes none), closed as a stopped run closes,
// and the summary so far on standard error.
class LastWordsOfTheRun {
 public:
  LastWordsOfTheRun(const vorlacim::Interrupts& interrupts, vorlacim::RestoreEngine& engine, bool preview,
                    const std::function<vorlacim::RunSummary()>& so_far)
      : interrupts_(interrupts) {
    interrupts_.SetLastWords([&engine, preview, so_far] {
      engine.Log().CloseWith({std::string(vorlacim::kLogEndBlank), std::string(vorlacim::kLogStopped)});
      std::fflush(stdout);
      if (!preview) {
        try {
          vorlacim::WriteErrorLogFile(engine.ErrorLogFile(), engine.Log());
        } catch (const std::exception& e) {
          std::cerr << "vorlacim-cli: o arquivo de log não foi gravado: " << e.what() << '\n';
        }
      }
      vorlacim::RunSummary summary = so_far();
      summary.stopped = true;
      std::cerr << "Resumo até a interrupção: " << vorlacim::SummaryLine(summary) << '\n'
                << vorlacim::ReasonsText(summary, "  ") << std::flush;
    });
  }
  ~LastWordsOfTheRun() { interrupts_.SetLastWords({}); }
  LastWordsOfTheRun(const LastWordsOfTheRun&) = delete;
  LastWordsOfTheRun& operator=(const LastWordsOfTheRun&) = delete;

 private:
  const vorlacim::Interrupts& interrupts_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace vorlacim;
  // Before any thread starts. An interrupt that comes before the run stops it
  // before its first order.
  const Interrupts interrupts;
  const ConsoleSession console;
  CliOptions options;
  try {
    options = ParseCliOptions(CommandLineArguments(argc, argv));
  } catch (const UsageError& e) {
    std::cerr << "vorlacim-cli: " << e.what() << "; use --help para ver o uso\n";
    return 2;
  }
  if (options.help) {
    std::cout << kCliHelp;
    return 0;
  }
  if (options.history_list) {
    try {
      return ListHistory(LoadSettingsFor(options.config), *options.history_list);
    } catch (const std::exception& e) {
      std::cerr << "vorlacim-cli: " << e.what() << '\n';
      return 2;
    }
  }
  // Refused before the settings are read: a period the run cannot use would
  // only show every backup as unreadable and replace the log file.
  const std::string first = TypedDateAsField(options.first, CurrentYear());
  const std::string last = TypedDateAsField(options.last, CurrentYear());
  const PeriodCheck checked = CheckPeriod(first, last);
  if (const auto* problem = std::get_if<PeriodProblem>(&checked)) {
    std::cerr << "vorlacim-cli: " << problem->message;
    // A text that is no date gets the form wanted; two dates in the wrong order do not.
    const std::string& refused = problem->field == PeriodField::First ? first : last;
    if (!ParseFieldDate(refused, CurrentYear())) std::cerr << "; " << kDateFormHint;
    std::cerr << '\n';
    return 2;
  }
  const Period period = std::get<Period>(checked);

  Settings settings;
  try {
    settings = LoadSettingsFor(options.config);
    LoadClientLibrary(settings.live_params.Get("VendorLib"));
  } catch (const std::exception& e) {
    std::cerr << "vorlacim-cli: " << e.what() << '\n';
    return 2;
  }
  if (const std::string warning = ReadablePasswordWarning(settings); !warning.empty()) {
    std::cerr << "vorlacim-cli: " << warning << '\n';
  }

  // A trace asked for and not possible is a usage fault, told before the run.
  std::unique_ptr<SqlTrace> trace;
  if (options.trace_sql) {
    try {
      trace = std::make_unique<SqlTrace>(*options.trace_sql);
    } catch (const std::exception& e) {
      std::cerr << "vorlacim-cli: " << e.what() << '\n';
      return 2;
    }
  }

  std::optional<RunSummary> so_far;  // the counts up to a failure
  try {
    TDM dm(settings);
    if (trace) {
      for (Connection* c : {&dm.SQLConnection1, &dm.SQLConnection2}) {
        c->SetTrace([&trace, name = c->Name()](std::string_view sql, std::span<const SqlParam> params) {
          trace->Write(name, sql, params);
        });
      }
    }
    RestoreEngine engine(dm, settings);
    engine.SetHistory(!options.no_history);
    // Every row by its literal INSERT, for comparing the live rows of the two paths.
    if (const char* literal = std::getenv("VORLACIM_LITERAL_INSERTS"); literal != nullptr && literal == std::string_view("1")) {
      engine.SetLiteralInserts(true);
    }
    engine.Log().SetSink(PrintEntry);
    std::mutex so_far_mutex;  // the progress writes it, a second interrupt reads it
    engine.SetProgress([&](const RunProgress& progress) {
      const std::lock_guard lock(so_far_mutex);
      so_far = progress.summary;
    });
    interrupts.KeepClientConnections();
    const RunOutcome outcome = [&] {
      const LastWordsOfTheRun last_words(interrupts, engine, options.preview, [&] {
        const std::lock_guard lock(so_far_mutex);
        return so_far.value_or(RunSummary{});
      });
      const WaitWatch watch(engine, interrupts.Stop());
      return engine.RestoreRun(period, options.preview ? RunMode::Preview : RunMode::Restore, interrupts.Stop());
    }();
    std::cerr << (outcome.stopped           ? "Resumo até a interrupção: "
                  : options.preview         ? "Resumo da simulação (nada foi gravado): "
                                            : "Resumo: ")
              << SummaryLine(outcome.summary) << '\n'
              << ReasonsText(outcome.summary, "  ");
    // 128 + SIGINT, as a shell reports a program ended by Ctrl+C.
    int status = outcome.stopped ? 130 : outcome.summary.Incomplete() ? 5 : 0;
    if (!options.preview && !outcome.error_log_written) {
      std::cerr << (outcome.stopped ? "vorlacim-cli: a restauração foi interrompida, mas o arquivo de log não foi gravado: "
                                    : "vorlacim-cli: a restauração foi concluída, mas o arquivo de log não foi gravado: ")
                << outcome.error_log_problem << '\n';
      if (status == 0) status = 3;
    }
    if (!outcome.history_problem.empty()) {
      std::cerr << outcome.history_problem << '\n';
      if (status == 0) status = 3;
    }
    if (!WriteSummaryFile(options, outcome.summary, !outcome.stopped) && status == 0) status = 4;
    return status;
  } catch (const AnotherRunInProgress& refused) {
    std::cerr << "vorlacim-cli: " << refused.what() << '\n';
    return 6;
  } catch (const std::exception& e) {
    PrintFailure(options.preview ? "vorlacim-cli: a simulação foi interrompida por uma falha: "
                                 : "vorlacim-cli: a restauração foi interrompida por uma falha: ",
                 e);
    if (so_far) {
      so_far->ended_on_failure = true;
      std::cerr << "Resumo até a falha: " << SummaryLine(*so_far) << '\n' << ReasonsText(*so_far, "  ");
      WriteSummaryFile(options, *so_far, false);
    }
    return 1;
  }
}
