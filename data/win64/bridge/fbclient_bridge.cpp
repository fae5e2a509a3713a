// fbclient.dll for the tests under wine: every client call data/ makes goes
// over a loopback socket to fbclient-bridge-host, a Debian process that
// makes it on the real libfbclient. One socket per thread of the program,
// so the read-ahead's attachment runs beside the main one as it does with
// the real client. A drive path in a database string becomes the prefix's
// own Unix path, found as Windows finds it (letter case ignored), so that
// "127.0.0.1:C:\norbiqua\dados\norbiqua.bd" opens
// $WINEPREFIX/drive_c/norbiqua/dados/norbiqua.bd.
// The host's port comes from VORLACIM_BRIDGE_PORT (scripts/win64-run).
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <string>
#include <type_traits>

#include "bridge_wire.h"
#include "start_transaction_args.h"

namespace {

using bridge::Call;
using bridge::Reader;
using bridge::Writer;

// FB_API_HANDLE is an unsigned int at 64 bits and a pointer at 32; either
// way it holds the host's 32-bit handle.
std::uint32_t Wire(FB_API_HANDLE handle) { return static_cast<std::uint32_t>((std::uintptr_t)handle); }
FB_API_HANDLE Handle(std::uint32_t value) { return (FB_API_HANDLE)(std::uintptr_t)value; }

// Per thread, made on first use and never destroyed: a thread_local with a
// destructor in a DLL hangs the program's exit under wine. The socket and
// the strings go with the process.

// Strings of the status vectors handed out on this thread: a caller reads
// them after the call (and interprets them with further calls), so the
// latest ones are kept.
std::deque<std::string>& Strings() {
  thread_local std::deque<std::string>* strings = nullptr;
  if (strings == nullptr) strings = new std::deque<std::string>;
  return *strings;
}

class Link {
 public:
  // The answer to one request; false when the host cannot be reached.
  bool Exchange(const std::string& request, std::string& answer) {
    if (socket_ == INVALID_SOCKET && !Connect()) return false;
    // One send and, mostly, one receive a call: each socket call under wine
    // is a trip through wineserver.
    const auto size = static_cast<std::uint32_t>(request.size());
    std::string frame(reinterpret_cast<const char*>(&size), sizeof size);
    frame += request;
    if (!Send(frame.data(), frame.size())) return Drop();
    while (pending_.size() < sizeof(std::uint32_t) || pending_.size() < sizeof(std::uint32_t) + Length()) {
      char buffer[65536];
      const int got = recv(socket_, buffer, sizeof buffer, 0);
      if (got <= 0) return Drop();
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t length = Length();
    answer.assign(pending_, sizeof(std::uint32_t), length);
    pending_.erase(0, sizeof(std::uint32_t) + length);
    return true;
  }

 private:
  bool Connect() {
    static const bool started = [] {
      WSADATA data;
      return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    const char* port = std::getenv("VORLACIM_BRIDGE_PORT");
    if (!started || port == nullptr) return false;
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(std::atoi(port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket_ == INVALID_SOCKET || connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      return Drop();
    }
    const BOOL on = TRUE;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return true;
  }
  bool Drop() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
    pending_.clear();
    return false;
  }
  bool Send(const char* from, std::size_t size) {
    while (size > 0) {
      const int sent = send(socket_, from, static_cast<int>(size), 0);
      if (sent <= 0) return false;
      from += sent;
      size -= static_cast<std::size_t>(sent);
    }
    return true;
  }
  std::uint32_t Length() const {
    std::uint32_t length = 0;
    std::memcpy(&length, pending_.data(), sizeof length);
    return length;
  }
  SOCKET socket_ = INVALID_SOCKET;
  std::string pending_;  // received, not yet taken
};

Link& ThreadLink() {
  thread_local Link* link = nullptr;
  if (link == nullptr) link = new Link;
  return *link;
}

Writer Request(Call call) {
  Writer out;
  out.Number<std::uint8_t>(static_cast<std::uint8_t>(call));
  return out;
}

// A call that answers with a status vector: its return code, the vector in
// the caller's array, then `rest` reads the call's own results. A host that
// cannot be reached is a lost network link, as for a server gone.
template <typename Rest>
ISC_STATUS Exchange(ISC_STATUS* status, const Writer& request, Rest rest) {
  std::string answer;
  if (!ThreadLink().Exchange(request.Frame(), answer)) {
    status[0] = isc_arg_gds;
    status[1] = isc_network_error;
    status[2] = isc_arg_string;
    status[3] = reinterpret_cast<ISC_STATUS>("fbclient-bridge-host");
    status[4] = isc_arg_end;
    return status[1];
  }
  std::deque<std::string>& strings = Strings();
  if (strings.size() > 512) strings.erase(strings.begin(), strings.begin() + 256);
  Reader in(answer);
  const auto rc = static_cast<ISC_STATUS>(in.Number<std::int64_t>());
  bridge::ReadStatus(in, status, strings);
  if constexpr (std::is_invocable_v<Rest, Reader&, ISC_STATUS>) {
    rest(in, rc);
  } else {
    rest(in);
  }
  return rc;
}

ISC_STATUS Exchange(ISC_STATUS* status, const Writer& request) {
  return Exchange(status, request, [](Reader&) {});
}

// The answer of a call without a status vector; empty when the host is gone.
std::string Answer(const Writer& request) {
  std::string answer;
  ThreadLink().Exchange(request.Frame(), answer);
  return answer;
}

// A drive path as the prefix's Unix path; anything else as it is.
std::string UnixPath(const std::string& windows_path) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  static const auto to_unix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) return windows_path;
  // The texts are Windows-1252 bytes, as the real client takes them.
  const int n = MultiByteToWideChar(1252, 0, windows_path.data(), static_cast<int>(windows_path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(1252, 0, windows_path.data(), static_cast<int>(windows_path.size()), wide.data(), n);
  char* unix_path = to_unix(wide.c_str());
  if (unix_path == nullptr) return windows_path;
  std::string mapped(unix_path);
  HeapFree(GetProcessHeap(), 0, unix_path);
  return mapped;
}

bool IsDrivePath(const std::string& text) {
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
         (text[2] == '\\' || text[2] == '/');
}

// "host:C:\path" keeps its host; "C:\path" stays a plain path for the
// embedded engine.
std::string DatabaseForHost(const std::string& name) {
  if (IsDrivePath(name)) return UnixPath(name);
  const std::size_t colon = name.find(':');
  if (colon != std::string::npos && colon >= 2 && IsDrivePath(name.substr(colon + 1))) {
    return name.substr(0, colon + 1) + UnixPath(name.substr(colon + 1));
  }
  return name;
}

void ReadTm(const std::string& answer, void* to) {
  std::tm parts{};
  if (!answer.empty()) {
    Reader in(answer);
    for (int* field : {&parts.tm_sec, &parts.tm_min, &parts.tm_hour, &parts.tm_mday, &parts.tm_mon, &parts.tm_year,
                       &parts.tm_wday, &parts.tm_yday, &parts.tm_isdst}) {
      *field = in.Number<std::int32_t>();
    }
  }
  std::memcpy(to, &parts, sizeof parts);
}

void ReadDescribed(Reader& in, XSQLDA* da) {
  const auto described = in.Number<std::int16_t>();
  da->sqld = described;
  for (int i = 0; i < described && i < da->sqln; ++i) bridge::ReadDescription(in, da->sqlvar[i]);
}

std::string Text(unsigned short length, const ISC_SCHAR* text) {
  return length != 0 ? std::string(text, length) : std::string(text);
}

}  // namespace

extern "C" {

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS* status, short length, const ISC_SCHAR* name,
                                                                 isc_db_handle* db, short dpb_length, const ISC_SCHAR* dpb) {
  Writer out = Request(Call::Attach);
  out.Bytes(DatabaseForHost(Text(static_cast<unsigned short>(length), name)));
  out.Bytes(std::string_view(dpb, static_cast<std::size_t>(dpb_length > 0 ? dpb_length : 0)));
  return Exchange(status, out, [&](Reader& in) { *db = Handle(in.Number<std::uint32_t>()); });
}

static ISC_STATUS OnHandle(Call call, ISC_STATUS* status, FB_API_HANDLE* handle) {
  Writer out = Request(call);
  out.Number<std::uint32_t>(Wire(*handle));
  return Exchange(status, out, [&](Reader& in) { *handle = Handle(in.Number<std::uint32_t>()); });
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS* status, isc_db_handle* db) {
  return OnHandle(Call::Detach, status, db);
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* tr) {
  return OnHandle(Call::Commit, status, tr);
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* tr) {
  return OnHandle(Call::Rollback, status, tr);
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_close_blob(ISC_STATUS* status, isc_blob_handle* blob) {
  return OnHandle(Call::CloseBlob, status, blob);
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* status, isc_tr_handle* tr,
                                                                         short count, ...) {
  va_list args;
  va_start(args, count);
  vorlacim::client::OneDatabase one;
  const bool taken = vorlacim::client::TakeOneDatabase(status, count, args, one);
  va_end(args);
  if (!taken) return status[1];
  Writer out = Request(Call::StartTransaction);
  out.Number<std::uint32_t>(Wire(*one.db));
  out.Bytes(std::string_view(one.tpb, static_cast<std::size_t>(one.tpb_length)));
  return Exchange(status, out, [&](Reader& in) { *tr = Handle(in.Number<std::uint32_t>()); });
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS* status, isc_db_handle* db,
                                                                        isc_stmt_handle* statement) {
  Writer out = Request(Call::AllocateStatement);
  out.Number<std::uint32_t>(Wire(*db));
  return Exchange(status, out, [&](Reader& in) { *statement = Handle(in.Number<std::uint32_t>()); });
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* tr,
                                                             isc_stmt_handle* statement, unsigned short length,
                                                             const ISC_SCHAR* sql, unsigned short dialect, XSQLDA* da) {
  Writer out = Request(Call::Prepare);
  out.Number<std::uint32_t>(Wire(*tr));
  out.Number<std::uint32_t>(Wire(*statement));
  out.Number<std::uint16_t>(length);
  out.Bytes(Text(length, sql));
  out.Number<std::uint16_t>(dialect);
  out.Number<std::int16_t>(da != nullptr ? da->sqln : -1);
  return Exchange(status, out, [&](Reader& in) {
    if (da != nullptr) ReadDescribed(in, da);
  });
}

static ISC_STATUS DescribeCall(Call call, ISC_STATUS* status, isc_stmt_handle* statement, unsigned short dialect,
                               XSQLDA* da) {
  Writer out = Request(call);
  out.Number<std::uint32_t>(Wire(*statement));
  out.Number<std::uint16_t>(dialect);
  out.Number<std::int16_t>(da->sqln);
  return Exchange(status, out, [&](Reader& in) { ReadDescribed(in, da); });
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_dsql_describe(ISC_STATUS* status, isc_stmt_handle* statement,
                                                              unsigned short dialect, XSQLDA* da) {
  return DescribeCall(Call::Describe, status, statement, dialect, da);
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_dsql_describe_bind(ISC_STATUS* status, isc_stmt_handle* statement,
                                                                   unsigned short dialect, XSQLDA* da) {
  return DescribeCall(Call::DescribeBind, status, statement, dialect, da);
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* tr,
                                                             isc_stmt_handle* statement, unsigned short dialect,
                                                             const XSQLDA* in_da) {
  Writer out = Request(Call::Execute);
  out.Number<std::uint32_t>(Wire(*tr));
  out.Number<std::uint32_t>(Wire(*statement));
  out.Number<std::uint16_t>(dialect);
  out.Number<std::int16_t>(in_da != nullptr ? in_da->sqld : -1);
  for (int i = 0; in_da != nullptr && i < in_da->sqld; ++i) bridge::WriteValue(out, in_da->sqlvar[i]);
  return Exchange(status, out, [&](Reader& in) { *tr = Handle(in.Number<std::uint32_t>()); });
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS* status, isc_db_handle* db,
                                                                       isc_tr_handle* tr, unsigned short length,
                                                                       const ISC_SCHAR* sql, unsigned short dialect,
                                                                       const XSQLDA* in_da) {
  if (in_da != nullptr) {  // data/ passes no parameters here
    status[0] = isc_arg_gds;
    status[1] = isc_dsql_sqlda_err;
    status[2] = isc_arg_end;
    return status[1];
  }
  Writer out = Request(Call::ExecuteImmediate);
  out.Number<std::uint32_t>(Wire(*db));
  out.Number<std::uint32_t>(Wire(*tr));
  out.Number<std::uint16_t>(length);
  out.Bytes(Text(length, sql));
  out.Number<std::uint16_t>(dialect);
  return Exchange(status, out, [&](Reader& in) {
    *db = Handle(in.Number<std::uint32_t>());
    *tr = Handle(in.Number<std::uint32_t>());
  });
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* statement,
                                                           unsigned short dialect, const XSQLDA* da) {
  Writer out = Request(Call::Fetch);
  out.Number<std::uint32_t>(Wire(*statement));
  out.Number<std::uint16_t>(dialect);
  out.Number<std::int16_t>(da->sqld);
  for (int i = 0; i < da->sqld; ++i) bridge::WriteLayout(out, da->sqlvar[i]);
  return Exchange(status, out, [&](Reader& in, ISC_STATUS rc) {
    if (rc != 0) return;
    for (int i = 0; i < da->sqld; ++i) {
      XSQLVAR& var = const_cast<XSQLVAR&>(da->sqlvar[i]);
      const bool null = in.Number<std::uint8_t>() != 0;
      if (var.sqlind != nullptr) *var.sqlind = null ? -1 : 0;
      if (null) continue;
      const std::string value = in.Bytes();
      const std::size_t room = static_cast<std::size_t>(var.sqllen) + ((var.sqltype & ~1) == SQL_VARYING ? 2 : 0);
      std::memcpy(var.sqldata, value.data(), std::min(room, value.size()));
    }
  });
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* statement,
                                                                    unsigned short option) {
  Writer out = Request(Call::FreeStatement);
  out.Number<std::uint32_t>(Wire(*statement));
  out.Number<std::uint16_t>(option);
  return Exchange(status, out, [&](Reader& in) { *statement = Handle(in.Number<std::uint32_t>()); });
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr,
                                                           isc_blob_handle* blob, ISC_QUAD* id, ISC_USHORT bpb_length,
                                                           const ISC_UCHAR* bpb) {
  Writer out = Request(Call::OpenBlob);
  out.Number<std::uint32_t>(Wire(*db));
  out.Number<std::uint32_t>(Wire(*tr));
  out.Bytes(std::string_view(reinterpret_cast<const char*>(id), sizeof *id));
  out.Bytes(std::string_view(reinterpret_cast<const char*>(bpb), bpb != nullptr ? bpb_length : 0));
  return Exchange(status, out, [&](Reader& in) { *blob = Handle(in.Number<std::uint32_t>()); });
}

__declspec(dllexport) ISC_STATUS ISC_EXPORT isc_get_segment(ISC_STATUS* status, isc_blob_handle* blob,
                                                            unsigned short* got, unsigned short size,
                                                            ISC_SCHAR* buffer) {
  Writer out = Request(Call::GetSegment);
  out.Number<std::uint32_t>(Wire(*blob));
  out.Number<std::uint16_t>(size);
  return Exchange(status, out, [&](Reader& in) {
    const std::string segment = in.Bytes();
    const std::size_t kept = std::min<std::size_t>(segment.size(), size);
    std::memcpy(buffer, segment.data(), kept);
    *got = static_cast<unsigned short>(kept);
  });
}

__declspec(dllexport) void ISC_EXPORT isc_decode_sql_date(const ISC_DATE* date, void* parts) {
  Writer out = Request(Call::DecodeDate);
  out.Number<std::int32_t>(*date);
  ReadTm(Answer(out), parts);
}

__declspec(dllexport) void ISC_EXPORT isc_decode_sql_time(const ISC_TIME* time, void* parts) {
  Writer out = Request(Call::DecodeTime);
  out.Number<std::uint32_t>(*time);
  ReadTm(Answer(out), parts);
}

// The host interprets the rest of the vector and says how many slots that
// took, so *vector moves on as the real client moves it.
__declspec(dllexport) ISC_LONG ISC_EXPORT fb_interpret(ISC_SCHAR* buffer, unsigned int size, const ISC_STATUS** vector) {
  Writer out = Request(Call::Interpret);
  bridge::WriteStatus(out, *vector);
  out.Number<std::uint32_t>(size);
  const std::string answer = Answer(out);
  if (answer.empty() || size == 0) return 0;
  Reader in(answer);
  const auto length = static_cast<ISC_LONG>(in.Number<std::int64_t>());
  const std::string text = in.Bytes();
  const auto consumed = in.Number<std::uint32_t>();
  if (length <= 0) return length;
  const std::size_t kept = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), kept);
  buffer[kept] = '\0';
  *vector += consumed;
  return length;
}

__declspec(dllexport) ISC_LONG ISC_EXPORT isc_sqlcode(const ISC_STATUS* status) {
  Writer out = Request(Call::SqlCode);
  bridge::WriteStatus(out, status);
  const std::string answer = Answer(out);
  if (answer.empty()) return -902;
  Reader in(answer);
  return static_cast<ISC_LONG>(in.Number<std::int64_t>());
}

// The program's callback stays here; the host registers one that refuses a
// shutdown asked for by a signal, the only one data/ registers.
__declspec(dllexport) ISC_STATUS ISC_EXPORT fb_shutdown_callback(ISC_STATUS* status, FB_SHUTDOWN_CALLBACK,
                                                                 const int mask, void*) {
  Writer out = Request(Call::ShutdownCallback);
  out.Number<std::int32_t>(mask);
  return Exchange(status, out);
}

}  // extern "C"
