#pragma once

// Private to the stations table reader: a bounded walk of a Paradox table's
// bytes, done before pxlib sees the file, because pxlib trusts the file's
// numbers (it can loop forever on a looping block chain or read out of bounds
// on a field longer than the record).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace vorlacim::paradox {

// Files larger than this are not a stations table; refused before reading.
inline constexpr std::uintmax_t kMaxTableBytes = 64u * 1024 * 1024;

// What the walk found; the reader compares pxlib's view against it.
struct TableLayout {
  int record_size = 0;
  int file_type = 0;
  long record_count = 0;
  std::vector<int> field_types;
  std::vector<int> field_lengths;  // bytes in the record, in field order
};

struct CloseFile {
  void operator()(std::FILE* fp) const { std::fclose(fp); }
};
using FilePtr = std::unique_ptr<std::FILE, CloseFile>;

// Opens `file` read-only ("rb": pxlib's own open asks for writing too).
// Throws StationsTableError naming `file`.
FilePtr OpenTableFile(const std::filesystem::path& file);

// Reads the whole of an open regular file, at most kMaxTableBytes.
// Throws StationsTableError naming `file`.
std::vector<unsigned char> ReadTableBytes(std::FILE* fp, const std::filesystem::path& file);

// Checks the bytes of a table; throws StationsTableError naming `file`.
TableLayout CheckParadoxBytes(std::span<const unsigned char> bytes,
                              const std::filesystem::path& file);

// Opens `file` read-only, reads it and checks it.
TableLayout CheckParadoxFile(const std::filesystem::path& file);

}  // namespace vorlacim::paradox
