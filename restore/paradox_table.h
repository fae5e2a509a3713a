#pragma once

// A Paradox table read from its bytes with a bounded walk of the format, in
// steps: the header, the field descriptors and names, the chain of data
// blocks, and the records. Every number the file holds is checked before it
// is used, so no file, whatever its bytes, can hang the reader or make it
// read out of bounds.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"

namespace vorlacim::paradox {

// Why a table could not be read, in Portuguese. Its users word it for the
// table they know: Message("tabela de estações") gives "Tabela de estações
// danificada: FILE (reason)", "Não foi possível ler a tabela de estações
// FILE (reason)" or "Não foi possível abrir a ..."; what() says "tabela Paradox".
class TableError : public Failure {
 public:
  enum class Kind {
    CannotOpen,  // no such file, or not allowed to open it
    Unreadable,  // opened, but not read: a folder, a read error, an unknown code page
    Damaged,     // read, but its bytes are not a table this reader accepts
  };

  TableError(Kind kind, std::filesystem::path file, std::string reason);

  Kind kind() const { return kind_; }
  const std::filesystem::path& file() const { return file_; }
  const std::string& reason() const { return reason_; }
  std::string Message(std::string_view table) const;

 private:
  static std::string Worded(std::string_view table, Kind kind, const std::filesystem::path& file,
                            const std::string& reason);

  Kind kind_;
  std::filesystem::path file_;
  std::string reason_;
};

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

// Throws TableError naming `file` (the bytes' origin, for the message).
Table ParseParadoxTable(std::span<const unsigned char> bytes, const std::filesystem::path& file);

// Reads `file` whole (at most kMaxTableBytes) and parses it. Throws TableError.
Table ReadParadoxTable(const std::filesystem::path& file);

}  // namespace vorlacim::paradox
