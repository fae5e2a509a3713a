/*
 * Checks that a table's header, field list and block chain agree with each other and with the
 * file's size before another reader relies on them. CheckParadoxFile opens the file, reads it
 * whole into memory and hands the bytes to CheckParadoxBytes, which returns the layout it found.
 * The order of the checks there matters, because earlier ones make the offsets used later valid. A
 * failed check leaves by StationsTableError.
 */
#include "stations_table_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "stations_table.h"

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

[[noreturn]] void Damaged(const std::filesystem::path& file, const std::string& reason) {
  throw StationsTableError("Tabela de estações danificada: " + file.string() + " (" + reason + ")");
}

// Low byte first: 00 08 gives 0x0800, which is 2048. There is no bounds check, so the caller must
// know that `at + 1` lies inside the span.
std::uint32_t U16(std::span<const unsigned char> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}

std::uint32_t U32(std::span<const unsigned char> b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

// Going through 16 bits keeps the sign: AE FF is 0xFFAE, which gives -82.
std::int32_t S16(std::span<const unsigned char> b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16(b, at)));
}

std::string SystemReason(int error) {
  switch (error) {
    case ENOENT: return "arquivo não encontrado";
    case EACCES:
    case EPERM: return "sem permissão de leitura";
    case EISDIR: return "é uma pasta";
    default: return std::strerror(error);
  }
}

}  // namespace

FilePtr OpenTableFile(const std::filesystem::path& file) {
  FilePtr fp(std::fopen(file.c_str(), "rb"));
  if (!fp) {
    throw StationsTableError("Não foi possível abrir a tabela de estações " + file.string() + " (" +
                             SystemReason(errno) + ")");
  }
  return fp;
}

// Type and size come from the open handle, not from the path, so they describe the very file that
// is read. Opening a folder for reading can succeed, hence the test for a regular file before the
// size is used.
std::vector<unsigned char> ReadTableBytes(std::FILE* fp, const std::filesystem::path& file) {
  struct stat st {};
  if (fstat(fileno(fp), &st) != 0) {
    throw StationsTableError("Não foi possível ler a tabela de estações " + file.string() + " (" +
                             SystemReason(errno) + ")");
  }
  if (!S_ISREG(st.st_mode)) {
    throw StationsTableError("Não foi possível ler a tabela de estações " + file.string() + " (" +
                             (S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : "não é um arquivo comum") + ")");
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxTableBytes) {
    Damaged(file, "arquivo grande demais: " + std::to_string(st.st_size) + " bytes");
  }
  // Read one byte past the size seen, so a file that grew meanwhile is noticed.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  // fread may give less than asked, so the loop runs until the buffer is full or a call returns 0;
  // ferror then tells a read error from the end of the file.
  while (got < bytes.size()) {
    const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, fp);
    if (n == 0) break;
    got += n;
  }
  if (std::ferror(fp)) {
    throw StationsTableError("Não foi possível ler a tabela de estações " + file.string() + " (" +
                             SystemReason(errno) + ")");
  }
  if (got > static_cast<std::size_t>(st.st_size)) {
    Damaged(file, "o arquivo mudou durante a leitura");
  }
  bytes.resize(got);
  return bytes;
}

