#include "paradox_table.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "paradox_platform.h"
#include "table_code_page.h"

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

// The path in UTF-8 for a message: its bytes as they are on POSIX, its
// UTF-16 name converted on Windows.
std::string PathText(const std::filesystem::path& file) {
  const std::u8string text = file.u8string();
  return std::string(text.begin(), text.end());
}

std::string SystemReason(int error) {
  switch (error) {
    case ENOENT: return "arquivo não encontrado";
    case EACCES:
    case EPERM: return "sem permissão de leitura";
    default: return std::strerror(error);
  }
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


// The file's bytes with the file's name, to word a refusal.
class TableBytes {
 public:
  TableBytes(std::span<const unsigned char> bytes, const std::filesystem::path& file)
      : bytes_(bytes), file_(file) {}

  std::size_t size() const { return bytes_.size(); }
  const unsigned char* data() const { return bytes_.data(); }
  int Byte(std::size_t at) const { return bytes_[at]; }
  std::uint32_t U16(std::size_t at) const {
    return static_cast<std::uint32_t>(bytes_[at]) | static_cast<std::uint32_t>(bytes_[at + 1]) << 8;
  }
  std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
  std::int32_t S16(std::size_t at) const { return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16(at))); }
  std::span<const unsigned char> Sub(std::size_t at, std::size_t count) const { return bytes_.subspan(at, count); }

  [[noreturn]] void Damaged(const std::string& reason) const {
    throw TableError(TableError::Kind::Damaged, file_, reason);
  }
  [[noreturn]] void Unreadable(const std::string& reason) const {
    throw TableError(TableError::Kind::Unreadable, file_, reason);
  }

 private:
  std::span<const unsigned char> bytes_;
  const std::filesystem::path& file_;
};

// The fixed part of the header, each number checked against the file.
struct Header {
  int version = 0;
  std::size_t header_size = 0;
  std::size_t block_size = 0;
  std::size_t record_size = 0;
  std::size_t fields_at = 0;  // where the field descriptors begin
  int code_page = 0;
};

Header ReadHeader(const TableBytes& b) {
  const std::size_t size = b.size();
  if (size < kFixedHeader) b.Damaged("arquivo curto demais: " + std::to_string(size) + " bytes");

  const int file_type = b.Byte(kFileType);
  if (file_type != kKeyedTable && file_type != kUnkeyedTable) {
    b.Damaged("tipo de arquivo desconhecido: " + std::to_string(file_type));
  }
  Header h;
  h.version = b.Byte(kVersion);
  // 3 is format 3.0, 12 is 7.0.
  if (h.version < 3 || h.version > 12) b.Damaged("versão de formato desconhecida: " + std::to_string(h.version));

  h.header_size = b.U16(kHeaderSize);
  const auto block_kib = static_cast<std::size_t>(b.Byte(kBlockKib));
  h.record_size = b.U16(kRecordSize);
  if (block_kib < 1 || block_kib > 32) b.Damaged("tamanho de bloco inválido: " + std::to_string(block_kib) + " KiB");
  h.block_size = block_kib * 1024;
  h.fields_at = h.version >= 5 ? kFixedHeaderV4 : kFixedHeader;
  if (h.header_size < h.fields_at || h.header_size > size) {
    b.Damaged("tamanho de cabeçalho inválido: " + std::to_string(h.header_size));
  }
  if (h.record_size == 0 || h.record_size + kBlockHeader > h.block_size) {
    b.Damaged("tamanho de registro inválido: " + std::to_string(h.record_size));
  }

  std::uint32_t encryption = b.U32(kEncryption);
  if (encryption == kEncryptionElsewhere) encryption = h.version >= 5 ? b.U32(kEncryptionV4) : 0;
  // The values would be scrambled bytes read as if they were text.
  if (encryption != 0) b.Damaged("tabela protegida por senha");

  if (h.version >= 5) h.code_page = static_cast<int>(b.U16(kCodePageV4));
  return h;
}

