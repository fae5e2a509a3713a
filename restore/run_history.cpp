/*
 * Turns record file names and sheets back into past runs, and builds the texts those names and
 * sheets carry. RecordStem writes the time stamp that StampOf reads back, so their layouts must
 * change together. Listing and removal both pass over names that StampOf rejects. ReadPastRuns
 * then parses each sheet through ReadRecord and sorts by name, while RemoveOldRecords judges age
 * by the name alone and opens nothing.
 */
#include "run_history.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <system_error>

#include "csv_text.h"
#include "file_system.h"
#include "platform.h"
#include "text_encoding.h"

namespace vorlacim {
namespace {

constexpr std::size_t kStampLength = 19;  // "2027-01-03_12-15-58"

// Used in both directions: OutcomeName writes these texts and ReadRecord matches them. If a text
// changes, sheets already written with the old one no longer match and read as InProgress.
constexpr std::array<std::pair<RecordOutcome, const char*>, 5> kOutcomeNames = {{
    {RecordOutcome::InProgress, "em andamento"},
    {RecordOutcome::Completed, "concluída"},
    {RecordOutcome::Stopped, "interrompida pelo operador"},
    {RecordOutcome::Failed, "terminada por uma falha"},
    {RecordOutcome::Refused, "recusada"},
}};

// strftime returns 0 when the text does not fit, which gives an empty string. The patterns used
// here need 19 or 20 characters.
std::string Format(const char* pattern, const std::tm& t) {
  std::array<char, 32> text{};
  const std::size_t n = std::strftime(text.data(), text.size(), pattern, &t);
  return std::string(text.data(), n);
}

// The start a record's name tells; nullopt for a file that is not a record.
std::optional<std::tm> StampOf(const std::string& name) {
  // The + 2 asks for the "_" at index 19 and at least one character after it.
  if (name.size() < kStampLength + 2 || name[kStampLength] != '_') return std::nullopt;
  std::tm t{};
  int* parts[] = {&t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec};
  std::size_t at = 0;
  // Fields start at 0, 5, 8, 11, 14 and 17. Only the day is followed by "_"; the separator after
  // the seconds was already tested above.
  for (int* part : parts) {
    const std::size_t width = part == &t.tm_year ? 4 : 2;
    const char* begin = name.data() + at;
    const auto [end, ec] = std::from_chars(begin, begin + width, *part);
    // from_chars stops quietly at the first character that is no digit, so "1x" is caught by the
    // end test, not by ec.
    if (ec != std::errc{} || end != begin + width) return std::nullopt;
    const char separator = name[at + width];
    if (at + width < kStampLength && separator != (part == &t.tm_mday ? '_' : '-')) return std::nullopt;
    at += width + 1;
  }
  // std::tm counts years from 1900 and months from 0: 2027-01 becomes 127 and 0. With tm_isdst at
  // -1, mktime works out daylight saving itself.
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  t.tm_isdst = -1;
  return t;
}

bool IsRecordFile(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  return (extension == ".csv" || extension == ".txt") && StampOf(file.filename().string());
}

std::string ReadWhole(const std::filesystem::path& file) {
  std::string text;
  FilePtr in = OpenFile(file, "rb");
  if (!in) return text;
  char buffer[1 << 16];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, in.get())) text.append(buffer, n);
  return text;
}

