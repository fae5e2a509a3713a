/*
 * Writes a run's record as a pair of growing files and gives the sheet its final head at the end.
 * The constructor finds a free name, opens both files and writes the first head; Entries and Event
 * then only fill the pending buffers, which Flush puts on disk. Finish comes last, as it closes
 * both files before RewriteHead builds the sheet anew. All steps share problem_: once Fail sets
 * it, the later ones return without writing.
 */
#include "run_record.h"

#include <cerrno>
#include <system_error>

#include "csv_text.h"
#include "failure_text.h"
#include "file_system.h"
#include "platform.h"
#include "run_history.h"
#include "text_encoding.h"

namespace vorlacim {

// The order must match the fields in Event and kRecordOutcomeColumn: "Resultado" is at index 8,
// where ReadRecord looks for the outcome.
const std::array<const char*, kRecordColumns> kRecordHeader = {
    "Banco de backup", "Tabela",    "ESTACAO",  "NPEDIDO", "CODPROD", "NFORMULA",
    "COMPONENTE",      "Cliente",   "Resultado", "Motivo", "Mensagem do banco de dados"};

namespace {

// Only the name is converted; the value must already be single-byte.
std::string TwoFields(const char* name, const std::string& value) {
  const std::array<std::string, 2> fields = {Latin1(name), value};
  return CsvLine(fields);
}

}  // namespace

std::string_view EventOutcomeName(RunEventKind kind) {
  switch (kind) {
    case RunEventKind::Restored: return kRestoredName;
    case RunEventKind::Refused: return "recusado pelo banco";
    case RunEventKind::FailedRead: return "leitura do backup falhou";
    case RunEventKind::Divergent: return "pedido divergente, deixado de fora";
    case RunEventKind::Damaged: return "pedido danificado, deixado de fora";
    case RunEventKind::NotOpened: return "banco de backup não aberto";
    case RunEventKind::NotAnswering: return "estação não respondeu";
  }
  return {};
}

std::string RecordHeadBlock(const RecordHead& head, const RecordEnd* end, RecordCounts counts) {
  std::string block = CsvLine(std::array<std::string, 1>{Latin1(kRecordTitle)});
  block += TwoFields(kHeadPeriod, head.period);
  block += TwoFields(kHeadMachine, head.machine);
  block += TwoFields(kHeadUser, head.user);
  block += TwoFields(kHeadStart, RecordTime(head.start));
  // Without an end the lines stay in the head with empty values, and the outcome says the run is
  // in progress.
  block += TwoFields(kHeadEnd, end ? RecordTime(end->end) : std::string());
  block += TwoFields(kHeadOutcome, Latin1(OutcomeName(end ? end->outcome : RecordOutcome::InProgress)));
  block += TwoFields(kHeadRestored, end ? std::to_string(counts.restored) : std::string());
  block += TwoFields(kHeadFailures, end ? std::to_string(counts.failures) : std::string());
  block += TwoFields(kHeadSummary, end ? Latin1(SummaryLine(end->summary)) : std::string());
  // This optional line, like the values filled in at the end, changes the head's length, so the
  // head cannot be overwritten in place.
  if (end && !end->failure.empty()) block += TwoFields(kHeadFailure, Latin1(end->failure));
  block += TwoFields(kHeadVersion, head.version);
  // The empty line tells ReadRecord where the head ends.
  block += "\r\n";
  std::vector<std::string> header;
  for (const char* column : kRecordHeader) header.push_back(Latin1(column));
  block += CsvLine(header);
  return block;
}

RunRecord::RunRecord(const std::filesystem::path& folder, RecordHead head) : head_(std::move(head)), folder_(folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    Fail(folder, FileErrorText(ec));
    return;
  }
  // A second record started in the same second on this machine gets a number.
  const std::string stem = RecordStem(head_.start, head_.machine);
  // Tries the stem, then stem-2, stem-3 and so on, until neither the .txt nor the .csv exists, so
  // the pair shares one name. When exists itself fails it returns false, which ends the loop and
  // leaves the opening below to report the problem.
  for (int n = 1;; ++n) {
    const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
    log_file_ = folder / PathFromText(name + ".txt");
    sheet_file_ = folder / PathFromText(name + ".csv");
    if (!std::filesystem::exists(log_file_, ec) && !std::filesystem::exists(sheet_file_, ec)) break;
  }
  for (auto [file, out] : {std::pair{&log_file_, &log_}, std::pair{&sheet_file_, &sheet_}}) {
    AppendFile opened = OpenPrivateForAppend(*file);
    if (!opened.file) {
      Fail(*file, FileErrorText(errno));
      return;
    }
    *out = std::move(opened.file);
  }
  pending_sheet_ = RecordHeadBlock(head_, nullptr);
  // Taken while the buffer holds the head alone, so its size is the offset of the first event
  // line.
  body_start_ = static_cast<long>(pending_sheet_.size());
  Flush();
}