// Field descriptors, then the table-name pointer, one pointer per field
// name, the table name, and the field names: all inside the header.
std::vector<Field> ReadFields(const TableBytes& b, const Header& h) {
  const std::size_t field_count = b.U16(kFieldCount);
  if (field_count < 1 || field_count > 255) {
    b.Damaged("número de campos inválido: " + std::to_string(field_count));
  }
  const std::size_t table_name_bytes = h.version == 12 ? 261 : 79;
  std::size_t names_at = h.fields_at + field_count * (2 + 4) + 4 + table_name_bytes;
  if (names_at > h.header_size) b.Damaged("descrição dos campos maior que o cabeçalho");
  std::vector<Field> fields;
  std::size_t lengths = 0;
  for (std::size_t i = 0; i < field_count; ++i) {
    const int type = b.Byte(h.fields_at + 2 * i);
    const int length = type == kBcdType ? kBcdBytes : b.Byte(h.fields_at + 2 * i + 1);
    if (type == 0 || length == 0) b.Damaged("campo " + std::to_string(i + 1) + " sem tipo ou tamanho");
    fields.push_back(Field{{}, type, length});
    lengths += static_cast<std::size_t>(length);
  }
  if (lengths != h.record_size) {
    b.Damaged("os campos somam " + std::to_string(lengths) + " bytes, o registro tem " +
              std::to_string(h.record_size));
  }
  for (Field& field : fields) {
    const void* end = std::memchr(b.data() + names_at, 0, h.header_size - names_at);
    if (end == nullptr) b.Damaged("nomes dos campos fora do cabeçalho");
    const auto name_end = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - b.data());
    const std::string_view name(reinterpret_cast<const char*>(b.data()) + names_at, name_end - names_at);
    // Field names are matched as ASCII; converting them only matters for messages.
    field.name = TableTextToWindows1252(name, h.code_page).value_or(std::string(name));
    names_at = name_end + 1;
  }
  return fields;
}

struct BlockRecords {
  std::size_t data_at;  // the block's first record, as an offset in the file
  std::size_t count;
};

// The data blocks in chain order: each one once, inside the file, no more of
// them than the header counts, and together holding the header's record
// count. So every record they give lies inside its block, and the block
// inside the file.
std::vector<BlockRecords> WalkBlocks(const TableBytes& b, const Header& h) {
  // The last block may be cut short: it counts when its header is there,
  // and its records are checked against the end of the bytes below.
  const std::size_t data_bytes = b.size() - h.header_size;
  const std::size_t blocks_in_file =
      data_bytes / h.block_size + (data_bytes % h.block_size >= kBlockHeader ? 1 : 0);
  const std::size_t blocks_claimed = b.U16(kFileBlocks);
  const std::uint32_t claimed_records = b.U32(kRecordCount);
  if (claimed_records > kMaxRecords) {
    b.Damaged("registros demais: " + std::to_string(claimed_records) + " (o máximo é " +
              std::to_string(kMaxRecords) + ")");
  }
  std::vector<bool> seen(blocks_in_file + 1, false);
  std::vector<BlockRecords> blocks;
  std::uint64_t records = 0;
  for (std::size_t block = b.U16(kFirstBlock); block != 0;) {
    if (block > blocks_in_file) b.Damaged("bloco " + std::to_string(block) + " fora do arquivo");
    if (seen[block]) b.Damaged("cadeia de blocos em laço no bloco " + std::to_string(block));
    if (blocks.size() + 1 > blocks_claimed) {
      b.Damaged("mais blocos encadeados que os " + std::to_string(blocks_claimed) + " do cabeçalho");
    }
    seen[block] = true;
    const std::size_t at = h.header_size + (block - 1) * h.block_size;
    // Bytes used minus one record: -record size for an empty block.
    const std::int32_t used = b.S16(at + 4) + static_cast<std::int32_t>(h.record_size);
    if (used < 0 || static_cast<std::size_t>(used) + kBlockHeader > h.block_size ||
        static_cast<std::size_t>(used) % h.record_size != 0) {
      b.Damaged("bloco " + std::to_string(block) + " com tamanho de dados inválido");
    }
    if (at + kBlockHeader + static_cast<std::size_t>(used) > b.size()) {
      b.Damaged("bloco " + std::to_string(block) + " cortado antes do fim dos seus registros");
    }
    blocks.push_back({at + kBlockHeader, static_cast<std::size_t>(used) / h.record_size});
    records += blocks.back().count;
    block = b.U16(at);
  }
  if (records != claimed_records) {
    b.Damaged("o cabeçalho indica " + std::to_string(claimed_records) + " registros, os blocos têm " +
              std::to_string(records));
  }
  return blocks;
}