// Text that is no number gives 0, as for the empty counts of a head without an end.
long Number(const std::string& text) {
  long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The head's fields and, for a record without an end, the lines so far.
std::optional<PastRun> ReadRecord(const std::filesystem::path& sheet) {
  const std::vector<std::vector<std::string>> records = ParseCsv(ReadWhole(sheet));
  if (records.empty() || records[0].empty() || records[0][0] != Latin1(kRecordTitle)) return std::nullopt;
  PastRun run;
  run.sheet_file = sheet;
  run.log_file = std::filesystem::path(sheet).replace_extension(".txt");
  std::size_t line = 1;
  // The head ends at the first line without exactly two fields, the empty one. Names not matched
  // below, such as the end or the version, are passed over.
  for (; line < records.size() && records[line].size() == 2; ++line) {
    const std::string& name = records[line][0];
    const std::string& value = records[line][1];
    if (name == Latin1(kHeadPeriod)) run.period = value;
    else if (name == Latin1(kHeadMachine)) run.machine = value;
    else if (name == Latin1(kHeadUser)) run.user = value;
    else if (name == Latin1(kHeadStart)) run.started = value;
    else if (name == Latin1(kHeadRestored)) run.restored = Number(value);
    else if (name == Latin1(kHeadFailures)) run.failures = Number(value);
    else if (name == Latin1(kHeadOutcome)) {
      for (const auto& [outcome, text] : kOutcomeNames) {
        if (value == Latin1(text)) run.outcome = outcome;
      }
    }
  }
  if (run.outcome == RecordOutcome::InProgress) {
    // After the empty line and the columns' header.
    for (line += 2; line < records.size(); ++line) {
      // A line cut off before its last column is not counted.
      if (records[line].size() != kRecordColumns) continue;
      ++(records[line][kRecordOutcomeColumn] == Latin1(kRestoredName) ? run.restored : run.failures);
    }
  }
  return run;
}

}  // namespace

std::string_view OutcomeName(RecordOutcome outcome) {
  for (const auto& [known, text] : kOutcomeNames) {
    if (known == outcome) return text;
  }
  return {};
}

std::string RecordTime(std::time_t when) { return Format("%d/%m/%Y %H:%M:%S", LocalTime(when)); }

std::string RecordStem(std::time_t start, std::string_view machine) {
  std::string stem = Format("%Y-%m-%d_%H-%M-%S_", LocalTime(start));
  for (const char c : machine) {
    // Without the cast, accented Windows-1252 letters would be negative where char is signed and
    // so be taken for control characters.
    const bool unfit = static_cast<unsigned char>(c) < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    stem += unfit ? '_' : c;
  }
  return stem;
}

std::vector<PastRun> ReadPastRuns(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, PastRun>> found;
  std::error_code ec;
  // With an error_code nothing is thrown here: a folder that cannot be opened gives the end
  // iterator, and a failed step ends the loop with the runs found so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& file = it->path();
    // A run's .txt shares the stem, so only the .csv is taken and each run is listed once.
    if (file.extension() != ".csv" || !IsRecordFile(file)) continue;
    if (std::optional<PastRun> run = ReadRecord(file)) found.emplace_back(file.filename().string(), std::move(*run));
  }
  // The name starts with the time; a second run of the same second has a
  // number after it, so of two equal starts the longer name is the later.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    const int by_start = a.first.compare(0, kStampLength, b.first, 0, kStampLength);
    if (by_start != 0) return by_start > 0;
    // "-10" comes before "-9" by length; between "-3" and "-2" the text comparison below puts the
    // higher number first.
    if (a.first.size() != b.first.size()) return a.first.size() > b.first.size();
    return a.first > b.first;
  });
  std::vector<PastRun> runs;
  for (auto& [name, run] : found) runs.push_back(std::move(run));
  return runs;
}

void RemoveOldRecords(const std::filesystem::path& folder, int keep_days, std::time_t now) {
  // Widened before multiplying: as a 32-bit int the product would overflow past 24855 days.
  const std::time_t limit = now - static_cast<std::time_t>(keep_days) * 24 * 60 * 60;
  // Gathered first and removed after the loop, so the folder does not change under the iterator.
  std::vector<std::filesystem::path> old;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& file = it->path();
    if (!IsRecordFile(file)) continue;
    // The dereference holds because IsRecordFile has just accepted the same name. mktime takes the
    // stamp as local time, as RecordStem wrote it.
    std::tm start = *StampOf(file.filename().string());
    if (std::mktime(&start) < limit) old.push_back(file);
  }
  for (const auto& file : old) std::filesystem::remove(file, ec);
}

}  // namespace vorlacim
