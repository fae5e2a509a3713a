// The Debian end of the test bridge: serves the fbclient.dll that runs under
// wine, one connection per thread of the Windows program, each request one
// call on libfbclient: a host:path string reaches the server, a plain path
// the embedded engine in this process.
// Usage: fbclient-bridge-host [--server PORT]
// Listens on a free loopback port and prints its number on the first line
// of standard output. With --server, a host in a database string without a
// port of its own gets PORT. Ends when its standard input closes: signals
// meet libfbclient's own handlers, which the shutdown refusal below keeps
// from ending anything.
#include <arpa/inet.h>
#include <ibase.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "bridge_wire.h"

namespace {

using bridge::Call;
using bridge::Reader;
using bridge::Writer;

// Written in main before any thread starts and only read afterwards, so it needs no lock. Empty
// when --server was not given.
std::string g_server_port;
// For bench/win64-speed (VORLACIM_BRIDGE_CALLS=FILE): the calls served and
// the time spent inside libfbclient, written when the host ends.
std::atomic<long long> g_calls{0};
std::atomic<long long> g_client_ns{0};

// A stream may hand over a message in pieces, so this repeats until `size` bytes are in. A closed
// peer (0) and an error (-1) both give false, possibly with part of the buffer filled.
bool ReadAll(int fd, char* to, std::size_t size) {
  while (size > 0) {
    const ssize_t got = recv(fd, to, size, 0);
    if (got <= 0) return false;
    to += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const char* from, std::size_t size) {
  while (size > 0) {
    // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and end the
    // process with all its other connections.
    const ssize_t sent = send(fd, from, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    from += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// An XSQLDA with its own buffers.
class Sqlda {
 public:
  // An XSQLDA is a header followed by its variables in one block, hence the byte vector. A count
  // of 0 or less still allocates one variable, so the header is valid memory, but sqln and sqld
  // then say 0.
  explicit Sqlda(int count)
      : memory_(XSQLDA_LENGTH(std::max(count, 1))), data_(static_cast<std::size_t>(std::max(count, 0))),
        nulls_(data_.size()) {
    get()->version = SQLDA_VERSION1;
    get()->sqln = static_cast<ISC_SHORT>(data_.size());
    get()->sqld = static_cast<ISC_SHORT>(data_.size());
  }
  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(memory_.data()); }
  XSQLVAR& var(int i) { return get()->sqlvar[i]; }

  // A variable as the other side laid it out; its value follows when
  // `with_value`.
  void Read(Reader& in, int i, bool with_value) {
    XSQLVAR& v = var(i);
    v.sqltype = in.Number<std::int16_t>();
    v.sqllen = in.Number<std::int16_t>();
    v.sqlscale = in.Number<std::int16_t>();
    v.sqlsubtype = in.Number<std::int16_t>();
    std::vector<char>& data = data_[static_cast<std::size_t>(i)];
    // The two extra bytes hold the length prefix of a VARCHAR value, which sqllen does not count.
    data.assign(static_cast<std::size_t>(v.sqllen) + 2, '\0');
    v.sqldata = data.data();
    v.sqlind = &nulls_[static_cast<std::size_t>(i)];
    *v.sqlind = 0;
    if (!with_value) return;
    // A nonzero byte marks NULL, and then no value bytes follow in the request.
    if (in.Number<std::uint8_t>() != 0) {
      *v.sqlind = -1;
      return;
    }
    const std::string value = in.Bytes();
    // Growing the buffer may move it, so sqldata has to be set again afterwards.
    if (value.size() > data.size()) data.resize(value.size());
    v.sqldata = data.data();
    std::memcpy(data.data(), value.data(), value.size());
  }

 private:
  // The order of these members matters: nulls_ takes its size from data_ during construction. The
  // outer vectors never grow later, so the pointers stored in sqlind stay valid.
  std::vector<char> memory_;
  std::vector<std::vector<char>> data_;
  std::vector<ISC_SHORT> nulls_;
};

// Wine names a drive path through the prefix's dosdevices ("c:" links to
// drive_c, "f:" to wherever the drive is): the real path has no colon for
// the client to take for a host's, and no links.
std::string RealPath(const std::string& path) {
  // A name that is not absolute stays as it is; realpath would resolve it against this process's
  // own directory.
  if (path.empty() || path[0] != '/') return path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    std::string resolved(real);
    std::free(real);
    return resolved;
  }
  // realpath fails when the last part does not exist, as with a database still to be created. The
  // folder is then resolved alone and the last part put back: with /p/c: linked to /p/drive_c,
  // /p/c:/new.fdb becomes /p/drive_c/new.fdb.
  const std::size_t slash = path.rfind('/');
  if (slash == 0 || slash == std::string::npos) return path;
  const std::string folder = RealPath(path.substr(0, slash));
  return folder == path.substr(0, slash) ? path : folder + path.substr(slash);
}

// A database string as libfbclient takes it here: the path made real, and a
// host without a port of its own given --server's.
std::string ForClient(const std::string& name) {
  // A colon in second place belongs to a drive letter, so a host needs at least two characters.
  // With --server 4000, "srv:/d/x.fdb" becomes "srv/4000:/d/x.fdb" if /d/x.fdb has no links, while
  // "srv/3050:/d/x.fdb" keeps its port.
  const std::size_t colon = name.find(':');
  if (colon == std::string::npos || colon < 2 || name[0] == '/') return RealPath(name);
  std::string host = name.substr(0, colon);
  if (!g_server_port.empty() && host.find('/') == std::string::npos) host += "/" + g_server_port;
  return host + ":" + RealPath(name.substr(colon + 1));
}

// Opens the reply of the calls that report a status; handles and data come after it, in an order
// that is part of the wire format.
void Answer(Writer& out, ISC_STATUS rc, const ISC_STATUS* status) {
  out.Number<std::int64_t>(rc);
  bridge::WriteStatus(out, status);
}

// The fields go out unconverted, so the month still counts from 0 and the year from 1900.
void WriteTm(Writer& out, const std::tm& parts) {
  for (int field : {parts.tm_sec, parts.tm_min, parts.tm_hour, parts.tm_mday, parts.tm_mon, parts.tm_year,
                    parts.tm_wday, parts.tm_yday, parts.tm_isdst}) {
    out.Number<std::int32_t>(field);
  }
}

// sqld is the number of columns or parameters, sqln the number there is room for. The full count
// is sent even when fewer descriptions follow: with 5 columns and room for 1, the reply says 5 and
// describes one, so the caller can come back with more room.
void Describe(Writer& out, XSQLDA* da) {
  out.Number<std::int16_t>(da->sqld);
  for (int i = 0; i < da->sqld && i < da->sqln; ++i) bridge::WriteDescription(out, da->sqlvar[i]);
}

// One request; its answer in `out`.
void Serve(Reader& in, Writer& out) {
  ISC_STATUS_ARRAY status = {};
  const auto call = static_cast<Call>(in.Number<std::uint8_t>());
  // Each case reads its fields into variables, one statement at a time, in the order the request
  // holds them. Reading them inside the argument list of the call would leave that order to the
  // compiler.
  switch (call) {
    case Call::Attach: {
      const std::string name = ForClient(in.Bytes());
      const std::string dpb = in.Bytes();
      // libfbclient refuses to attach into a handle that is not 0.
      isc_db_handle db = 0;
      const ISC_STATUS rc = isc_attach_database(status, 0, name.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
      Answer(out, rc, status);
      out.Number<std::uint32_t>(db);
      return;
    }
    case Call::Detach:
    case Call::Commit:
    case Call::Rollback:
    case Call::CloseBlob: {
      // These four take one handle and give it back. libfbclient sets it to 0 on success, and the
      // reply lets the caller's copy follow.
      FB_API_HANDLE handle = in.Number<std::uint32_t>();
      const ISC_STATUS rc = call == Call::Detach     ? isc_detach_database(status, &handle)
                            : call == Call::Commit   ? isc_commit_transaction(status, &handle)
                            : call == Call::Rollback ? isc_rollback_transaction(status, &handle)
                                                     : isc_close_blob(status, &handle);
      Answer(out, rc, status);
      out.Number<std::uint32_t>(handle);
      return;
    }
    case Call::StartTransaction: {
      isc_db_handle db = in.Number<std::uint32_t>();
      const std::string tpb = in.Bytes();
      isc_tr_handle tr = 0;
      // The count of 1 covers a single group of database handle, TPB length and TPB, so a
      // transaction here spans one database.
      const ISC_STATUS rc =
          isc_start_transaction(status, &tr, 1, &db, static_cast<unsigned short>(tpb.size()), tpb.data());
      Answer(out, rc, status);
      out.Number<std::uint32_t>(tr);
      return;
    }
    case Call::AllocateStatement: {
      isc_db_handle db = in.Number<std::uint32_t>();
      isc_stmt_handle statement = 0;
      const ISC_STATUS rc = isc_dsql_allocate_statement(status, &db, &statement);
      Answer(out, rc, status);
      out.Number<std::uint32_t>(statement);
      return;
    }
    case Call::Prepare: {
      isc_tr_handle tr = in.Number<std::uint32_t>();
      isc_stmt_handle statement = in.Number<std::uint32_t>();
      // The length travels apart from the text because 0 has a meaning of its own: libfbclient
      // then reads up to the terminating NUL, which c_str() supplies.
      const auto length = in.Number<std::uint16_t>();
      const std::string sql = in.Bytes();
      const auto dialect = in.Number<std::uint16_t>();
      // A negative count stands for no XSQLDA at all: libfbclient gets a null pointer and the
      // reply carries no description. A count of 0 still gets the number of columns back.
      const auto count = in.Number<std::int16_t>();
      Sqlda da(count);
      const ISC_STATUS rc =
          isc_dsql_prepare(status, &tr, &statement, length, sql.c_str(), dialect, count >= 0 ? da.get() : nullptr);
      Answer(out, rc, status);
      if (count >= 0) Describe(out, da.get());
      return;
    }
    case Call::Describe:
    case Call::DescribeBind: {
      isc_stmt_handle statement = in.Number<std::uint32_t>();
      const auto dialect = in.Number<std::uint16_t>();
      const auto count = in.Number<std::int16_t>();
      Sqlda da(count);
      // The first describes the columns of the result, the second the "?" parameters; both replies
      // have the same shape.
      const ISC_STATUS rc = call == Call::Describe ? isc_dsql_describe(status, &statement, dialect, da.get())
                                                   : isc_dsql_describe_bind(status, &statement, dialect, da.get());
      Answer(out, rc, status);
      Describe(out, da.get());
      return;
    }
    case Call::Execute: {
      isc_tr_handle tr = in.Number<std::uint32_t>();
      isc_stmt_handle statement = in.Number<std::uint32_t>();
      const auto dialect = in.Number<std::uint16_t>();
      const auto count = in.Number<std::int16_t>();
      Sqlda da(count);
      // `da` owns the value buffers, so it must live until the execute call has returned.
      for (int i = 0; i < count; ++i) da.Read(in, i, true);
      const ISC_STATUS rc = isc_dsql_execute(status, &tr, &statement, dialect, count >= 0 ? da.get() : nullptr);
      Answer(out, rc, status);
      out.Number<std::uint32_t>(tr);
      return;
    }
    case Call::ExecuteImmediate: {
      isc_db_handle db = in.Number<std::uint32_t>();
      isc_tr_handle tr = in.Number<std::uint32_t>();
      const auto length = in.Number<std::uint16_t>();
      const std::string sql = in.Bytes();
      const auto dialect = in.Number<std::uint16_t>();
      const ISC_STATUS rc = isc_dsql_execute_immediate(status, &db, &tr, length, sql.c_str(), dialect, nullptr);
      Answer(out, rc, status);
      // A statement run this way can change either handle: CREATE DATABASE yields a new
      // attachment, and SET TRANSACTION a new transaction.
      out.Number<std::uint32_t>(db);
      out.Number<std::uint32_t>(tr);
      return;
    }
    case Call::Fetch: {
      isc_stmt_handle statement = in.Number<std::uint32_t>();
      const auto dialect = in.Number<std::uint16_t>();
      const auto count = in.Number<std::int16_t>();
      Sqlda da(count);
      // Only the layout comes in; Read still gives each column the buffer and null indicator that
      // the fetch writes to.
      for (int i = 0; i < count; ++i) da.Read(in, i, false);
      const ISC_STATUS rc = isc_dsql_fetch(status, &statement, dialect, da.get());
      Answer(out, rc, status);
      // Nonzero is either an error or 100, the end of the rows. No row follows in both cases, and
      // the caller tells them apart by the code.
      if (rc != 0) return;
      for (int i = 0; i < count; ++i) {
        const XSQLVAR& v = da.var(i);
        // The lowest bit of sqltype says whether the column may be NULL (448 is a VARCHAR that may
        // not, 449 one that may), and only then does the indicator count.
        const bool null = (v.sqltype & 1) != 0 && *v.sqlind < 0;
        out.Number<std::uint8_t>(null ? 1 : 0);
        if (!null) out.Bytes(std::string_view(v.sqldata, bridge::DataSize(v)));
      }
      return;
    }
    case Call::FreeStatement: {
      isc_stmt_handle statement = in.Number<std::uint32_t>();
      const auto option = in.Number<std::uint16_t>();
      const ISC_STATUS rc = isc_dsql_free_statement(status, &statement, option);
      Answer(out, rc, status);
      // DSQL_close ends just the cursor and keeps the handle, while DSQL_drop frees the statement
      // and zeroes it, so the caller needs the value back.
      out.Number<std::uint32_t>(statement);
      return;
    }
    case Call::OpenBlob: {
      isc_db_handle db = in.Number<std::uint32_t>();
      isc_tr_handle tr = in.Number<std::uint32_t>();
      ISC_QUAD id{};
      const std::string id_bytes = in.Bytes();
      // Copies no more than the size of the ID; a shorter string leaves the remaining bytes 0.
      std::memcpy(&id, id_bytes.data(), std::min(sizeof id, id_bytes.size()));
      const std::string bpb = in.Bytes();
      isc_blob_handle blob = 0;
      const ISC_STATUS rc = isc_open_blob2(status, &db, &tr, &blob, &id, static_cast<ISC_USHORT>(bpb.size()),
                                           reinterpret_cast<const ISC_UCHAR*>(bpb.data()));
      Answer(out, rc, status);
      out.Number<std::uint32_t>(blob);
      return;
    }
    case Call::GetSegment: {
      isc_blob_handle blob = in.Number<std::uint32_t>();
      const auto size = in.Number<std::uint16_t>();
      std::string buffer(size, '\0');
      unsigned short got = 0;
      const ISC_STATUS rc = isc_get_segment(status, &blob, &got, size, buffer.data());
      Answer(out, rc, status);
      // Sent whatever rc is: a segment larger than the buffer arrives in pieces, each reported
      // with a nonzero code although its bytes are valid.
      out.Bytes(std::string_view(buffer.data(), got));
      return;
    }
    case Call::Interpret:
    case Call::SqlCode: {
      // A status vector points at its texts, so they need an owner here for as long as the vector
      // is used. A deque keeps its elements in place as it grows.
      std::deque<std::string> strings;
      ISC_STATUS_ARRAY vector = {};
      bridge::ReadStatus(in, vector, strings);
      if (call == Call::SqlCode) {
        out.Number<std::int64_t>(isc_sqlcode(vector));
        return;
      }
      std::string buffer(in.Number<std::uint32_t>(), '\0');
      const ISC_STATUS* at = vector;
      const ISC_LONG length = fb_interpret(buffer.data(), static_cast<unsigned>(buffer.size()), &at);
      out.Number<std::int64_t>(length);
      out.Bytes(length > 0 ? std::string_view(buffer.c_str()) : std::string_view());
      // fb_interpret advances `at` past what it turned into text. An address here means nothing to
      // the caller, so the reply gives the distance in vector entries.
      out.Number<std::uint32_t>(static_cast<std::uint32_t>(at - vector));
      return;
    }
    case Call::DecodeDate: {
      // Decoding has no status to report, so the reply is just the fields.
      const ISC_DATE date = in.Number<std::int32_t>();
      std::tm parts{};
      isc_decode_sql_date(&date, &parts);
      WriteTm(out, parts);
      return;
    }
    case Call::DecodeTime: {
      const ISC_TIME time = in.Number<std::uint32_t>();
      std::tm parts{};
      isc_decode_sql_time(&time, &parts);
      WriteTm(out, parts);
      return;
    }
    case Call::ShutdownCallback: {
      // The program's callback cannot be called across; the one data/
      // registers refuses a shutdown asked for by a signal, and so does
      // this one, for the engine in this process.
      const int mask = in.Number<std::int32_t>();
      const ISC_STATUS rc = fb_shutdown_callback(
          status,
          [](const int reason, const int asked, void*) {
            // A nonzero result refuses. Only the confirmation phase can be refused, and a shutdown
            // for any other reason than a signal goes ahead.
            return (asked & fb_shut_confirmation) != 0 && reason == fb_shutrsn_signal ? 1 : 0;
          },
          mask, nullptr);
      Answer(out, rc, status);
      return;
    }
  }
  // Connection catches this and closes the socket without an answer.
  throw std::runtime_error("bridge: unknown call " + std::to_string(static_cast<int>(call)));
}

// Serves one socket, strictly one answer after each request, until the peer closes it, a transfer
// fails or a request throws. Messages both ways are a 32-bit length and then the body; the length
// is in native byte order, which suits two ends on one machine.
void Connection(int fd) {
  const int on = 1;
  // Short messages that wait for each other would otherwise risk being held back by Nagle's
  // algorithm.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  for (;;) {
    std::uint32_t size = 0;
    if (!ReadAll(fd, reinterpret_cast<char*>(&size), sizeof size)) break;
    std::string request(size, '\0');
    if (!ReadAll(fd, request.data(), size)) break;
    Writer out;
    try {
      Reader in(request);
      const auto started = std::chrono::steady_clock::now();
      Serve(in, out);
      // The clock covers all of Serve, so decoding the fields and building the reply count too.
      // Time is summed over the threads and can exceed the time elapsed; a request that throws is
      // not counted.
      g_client_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
      ++g_calls;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "fbclient-bridge-host: %s\n", e.what());
      break;
    }
    // Length and body are joined so that they leave in one write.
    const std::uint32_t length = static_cast<std::uint32_t>(out.Frame().size());
    std::string frame(reinterpret_cast<const char*>(&length), sizeof length);
    frame += out.Frame();
    if (!WriteAll(fd, frame.data(), frame.size())) break;
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--server") {
    g_server_port = argv[2];
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: fbclient-bridge-host [--server PORT]\n");
    return 2;
  }
  // The terminal's Ctrl+C is for the program under wine, which stops its
  // run between orders; this process goes when the script ends it.
  signal(SIGINT, SIG_IGN);
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the zeroed address is 0, which makes the system choose a free one; getsockname
  // then puts the chosen port in `address`.
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 64) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("fbclient-bridge-host");
    return 1;
  }
  std::printf("%u\n", ntohs(address.sin_port));
  // Output to a pipe is buffered, so without the flush a script waiting for the port would see
  // nothing.
  std::fflush(stdout);
  std::thread([] {
    char byte;
    // The bytes themselves are ignored; end of input or an error ends the loop, and with it the
    // process.
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    if (const char* calls = std::getenv("VORLACIM_BRIDGE_CALLS")) {
      if (FILE* out = std::fopen(calls, "a")) {
        // One line is appended per run, calls and then seconds: 1500000000 ns is written as 1.500.
        std::fprintf(out, "%lld %.3f\n", g_calls.load(), static_cast<double>(g_client_ns.load()) / 1e9);
        std::fclose(out);
      }
    }
    // _exit skips the destructors of globals, which the detached connection threads may still be
    // using.
    _exit(0);
  }).detach();
  for (;;) {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    // Nothing joins these threads; each owns its descriptor and closes it when Connection ends.
    std::thread(Connection, fd).detach();
  }
}