// One text per field of the record at `at`, the table's record `number` (from 0).
std::vector<std::string> DecodeRecord(const TableBytes& b, std::size_t at, const std::vector<Field>& fields,
                                      int code_page, std::size_t number) {
  std::vector<std::string> row;
  row.reserve(fields.size());
  for (const Field& field : fields) {
    const auto data = b.Sub(at, static_cast<std::size_t>(field.length));
    at += data.size();
    if (field.type != kAlphaType) {
      row.push_back(NumberText(field.type, data));
      continue;
    }
    // Padding after the text is NUL; everything before it is the value.
    const auto* text = reinterpret_cast<const char*>(data.data());
    const std::string_view value(text, strnlen(text, data.size()));
    std::optional<std::string> converted = TableTextToWindows1252(value, code_page);
    if (!converted) {
      b.Unreadable("registro " + std::to_string(number) + ": página de código " + std::to_string(code_page) +
                   " não suportada");
    }
    row.push_back(std::move(*converted));
  }
  return row;
}

}  // namespace

TableError::TableError(Kind kind, std::filesystem::path file, std::string reason)
    : std::runtime_error(Worded("tabela Paradox", kind, file, reason)),
      kind_(kind),
      file_(std::move(file)),
      reason_(std::move(reason)) {}

std::string TableError::Message(std::string_view table) const { return Worded(table, kind_, file_, reason_); }

std::string TableError::Worded(std::string_view table, Kind kind, const std::filesystem::path& file,
                               const std::string& reason) {
  const std::string name = PathText(file);
  switch (kind) {
    case Kind::CannotOpen: return "Não foi possível abrir a " + std::string(table) + " " + name + " (" + reason + ")";
    case Kind::Unreadable: return "Não foi possível ler a " + std::string(table) + " " + name + " (" + reason + ")";
    case Kind::Damaged: break;
  }
  std::string sentence(table);
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
  return sentence + " danificada: " + name + " (" + reason + ")";
}

Table ParseParadoxTable(std::span<const unsigned char> bytes, const std::filesystem::path& file) {
  const TableBytes b(bytes, file);
  const Header header = ReadHeader(b);
  Table table;
  table.code_page = header.code_page;
  table.fields = ReadFields(b, header);
  std::size_t value_bytes = 0;
  for (const BlockRecords& block : WalkBlocks(b, header)) {
    for (std::size_t r = 0; r < block.count; ++r) {
      table.rows.push_back(DecodeRecord(b, block.data_at + r * header.record_size, table.fields, table.code_page,
                                        table.rows.size()));
      for (const std::string& value : table.rows.back()) value_bytes += sizeof value + value.size();
      if (value_bytes > kMaxValueBytes) {
        b.Damaged("valores demais: mais de " + std::to_string(kMaxValueBytes / (1024 * 1024)) +
                  " MiB até o registro " + std::to_string(table.rows.size()));
      }
    }
  }
  return table;
}

Table ReadParadoxTable(const std::filesystem::path& file) {
  using Kind = TableError::Kind;
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) throw TableError(Kind::CannotOpen, file, SystemReason(ENOENT));
  if (std::filesystem::is_directory(status)) throw TableError(Kind::Unreadable, file, "é uma pasta");
  if (!ec && !std::filesystem::is_regular_file(status)) throw TableError(Kind::Unreadable, file, "não é um arquivo comum");
  const FilePtr fp = OpenForReading(file);
  if (!fp) throw TableError(Kind::CannotOpen, file, SystemReason(errno));
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) throw TableError(Kind::Unreadable, file, ec.message());
  if (size > kMaxTableBytes) {
    throw TableError(Kind::Damaged, file, "arquivo grande demais: " + std::to_string(size) + " bytes");
  }
  // Read one byte past the size seen, so a file that grew meanwhile is noticed.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size) + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, fp.get());
    if (n == 0) break;
    got += n;
  }
  if (std::ferror(fp.get())) throw TableError(Kind::Unreadable, file, SystemReason(errno));
  if (got > size) throw TableError(Kind::Damaged, file, "o arquivo mudou durante a leitura");
  bytes.resize(got);
  return ParseParadoxTable(bytes, file);
}

}  // namespace vorlacim::paradox
