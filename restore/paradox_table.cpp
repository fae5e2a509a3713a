#include "paradox_table.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "file_system.h"
#include "stations_table.h"
#include "table_code_page.h"
#include "text_encoding.h"

namespace vorlacim::paradox {
namespace {

// Offsets in the fixed part of the header.
constexpr std::size_t kRecordSize = 0x00;
constexpr std::size_t kHeaderSize = 0x02;
constexpr std::size_t kFileType = 0x04;
constexpr std::size_t kBlockKib = 0x05;
constexpr std::size_t kRecordCount = 0x06;
constexpr std::size_t kFileBlocks = 0x0C;
constexpr std::size_t kFirstBlock = 0x0E;
constexpr std::size_t kFieldCount = 0x21;
constexpr std::size_t kEncryption = 0x25;
constexpr std::size_t kVersion = 0x39;
constexpr std::size_t kFixedHeader = 0x58;
// Tables from format 4.0 on carry a second header part before the fields.
constexpr std::size_t kFixedHeaderV4 = 0x78;
constexpr std::size_t kEncryptionV4 = 0x5C;
// Marks "the real value is in the second header part".
constexpr std::uint32_t kEncryptionElsewhere = 0xFF00FF00;

constexpr int kKeyedTable = 0;
constexpr int kUnkeyedTable = 2;
// The BCD type stores its digit count where the others store their length.
constexpr int kBcdType = 0x17;
constexpr int kBcdBytes = 17;
constexpr std::size_t kBlockHeader = 6;
// The table's code page, in the second header part.
constexpr std::size_t kCodePageV4 = 0x6A;

constexpr int kAlphaType = 0x01;
constexpr int kShortType = 0x03;
constexpr int kLongType = 0x04;
constexpr int kCurrencyType = 0x05;
constexpr int kNumberType = 0x06;
constexpr int kAutoIncType = 0x16;

[[noreturn]] void Damaged(const std::filesystem::path& file, const std::string& reason) {
  throw StationsTableError("Tabela de estações danificada: " + Utf8FromPath(file) + " (" + reason + ")");
}

std::uint32_t U16(std::span<const unsigned char> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}

std::uint32_t U32(std::span<const unsigned char> b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

std::int32_t S16(std::span<const unsigned char> b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16(b, at)));
}

std::string SystemReason(int error) {
  switch (error) {
    case ENOENT: return "arquivo não encontrado";
    case EACCES:
    case EPERM: return "sem permissão de leitura";
    default: return std::strerror(error);
  }
}

[[noreturn]] void Unreadable(const std::filesystem::path& file, const std::string& reason) {
  throw StationsTableError("Não foi possível ler a tabela de estações " + Utf8FromPath(file) + " (" + reason + ")");
}

bool AllZero(std::span<const unsigned char> data) {
  for (const unsigned char c : data) {
    if (c != 0) return false;
  }
  return true;
}

// Numbers are stored big-endian with the sign bit flipped, so that their
// bytes sort as the numbers do; a negative double has all its bits inverted.
std::uint64_t BigEndian(std::span<const unsigned char> data) {
  std::uint64_t v = 0;
  for (const unsigned char c : data) v = v << 8 | c;
  return v;
}

template <typename T>
std::string Decimal(T value) {
  char out[32];
  const std::to_chars_result r = std::to_chars(out, out + sizeof out, value);
  return r.ec == std::errc{} ? std::string(out, r.ptr) : std::string();
}

// The plain numeric types in decimal; the stations columns are all alpha,
// so the other types read as empty. An all-zero field is an empty value.
std::string NumberText(int type, std::span<const unsigned char> data) {
  if (AllZero(data)) return {};
  const std::uint64_t raw = BigEndian(data);
  switch (type) {
    case kShortType:
      if (data.size() != 2) return {};
      return Decimal(static_cast<std::int16_t>(static_cast<std::uint16_t>(raw ^ 0x8000u)));
    case kLongType:
    case kAutoIncType:
      if (data.size() != 4) return {};
      return Decimal(static_cast<std::int32_t>(static_cast<std::uint32_t>(raw ^ 0x80000000u)));
    case kNumberType:
    case kCurrencyType: {
      if (data.size() != 8) return {};
      constexpr std::uint64_t kSign = 0x8000000000000000u;
      const std::uint64_t bits = (raw & kSign) != 0 ? raw ^ kSign : ~raw;
      double value = 0;
      static_assert(sizeof value == sizeof bits);
      std::memcpy(&value, &bits, sizeof value);
      return Decimal(value);
    }
    default:
      return {};
  }
}

}  // namespace

