#include "stations_table.h"

// paradox.h declares its functions without C linkage for C++.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "stations_table_check.h"

namespace vorlacim {
namespace {

void BootPxlibOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // pxlib built with NLS sets the process locale from the environment in
    // PX_boot; keep ours, or a decimal comma could reach every number we format.
    const char* current = std::setlocale(LC_ALL, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    PX_boot();
    std::setlocale(LC_ALL, saved.c_str());
  });
}

// pxlib reports errors through this callback and carries on; the messages
// are kept so the caller can throw once the call has returned (no exception
// may cross the C library).
struct PxErrors {
  std::string first;
};

void RecordPxError(pxdoc_t* /*px*/, int level, const char* msg, void* data) {
  if (level == PX_Warning || data == nullptr) return;
  auto* errors = static_cast<PxErrors*>(data);
  if (errors->first.empty()) errors->first = msg != nullptr && *msg != '\0' ? msg : "erro sem descrição";
}

class PxDoc {
 public:
  explicit PxDoc(PxErrors* errors) : px_(PX_new3(RecordPxError, nullptr, nullptr, nullptr, errors)) {}
  ~PxDoc() {
    if (px_ == nullptr) return;
    if (open_) PX_close(px_);
    PX_delete(px_);
  }
  PxDoc(const PxDoc&) = delete;
  PxDoc& operator=(const PxDoc&) = delete;

  pxdoc_t* get() const { return px_; }
  void MarkOpen() { open_ = true; }

 private:
  pxdoc_t* px_;
  bool open_ = false;
};

[[noreturn]] void Unreadable(const std::filesystem::path& file, const std::string& reason) {
  throw StationsTableError("Não foi possível ler a tabela de estações " + file.string() + " (" + reason + ")");
}

bool AllZero(const char* data, int len) {
  return std::all_of(data, data + len, [](char c) { return c == '\0'; });
}

// Non-alpha fields as text; the stations columns are all alpha, so only the
// plain numeric types are rendered and the rest read as empty.
std::string NonAlphaText(pxdoc_t* px, int type, char* data, int len) {
  // An all-zero field is empty; pxlib's own test misreads empty 4-byte numbers.
  if (AllZero(data, len)) return {};
  char out[32];
  std::to_chars_result r{out, std::errc{}};
  switch (type) {
    case pxfShort: {
      short value = 0;
      if (len != 2 || PX_get_data_short(px, data, len, &value) <= 0) return {};
      r = std::to_chars(out, out + sizeof out, value);
      break;
    }
    case pxfLong:
    case pxfAutoInc: {
      long value = 0;
      if (len != 4 || PX_get_data_long(px, data, len, &value) <= 0) return {};
      r = std::to_chars(out, out + sizeof out, value);
      break;
    }
    case pxfNumber:
    case pxfCurrency: {
      double value = 0;
      if (len != 8 || PX_get_data_double(px, data, len, &value) <= 0) return {};
      r = std::to_chars(out, out + sizeof out, value);
      break;
    }
    default:
      return {};
  }
  if (r.ec != std::errc{}) return {};
  return std::string(out, r.ptr);
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
         });
}

struct TableContents {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
};

TableContents ReadTable(const std::filesystem::path& file) {
  const paradox::FilePtr fp = paradox::OpenTableFile(file);
  const std::vector<unsigned char> bytes = paradox::ReadTableBytes(fp.get(), file);
  const paradox::TableLayout layout = paradox::CheckParadoxBytes(bytes, file);
  std::rewind(fp.get());

  BootPxlibOnce();
  PxErrors errors;
  // Declared after fp, so the document is closed before the file.
  PxDoc doc(&errors);
  pxdoc_t* px = doc.get();
  if (px == nullptr) Unreadable(file, "sem memória para a biblioteca Paradox");
  if (PX_open_fp(px, fp.get()) != 0 || !errors.first.empty()) {
    Unreadable(file, errors.first.empty() ? "a biblioteca Paradox recusou o arquivo" : errors.first);
  }
  doc.MarkOpen();

  const int field_count = PX_get_num_fields(px);
  const int record_size = PX_get_recordsize(px);
  const int record_count = PX_get_num_records(px);
  pxfield_t* fields = PX_get_fields(px);
  // The library must see the table the walk checked; anything else means
  // reading by numbers that were never bounded.
  if (fields == nullptr || field_count != static_cast<int>(layout.field_lengths.size()) ||
      record_size != layout.record_size || record_count != layout.record_count) {
    Unreadable(file, "a biblioteca Paradox leu um cabeçalho diferente do verificado");
  }
  for (int i = 0; i < field_count; ++i) {
    if (fields[i].px_flen != layout.field_lengths[static_cast<std::size_t>(i)]) {
      Unreadable(file, "a biblioteca Paradox leu um cabeçalho diferente do verificado");
    }
  }

  TableContents table;
  for (int i = 0; i < field_count; ++i) table.names.emplace_back(fields[i].px_fname ? fields[i].px_fname : "");

  std::vector<char> record(static_cast<std::size_t>(record_size));
  table.rows.reserve(static_cast<std::size_t>(record_count));
  for (int r = 0; r < record_count; ++r) {
    if (PX_get_record(px, r, record.data()) == nullptr || !errors.first.empty()) {
      Unreadable(file, "registro " + std::to_string(r + 1) + ": " +
                           (errors.first.empty() ? "não foi lido" : errors.first));
    }
    std::vector<std::string>& row = table.rows.emplace_back();
    row.reserve(static_cast<std::size_t>(field_count));
    int offset = 0;
    for (int i = 0; i < field_count; ++i) {
      const int len = fields[i].px_flen;
      char* data = record.data() + offset;
      offset += len;
      if (fields[i].px_ftype != pxfAlpha) {
        row.push_back(NonAlphaText(px, fields[i].px_ftype, data, len));
        continue;
      }
      char* value = nullptr;
      const int got = PX_get_data_alpha(px, data, len, &value);
      if (got < 0) Unreadable(file, "registro " + std::to_string(r + 1) + ": campo ilegível");
      if (got > 0 && value != nullptr) {
        // Padding after the text is NUL; everything before it is the value.
        row.emplace_back(value, strnlen(value, static_cast<std::size_t>(len)));
      } else {
        row.emplace_back();
      }
      if (value != nullptr) px->free(px, value);
    }
  }
  return table;
}

}  // namespace

StationsTable::StationsTable(std::filesystem::path file) : file_(std::move(file)) {}

void StationsTable::Open() {
  Close();
  TableContents table = ReadTable(file_);
  field_names_ = std::move(table.names);
  rows_ = std::move(table.rows);
  current_ = 0;
  active_ = true;
}

void StationsTable::Close() {
  active_ = false;
  field_names_.clear();
  rows_.clear();
  current_ = 0;
}

void StationsTable::Next() {
  if (!active_) throw StationsTableError("Tabela de estações fechada: " + file_.string());
  if (current_ < rows_.size()) ++current_;
}

std::string StationsTable::AsText(std::string_view field) const {
  if (!active_) throw StationsTableError("Tabela de estações fechada: " + file_.string());
  const auto it = std::find_if(field_names_.begin(), field_names_.end(),
                               [&](const std::string& name) { return SameName(name, field); });
  if (it == field_names_.end()) {
    throw StationsTableError("coluna " + std::string(field) + " não encontrada em " + file_.string());
  }
  if (current_ >= rows_.size()) return {};
  return rows_[current_][static_cast<std::size_t>(it - field_names_.begin())];
}

}  // namespace vorlacim
