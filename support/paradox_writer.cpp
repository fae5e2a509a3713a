/*
 * Writes text columns and rows to a table file through pxlib, after checking them against the
 * limits of the format. WriteParadoxTable validates its input, starts the library once per
 * process, creates the file and packs row after row into one fixed-size buffer. Errors from the
 * library reach a local string through RecordError, and those met while writing rows are thrown
 * once the file is closed.
 */
#include "paradox_writer.h"

// paradox.h declares its functions without C linkage for C++.
extern "C" {
#include <paradox.h>
}

#include <clocale>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace vorlacim {
namespace {

// Only the first error is kept, and warnings are dropped. A null message becomes "?", because an
// empty string means "no error" to WriteParadoxTable.
void RecordError(pxdoc_t* /*px*/, int level, const char* msg, void* data) {
  auto* first = static_cast<std::string*>(data);
  if (level != PX_Warning && first != nullptr && first->empty()) first->assign(msg != nullptr ? msg : "?");
}

void Validate(const std::vector<std::pair<std::string, int>>& fields,
              const std::vector<std::vector<std::string>>& rows) {
  if (fields.empty() || fields.size() > 255) throw std::invalid_argument("a table needs 1 to 255 fields");
  for (const auto& [name, length] : fields) {
    if (name.empty() || name.find('\0') != std::string::npos) throw std::invalid_argument("bad field name");
    if (length < 1 || length > 255) throw std::invalid_argument("alpha length out of 1..255: " + name);
  }
  for (const auto& row : rows) {
    if (row.size() != fields.size()) throw std::invalid_argument("row and field counts differ");
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i].size() > static_cast<std::size_t>(fields[i].second)) {
        throw std::invalid_argument("value longer than field " + fields[i].first + ": " + row[i]);
      }
      if (row[i].find('\0') != std::string::npos) throw std::invalid_argument("NUL byte in a value");
    }
  }
}

}  // namespace

void WriteParadoxTable(const std::filesystem::path& file,
                       const std::vector<std::pair<std::string, int>>& alpha_fields,
                       const std::vector<std::vector<std::string>>& rows) {
  // Nothing is created or overwritten before this passes, so refused input leaves an existing file
  // as it was.
  Validate(alpha_fields, rows);
  static std::once_flag boot;
  // setlocale returns storage that a later call may overwrite, so the locale's name is copied
  // before PX_boot runs.
  std::call_once(boot, [] {
    // PX_boot may set the locale (pxlib with NLS); the tests must not change it.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    PX_boot();
    std::setlocale(LC_ALL, saved.c_str());
  });

  std::string error;
  pxdoc_t* px = PX_new3(RecordError, nullptr, nullptr, nullptr, &error);
  if (px == nullptr) throw std::runtime_error("PX_new3 failed");
  const int count = static_cast<int>(alpha_fields.size());
  // PX_create_file keeps this array and PX_delete frees it with px->free.
  auto* fields = static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * alpha_fields.size(), "fields"));
  int record_size = 0;
  for (int i = 0; i < count; ++i) {
    fields[i].px_fname = PX_strdup(px, alpha_fields[static_cast<std::size_t>(i)].first.c_str());
    fields[i].px_ftype = pxfAlpha;
    fields[i].px_flen = alpha_fields[static_cast<std::size_t>(i)].second;
    fields[i].px_fdc = 0;
    record_size += fields[i].px_flen;
  }
  if (PX_create_file(px, fields, count, file.c_str(), pxfFileTypNonIndexDB) < 0) {
    PX_delete(px);
    throw std::runtime_error("PX_create_file " + file.string() + ": " + error);
  }
  // The default table name is the whole path.
  PX_set_tablename(px, file.filename().c_str());

  std::vector<char> record(static_cast<std::size_t>(record_size));
  for (const auto& row : rows) {
    // One buffer serves all the rows; clearing it keeps the end of a longer earlier value from
    // showing behind a shorter one. Fields lie end to end: lengths 2 and 80 start at offsets 0 and
    // 2.
    std::memset(record.data(), 0, record.size());
    int offset = 0;
    for (int i = 0; i < count; ++i) {
      std::string value = row[static_cast<std::size_t>(i)];
      PX_put_data_alpha(px, record.data() + offset, fields[i].px_flen, value.data());
      offset += fields[i].px_flen;
    }
    if (PX_put_record(px, record.data()) < 0 && error.empty()) error = "PX_put_record failed";
  }
  PX_close(px);
  PX_delete(px);
  // Tested after PX_close so that an error reported while closing is thrown too. A failed record
  // does not end the loop above.
  if (!error.empty()) throw std::runtime_error("writing " + file.string() + ": " + error);
}

}  // namespace vorlacim
