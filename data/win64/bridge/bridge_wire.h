#pragma once

// The bridge's wire format, shared by the fbclient.dll that runs under wine
// and the Debian process that makes its calls on libfbclient. One request
// and one answer per client call, each a frame: a 32-bit length, then the
// fields in the order each side writes and reads them. Numbers are
// little-endian, as on both ends. Handles travel as the 32-bit values
// libfbclient hands out.

#include <ibase.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace bridge {

enum class Call : std::uint8_t {
  Attach = 1,
  Detach,
  StartTransaction,
  Commit,
  Rollback,
  AllocateStatement,
  Prepare,
  Describe,
  DescribeBind,
  Execute,
  ExecuteImmediate,
  Fetch,
  FreeStatement,
  OpenBlob,
  GetSegment,
  CloseBlob,
  Interpret,
  SqlCode,
  DecodeDate,
  DecodeTime,
  ShutdownCallback,
};

class Writer {
 public:
  template <typename T>
  void Number(T value) {
    static_assert(std::is_integral_v<T>);
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void Bytes(std::string_view text) {
    Number(static_cast<std::uint32_t>(text.size()));
    bytes_.append(text);
  }
  const std::string& Frame() const { return bytes_; }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  template <typename T>
  T Number() {
    T value{};
    Take(&value, sizeof value);
    return value;
  }
  std::string Bytes() {
    const auto size = Number<std::uint32_t>();
    std::string text(size, '\0');
    Take(text.data(), size);
    return text;
  }

 private:
  void Take(void* to, std::size_t size) {
    if (rest_.size() < size) throw std::runtime_error("bridge: short frame");
    std::memcpy(to, rest_.data(), size);
    rest_.remove_prefix(size);
  }
  std::string_view rest_;
};

inline bool IsStringArgument(ISC_STATUS kind) {
  return kind == isc_arg_string || kind == isc_arg_interpreted || kind == isc_arg_sql_state ||
         kind == isc_arg_cstring;
}

// A status vector, strings by value.
inline void WriteStatus(Writer& out, const ISC_STATUS* status) {
  for (int at = 0; at < ISC_STATUS_LENGTH;) {
    const ISC_STATUS kind = status[at];
    out.Number<std::int64_t>(kind);
    if (kind == isc_arg_end) return;
    if (kind == isc_arg_cstring) {
      out.Bytes(std::string_view(reinterpret_cast<const char*>(status[at + 2]), static_cast<std::size_t>(status[at + 1])));
      at += 3;
    } else if (IsStringArgument(kind)) {
      out.Bytes(reinterpret_cast<const char*>(status[at + 1]));
      at += 2;
    } else {
      out.Number<std::int64_t>(status[at + 1]);
      at += 2;
    }
  }
  out.Number<std::int64_t>(isc_arg_end);
}

// Into `status` (ISC_STATUS_LENGTH slots); its strings live in `strings`,
// which must outlive the caller's use of the vector. Clusters past the
// vector's room are read and dropped, so the frame stays whole.
inline void ReadStatus(Reader& in, ISC_STATUS* status, std::deque<std::string>& strings) {
  int at = 0;
  bool full = false;
  for (;;) {
    const auto kind = static_cast<ISC_STATUS>(in.Number<std::int64_t>());
    if (kind == isc_arg_end) break;
    const int slots = kind == isc_arg_cstring ? 3 : 2;
    full = full || at + slots >= ISC_STATUS_LENGTH;
    const bool fits = !full;
    if (IsStringArgument(kind)) {
      std::string text = in.Bytes();
      if (!fits) continue;
      const std::string& kept = strings.emplace_back(std::move(text));
      status[at] = kind;
      if (kind == isc_arg_cstring) {
        status[at + 1] = static_cast<ISC_STATUS>(kept.size());
        status[at + 2] = reinterpret_cast<ISC_STATUS>(kept.c_str());
      } else {
        status[at + 1] = reinterpret_cast<ISC_STATUS>(kept.c_str());
      }
    } else {
      const auto value = static_cast<ISC_STATUS>(in.Number<std::int64_t>());
      if (!fits) continue;
      status[at] = kind;
      status[at + 1] = value;
    }
    at += slots;
  }
  status[at] = isc_arg_end;
}

// The bytes a variable's sqldata holds: a VARCHAR its length word and the
// text, anything else sqllen bytes.
inline std::size_t DataSize(const XSQLVAR& var) {
  if ((var.sqltype & ~1) != SQL_VARYING) return static_cast<std::size_t>(var.sqllen);
  std::uint16_t length = 0;
  std::memcpy(&length, var.sqldata, sizeof length);
  return sizeof length + length;
}

// What describe tells of a variable.
inline void WriteDescription(Writer& out, const XSQLVAR& var) {
  out.Number<std::int16_t>(var.sqltype);
  out.Number<std::int16_t>(var.sqlscale);
  out.Number<std::int16_t>(var.sqlsubtype);
  out.Number<std::int16_t>(var.sqllen);
  for (const auto& [length, name] : {std::pair{var.sqlname_length, var.sqlname},
                                     std::pair{var.relname_length, var.relname},
                                     std::pair{var.ownname_length, var.ownname},
                                     std::pair{var.aliasname_length, var.aliasname}}) {
    out.Bytes(std::string_view(name, static_cast<std::size_t>(length)));
  }
}

inline void ReadDescription(Reader& in, XSQLVAR& var) {
  var.sqltype = in.Number<std::int16_t>();
  var.sqlscale = in.Number<std::int16_t>();
  var.sqlsubtype = in.Number<std::int16_t>();
  var.sqllen = in.Number<std::int16_t>();
  for (const auto& [length, name] : {std::pair{&var.sqlname_length, var.sqlname},
                                     std::pair{&var.relname_length, var.relname},
                                     std::pair{&var.ownname_length, var.ownname},
                                     std::pair{&var.aliasname_length, var.aliasname}}) {
    const std::string text = in.Bytes();
    *length = static_cast<ISC_SHORT>(text.size() < 32 ? text.size() : 32);
    std::memcpy(name, text.data(), static_cast<std::size_t>(*length));
  }
}

// A variable's layout and value: type, length, scale and subtype, then the
// null flag and, when not null, its data.
inline void WriteValue(Writer& out, const XSQLVAR& var) {
  out.Number<std::int16_t>(var.sqltype);
  out.Number<std::int16_t>(var.sqllen);
  out.Number<std::int16_t>(var.sqlscale);
  out.Number<std::int16_t>(var.sqlsubtype);
  const bool null = (var.sqltype & 1) != 0 && var.sqlind != nullptr && *var.sqlind < 0;
  out.Number<std::uint8_t>(null ? 1 : 0);
  if (!null) out.Bytes(std::string_view(var.sqldata, DataSize(var)));
}

// The layout alone, for a fetch the other side fills.
inline void WriteLayout(Writer& out, const XSQLVAR& var) {
  out.Number<std::int16_t>(var.sqltype);
  out.Number<std::int16_t>(var.sqllen);
  out.Number<std::int16_t>(var.sqlscale);
  out.Number<std::int16_t>(var.sqlsubtype);
}

}  // namespace bridge