Table ParseParadoxTable(std::span<const unsigned char> b, const std::filesystem::path& file) {
  const std::size_t size = b.size();
  if (size < kFixedHeader) Damaged(file, "arquivo curto demais: " + std::to_string(size) + " bytes");

  const int file_type = b[kFileType];
  if (file_type != kKeyedTable && file_type != kUnkeyedTable) {
    Damaged(file, "tipo de arquivo desconhecido: " + std::to_string(file_type));
  }
  const int version = b[kVersion];
  // 3 is format 3.0, 12 is 7.0.
  if (version < 3 || version > 12) Damaged(file, "versão de formato desconhecida: " + std::to_string(version));

  const std::size_t header_size = U16(b, kHeaderSize);
  const std::size_t block_kib = b[kBlockKib];
  const std::size_t record_size = U16(b, kRecordSize);
  if (block_kib < 1 || block_kib > 32) Damaged(file, "tamanho de bloco inválido: " + std::to_string(block_kib) + " KiB");
  const std::size_t block_size = block_kib * 1024;
  const std::size_t fields_at = version >= 5 ? kFixedHeaderV4 : kFixedHeader;
  if (header_size < fields_at || header_size > size) {
    Damaged(file, "tamanho de cabeçalho inválido: " + std::to_string(header_size));
  }
  if (record_size == 0 || record_size + kBlockHeader > block_size) {
    Damaged(file, "tamanho de registro inválido: " + std::to_string(record_size));
  }

  std::uint32_t encryption = U32(b, kEncryption);
  if (encryption == kEncryptionElsewhere) encryption = version >= 5 ? U32(b, kEncryptionV4) : 0;
  // The values would be scrambled bytes read as if they were text.
  if (encryption != 0) Damaged(file, "tabela protegida por senha");

  Table table;
  if (version >= 5) table.code_page = static_cast<int>(U16(b, kCodePageV4));

  // Field descriptors, then the table-name pointer, one pointer per field
  // name, the table name, and the field names: all inside the header.
  const std::size_t field_count = U16(b, kFieldCount);
  if (field_count < 1 || field_count > 255) {
    Damaged(file, "número de campos inválido: " + std::to_string(field_count));
  }
  const std::size_t table_name_bytes = version == 12 ? 261 : 79;
  std::size_t names_at = fields_at + field_count * (2 + 4) + 4 + table_name_bytes;
  if (names_at > header_size) Damaged(file, "descrição dos campos maior que o cabeçalho");
  std::size_t lengths = 0;
  for (std::size_t i = 0; i < field_count; ++i) {
    const int type = b[fields_at + 2 * i];
    const int length = type == kBcdType ? kBcdBytes : b[fields_at + 2 * i + 1];
    if (type == 0 || length == 0) Damaged(file, "campo " + std::to_string(i + 1) + " sem tipo ou tamanho");
    table.fields.push_back(Field{{}, type, length});
    lengths += static_cast<std::size_t>(length);
  }
  if (lengths != record_size) {
    Damaged(file, "os campos somam " + std::to_string(lengths) + " bytes, o registro tem " +
                      std::to_string(record_size));
  }
  for (std::size_t i = 0; i < field_count; ++i) {
    const void* end = std::memchr(b.data() + names_at, 0, header_size - names_at);
    if (end == nullptr) Damaged(file, "nomes dos campos fora do cabeçalho");
    const std::size_t name_end = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - b.data());
    const std::string_view name(reinterpret_cast<const char*>(b.data()) + names_at, name_end - names_at);
    // Field names are matched as ASCII; converting them only matters for messages.
    table.fields[i].name = TableTextToWindows1252(name, table.code_page).value_or(std::string(name));
    names_at = name_end + 1;
  }

  // The data blocks: each one once, inside the file, no more of them than
  // the header counts, and together holding the header's record count.
  const std::size_t blocks_in_file = (size - header_size) / block_size;
  const std::size_t blocks_claimed = U16(b, kFileBlocks);
  const std::uint32_t claimed_records = U32(b, kRecordCount);
  std::vector<bool> seen(blocks_in_file + 1, false);
  std::vector<std::pair<std::size_t, std::size_t>> extents;  // data start and record count per block
  std::size_t visited = 0;
  std::uint64_t records = 0;
  for (std::size_t block = U16(b, kFirstBlock); block != 0;) {
    if (block > blocks_in_file) Damaged(file, "bloco " + std::to_string(block) + " fora do arquivo");
    if (seen[block]) Damaged(file, "cadeia de blocos em laço no bloco " + std::to_string(block));
    if (++visited > blocks_claimed) Damaged(file, "mais blocos encadeados que os " + std::to_string(blocks_claimed) + " do cabeçalho");
    seen[block] = true;
    const std::size_t at = header_size + (block - 1) * block_size;
    // Bytes used minus one record: -record size for an empty block.
    const std::int32_t used = S16(b, at + 4) + static_cast<std::int32_t>(record_size);
    if (used < 0 || static_cast<std::size_t>(used) + kBlockHeader > block_size ||
        static_cast<std::size_t>(used) % record_size != 0) {
      Damaged(file, "bloco " + std::to_string(block) + " com tamanho de dados inválido");
    }
    extents.emplace_back(at + kBlockHeader, static_cast<std::size_t>(used) / record_size);
    records += extents.back().second;
    block = U16(b, at);
  }
  if (records != claimed_records) {
    Damaged(file, "o cabeçalho indica " + std::to_string(claimed_records) + " registros, os blocos têm " +
                      std::to_string(records));
  }

  // Every number used below was bounded above: the records of a block lie
  // inside the block, and the block inside the file.
  table.rows.reserve(static_cast<std::size_t>(records));
  for (const auto& [data_at, count] : extents) {
    for (std::size_t r = 0; r < count; ++r) {
      std::size_t at = data_at + r * record_size;
      std::vector<std::string>& row = table.rows.emplace_back();
      row.reserve(table.fields.size());
      for (const Field& field : table.fields) {
        const auto data = b.subspan(at, static_cast<std::size_t>(field.length));
        at += data.size();
        if (field.type != kAlphaType) {
          row.push_back(NumberText(field.type, data));
          continue;
        }
        // Padding after the text is NUL; everything before it is the value.
        const auto* text = reinterpret_cast<const char*>(data.data());
        const std::string_view value(text, strnlen(text, data.size()));
        std::optional<std::string> converted = TableTextToWindows1252(value, table.code_page);
        if (!converted) {
          Unreadable(file, "registro " + std::to_string(table.rows.size()) + ": página de código " +
                               std::to_string(table.code_page) + " não suportada");
        }
        row.push_back(std::move(*converted));
      }
    }
  }
  return table;
}

Table ReadParadoxTable(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    throw StationsTableError("Não foi possível abrir a tabela de estações " + Utf8FromPath(file) + " (" +
                             SystemReason(ENOENT) + ")");
  }
  if (std::filesystem::is_directory(status)) Unreadable(file, "é uma pasta");
  if (!ec && !std::filesystem::is_regular_file(status)) Unreadable(file, "não é um arquivo comum");
  const FilePtr fp = OpenFile(file, "rb");
  if (!fp) {
    throw StationsTableError("Não foi possível abrir a tabela de estações " + Utf8FromPath(file) + " (" +
                             SystemReason(errno) + ")");
  }
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) Unreadable(file, ec.message());
  if (size > kMaxTableBytes) Damaged(file, "arquivo grande demais: " + std::to_string(size) + " bytes");
  // Read one byte past the size seen, so a file that grew meanwhile is noticed.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size) + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, fp.get());
    if (n == 0) break;
    got += n;
  }
  if (std::ferror(fp.get())) Unreadable(file, SystemReason(errno));
  if (got > size) Damaged(file, "o arquivo mudou durante a leitura");
  bytes.resize(got);
  return ParseParadoxTable(bytes, file);
}

}  // namespace vorlacim::paradox