void RunRecord::Fail(const std::filesystem::path& file, const std::string& reason) {
  // Both files are given up even when only one failed.
  if (problem_.empty()) problem_ = "O histórico não foi gravado em " + Utf8FromPath(file) + ": " + reason;
  log_.reset();
  sheet_.reset();
}

void RunRecord::Entries(const RunLog& log) {
  if (!problem_.empty()) return;
  std::size_t size = 0;
  const bool read = log.Read(entries_, [this](std::string_view entry) { pending_log_.append(entry).append("\r\n"); },
                             &size);
  if (!read) {
    Fail(log_file_, "o log da restauração não pôde ser relido do arquivo temporário");
    return;
  }
  // The next call reads on from here: with 40 entries taken and 43 in the log, three are added.
  // After a failed read the count stays, and the part already in pending_log_ is not written.
  entries_ = size;
}

void RunRecord::Event(const RunEvent& event) {
  if (!problem_.empty()) return;
  const std::array<std::string, kRecordColumns> fields = {
      event.backup,
      event.table != nullptr ? std::string(event.table->name) : std::string(),
      event.key.station,
      event.key.order,
      event.key.product,
      event.key.formula,
      event.key.component,
      event.customer,
      Latin1(EventOutcomeName(event.kind)),
      Latin1(event.reason.explanation),
      Latin1(event.reason.message),
  };
  // Only a restored row's outcome reads kRestoredName.
  ++(event.kind == RunEventKind::Restored ? counts_.restored : counts_.failures);
  pending_sheet_ += CsvLine(fields);
}

void RunRecord::Write(std::FILE* out, std::string& pending, const std::filesystem::path& file) {
  // When the log's write fails inside Flush, Fail has already closed the sheet and `out` is null
  // in the second call; this test returns before using it.
  if (!problem_.empty() || pending.empty()) return;
  if (std::fwrite(pending.data(), 1, pending.size(), out) != pending.size() || std::fflush(out) != 0) {
    Fail(file, FileErrorText(errno));
    return;
  }
  pending.clear();
}

void RunRecord::Flush() {
  Write(log_.get(), pending_log_, log_file_);
  Write(sheet_.get(), pending_sheet_, sheet_file_);
}

void RunRecord::Finish(const RecordEnd& end) {
  Flush();
  if (!problem_.empty()) return;
  log_.reset();
  // Closing can still report a write error, so its result counts. release() gives up ownership
  // first, or the file would be closed twice.
  if (std::fclose(sheet_.release()) != 0) {
    Fail(sheet_file_, FileErrorText(errno));
    return;
  }
  RewriteHead(end);
}

// The sheet again, its head now with the end: written beside it and put in
// its place in one step, so the record is never without its lines.
void RunRecord::RewriteHead(const RecordEnd& end) {
  std::filesystem::path temporary = sheet_file_;
  temporary += ".tmp";
  // A leftover from an earlier attempt would otherwise stay in front of the text appended now.
  RemoveQuietly(temporary);
  {
    // The block closes this handle before the rename, since Windows can refuse to replace a file
    // that is open.
    FilePtr in = OpenFile(sheet_file_, "rb");
    AppendFile out = OpenPrivateForAppend(temporary);
    if (!in || !out.file) {
      Fail(sheet_file_, FileErrorText(errno));
      RemoveQuietly(temporary);
      return;
    }
    const std::string text = RecordHeadBlock(head_, &end, counts_);
    // Skips the old head by its own length: if it took 400 bytes and the new one takes 460, the
    // lines are still copied from 400.
    bool ok = std::fwrite(text.data(), 1, text.size(), out.file.get()) == text.size() &&
              std::fseek(in.get(), body_start_, SEEK_SET) == 0;
    char buffer[1 << 16];
    while (ok) {
      const std::size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
      if (n == 0) break;
      ok = std::fwrite(buffer, 1, n, out.file.get()) == n;
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    ok = ok && !std::ferror(in.get()) && std::fflush(out.file.get()) == 0;
    // Saved before fclose, which may change errno. The close's own error is reported only when all
    // before it went well.
    const int error = errno;
    if (std::fclose(out.file.release()) != 0 || !ok) {
      Fail(sheet_file_, FileErrorText(ok ? errno : error));
      RemoveQuietly(temporary);
      return;
    }
  }
  // Until this step the old sheet has only been read, so a failure before it leaves the lines
  // there under the first head.
  if (const std::error_code ec = RenameReplacing(temporary, sheet_file_)) {
    Fail(sheet_file_, FileErrorText(ec));
    RemoveQuietly(temporary);
  }
}

}  // namespace vorlacim
