#pragma once

// A Paradox table read from its bytes with a bounded walk of the format, in
// steps: the header, the field descriptors and names, the chain of data
// blocks, and the records. Every number the file holds is checked before it
// is used, so no file, whatever its bytes, can hang the reader or make it
// read out of bounds.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorlacim::paradox {

// Why a table could not be read, in Portuguese. Its users word it for the
// table they know: Message("tabela de estações") gives "Tabela de estações
// danificada: FILE (reason)", "Não foi possível ler a tabela de estações
// FILE (reason)" or "Não foi possível abrir a ..."; what() says "tabela Paradox".
// The reader stands apart from the program, so this error is not one of the
// program's Failures: the program's user of the reader throws its own.
class TableError : public std::runtime_error {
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

// What a table may cost, so that whatever its header claims, reading it
// never takes more than a few MB: a larger file is refused before it is
// read; more records, or values that would take more memory (each value
// counted with its string's own size), are refused while it is read. A
// stations table holds a few dozen rows of two short texts.
inline constexpr std::uintmax_t kMaxTableBytes = 8u * 1024 * 1024;
inline constexpr std::size_t kMaxRecords = 100'000;
inline constexpr std::size_t kMaxValueBytes = 8u * 1024 * 1024;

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

// Throws TableError naming `file` (the bytes' origin, for the message). A
// last block cut short is read when all its records lie inside the bytes.
Table ParseParadoxTable(std::span<const unsigned char> bytes, const std::filesystem::path& file);

// Reads `file` whole (at most kMaxTableBytes) and parses it. Throws TableError.
Table ReadParadoxTable(const std::filesystem::path& file);

}  // namespace vorlacim::paradox
