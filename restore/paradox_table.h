#pragma once

// Private to the stations table reader: a Paradox table read from its bytes
// with a bounded walk of the format. Every number the file holds is checked
// before it is used, so no file, whatever its bytes, can hang the reader or
// make it read out of bounds.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vorlacim::paradox {

// Files larger than this are not a stations table; refused before reading.
inline constexpr std::uintmax_t kMaxTableBytes = 64u * 1024 * 1024;

struct Field {
  std::string name;
  int type = 0;
  int length = 0;  // bytes in the record
};

struct Table {
  int code_page = 0;  // from the header; 0 in format 3.x files, which record none
  std::vector<Field> fields;
  // One text per field, in file order. Alpha values are the bytes before
  // the first NUL, untrimmed, as the Windows database engine hands them to
  // a Windows-1252 program; the plain numeric types are rendered in
  // decimal; an empty value and any other type read as the empty text.
  std::vector<std::vector<std::string>> rows;
};

// Throws StationsTableError naming `file`.
Table ParseParadoxTable(std::span<const unsigned char> bytes, const std::filesystem::path& file);

// Reads `file` whole (at most kMaxTableBytes) and parses it.
// Throws StationsTableError naming `file`.
Table ReadParadoxTable(const std::filesystem::path& file);

}  // namespace vorlacim::paradox