TableLayout CheckParadoxBytes(std::span<const unsigned char> b, const std::filesystem::path& file) {
  const std::size_t size = b.size();
  // Past this check the offsets below 0x58 can be read freely, and the header values needed before
  // the version is known all lie there.
  if (size < kFixedHeader) Damaged(file, "arquivo curto demais: " + std::to_string(size) + " bytes");

  TableLayout layout;
  layout.file_type = b[kFileType];
  if (layout.file_type != kKeyedTable && layout.file_type != kUnkeyedTable) {
    Damaged(file, "tipo de arquivo desconhecido: " + std::to_string(layout.file_type));
  }
  const int version = b[kVersion];
  // 3 is format 3.0, 12 is 7.0; pxlib reads nothing else correctly.
  if (version < 3 || version > 12) Damaged(file, "versão de formato desconhecida: " + std::to_string(version));

  const std::size_t header_size = U16(b, kHeaderSize);
  const std::size_t block_kib = b[kBlockKib];
  layout.record_size = static_cast<int>(U16(b, kRecordSize));
  const std::size_t record_size = static_cast<std::size_t>(layout.record_size);
  if (block_kib < 1 || block_kib > 32) Damaged(file, "tamanho de bloco inválido: " + std::to_string(block_kib) + " KiB");
  const std::size_t block_size = block_kib * 1024;
  const std::size_t fields_at = version >= 5 ? kFixedHeaderV4 : kFixedHeader;
  // The field list begins at 120 from version 5 on and at 88 below it. The header must reach at
  // least that far, and the file must hold all of the header.
  if (header_size < fields_at || header_size > size) {
    Damaged(file, "tamanho de cabeçalho inválido: " + std::to_string(header_size));
  }
  // One record must fit in a block behind its 6-byte header: a 1 KiB block takes records of up to
  // 1018 bytes. Refusing zero also protects the divisions by record_size further down.
  if (record_size == 0 || record_size + kBlockHeader > block_size) {
    Damaged(file, "tamanho de registro inválido: " + std::to_string(record_size));
  }

  std::uint32_t encryption = U32(b, kEncryption);
  // Offset 0x5C is read only from version 5 on, where header_size is already known to be at least
  // 0x78. In older versions the mark counts as no encryption.
  if (encryption == kEncryptionElsewhere) encryption = version >= 5 ? U32(b, kEncryptionV4) : 0;
  // pxlib would hand back the scrambled bytes as if they were text.
  if (encryption != 0) Damaged(file, "tabela protegida por senha");

  // Field descriptors, then the table-name pointer, one pointer per field
  // name, the table name, and the field names: all inside the header.
  const std::size_t field_count = U16(b, kFieldCount);
  if (field_count < 1 || field_count > 255) {
    Damaged(file, "número de campos inválido: " + std::to_string(field_count));
  }
  const std::size_t table_name_bytes = version == 12 ? 261 : 79;
  // A descriptor takes 2 bytes and a name pointer 4, with 4 more for the table-name pointer. Two
  // fields in version 12 give 120 + 12 + 4 + 261 = 397, the offset of the first field name.
  std::size_t names_at = fields_at + field_count * (2 + 4) + 4 + table_name_bytes;
  if (names_at > header_size) Damaged(file, "descrição dos campos maior que o cabeçalho");
  std::size_t lengths = 0;
  for (std::size_t i = 0; i < field_count; ++i) {
    const int type = b[fields_at + 2 * i];
    const int length = type == kBcdType ? kBcdBytes : b[fields_at + 2 * i + 1];
    if (type == 0 || length == 0) Damaged(file, "campo " + std::to_string(i + 1) + " sem tipo ou tamanho");
    layout.field_types.push_back(type);
    layout.field_lengths.push_back(length);
    lengths += static_cast<std::size_t>(length);
  }
  // Fields lie end to end in a record, so a larger sum would lead past its end. Fields of 2 and 80
  // bytes need a record of exactly 82.
  if (lengths != record_size) {
    Damaged(file, "os campos somam " + std::to_string(lengths) + " bytes, o registro tem " +
                      std::to_string(record_size));
  }
  // A name ends at a zero byte, and names_at then moves just behind it. If it has reached
  // header_size, the search length is 0, memchr finds nothing and the table is refused.
  for (std::size_t i = 0; i < field_count; ++i) {
    const void* end = std::memchr(b.data() + names_at, 0, header_size - names_at);
    if (end == nullptr) Damaged(file, "nomes dos campos fora do cabeçalho");
    names_at = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - b.data()) + 1;
  }

  // The data blocks: each one once, inside the file, no more of them than
  // the header counts, and together holding the header's record count.
  const std::size_t blocks_in_file = (size - header_size) / block_size;
  const std::size_t blocks_claimed = U16(b, kFileBlocks);
  const std::uint32_t claimed_records = U32(b, kRecordCount);
  // Blocks are numbered from 1, so slot 0 stays unused.
  std::vector<bool> seen(blocks_in_file + 1, false);
  std::size_t visited = 0;
  std::uint64_t records = 0;
  // A block's first two bytes name the next block and 0 ends the chain. A first block of 0 skips
  // the loop and leaves zero records.
  for (std::size_t block = U16(b, kFirstBlock); block != 0;) {
    // The division above drops a partial block at the end, so a number that passes here has its
    // whole block in the buffer.
    if (block > blocks_in_file) Damaged(file, "bloco " + std::to_string(block) + " fora do arquivo");
    if (seen[block]) Damaged(file, "cadeia de blocos em laço no bloco " + std::to_string(block));
    if (++visited > blocks_claimed) Damaged(file, "mais blocos encadeados que os " + std::to_string(blocks_claimed) + " do cabeçalho");
    seen[block] = true;
    const std::size_t at = header_size + (block - 1) * block_size;
    // Bytes used minus one record: -record size for an empty block.
    const std::int32_t used = S16(b, at + 4) + layout.record_size;
    // With 82-byte records, a block of three stores 164: 164 + 82 = 246, and 246 / 82 = 3. An
    // empty block stores -82 and comes to 0. A remainder would mean a cut record.
    if (used < 0 || static_cast<std::size_t>(used) + kBlockHeader > block_size ||
        static_cast<std::size_t>(used) % record_size != 0) {
      Damaged(file, "bloco " + std::to_string(block) + " com tamanho de dados inválido");
    }
    records += static_cast<std::size_t>(used) / record_size;
    block = U16(b, at);
  }
  if (records != claimed_records) {
    Damaged(file, "o cabeçalho indica " + std::to_string(claimed_records) + " registros, os blocos têm " +
                      std::to_string(records));
  }
  layout.record_count = static_cast<long>(records);
  return layout;
}

// The FilePtr closes the file on return and also when a check throws.
TableLayout CheckParadoxFile(const std::filesystem::path& file) {
  const FilePtr fp = OpenTableFile(file);
  const std::vector<unsigned char> bytes = ReadTableBytes(fp.get(), file);
  return CheckParadoxBytes(bytes, file);
}

}  // namespace vorlacim::paradox
