#include "client_entry_points.h"

#include <ibase.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstring>

#include "client_library.h"
#include "win64/start_transaction_args.h"

namespace vorlacim::client {
namespace {

// Pointers typed by ibase.h's own declarations, so a signature can never
// drift from the header the rest of data/ is compiled against.
struct EntryPoints {
  // The leading :: picks the header's function and not the member of the same name. After a
  // successful resolve, only isc_interprete and fb_shutdown_callback can still be null.
  decltype(&::fb_interpret) fb_interpret = nullptr;
  decltype(&::fb_shutdown_callback) fb_shutdown_callback = nullptr;
  decltype(&::isc_attach_database) isc_attach_database = nullptr;
  decltype(&::isc_close_blob) isc_close_blob = nullptr;
  decltype(&::isc_commit_transaction) isc_commit_transaction = nullptr;
  decltype(&::isc_decode_sql_date) isc_decode_sql_date = nullptr;
  decltype(&::isc_decode_sql_time) isc_decode_sql_time = nullptr;
  decltype(&::isc_detach_database) isc_detach_database = nullptr;
  decltype(&::isc_dsql_allocate_statement) isc_dsql_allocate_statement = nullptr;
  decltype(&::isc_dsql_describe) isc_dsql_describe = nullptr;
  decltype(&::isc_dsql_describe_bind) isc_dsql_describe_bind = nullptr;
  decltype(&::isc_dsql_execute) isc_dsql_execute = nullptr;
  decltype(&::isc_dsql_execute_immediate) isc_dsql_execute_immediate = nullptr;
  decltype(&::isc_dsql_fetch) isc_dsql_fetch = nullptr;
  decltype(&::isc_dsql_free_statement) isc_dsql_free_statement = nullptr;
  decltype(&::isc_dsql_prepare) isc_dsql_prepare = nullptr;
  decltype(&::isc_get_segment) isc_get_segment = nullptr;
  // gds32.dll's older form of fb_interpret, declared deprecated in ibase.h.
  ISC_LONG(ISC_EXPORT* isc_interprete)(ISC_SCHAR*, ISC_STATUS**) = nullptr;
  decltype(&::isc_open_blob2) isc_open_blob2 = nullptr;
  decltype(&::isc_rollback_transaction) isc_rollback_transaction = nullptr;
  decltype(&::isc_sqlcode) isc_sqlcode = nullptr;
  decltype(&::isc_start_transaction) isc_start_transaction = nullptr;
};

// Written by ResolveEntryPoints before g_resolved is set and only read afterwards, so readers take
// no lock.
EntryPoints g_entry;
// Set with release and read with acquire: a thread that sees true also sees the whole of g_entry.
// With relaxed order it could see the flag and still read null pointers.
std::atomic<bool> g_resolved{false};

// A call before the programs loaded the client loads it with the default
// names; a failure then reaches the caller as the run's failure.
const EntryPoints& Entry() {
  // Several threads may get here at once; LoadClientLibrary holds a mutex and checks again, so one
  // loads and the others return. It throws when no client will serve, so the line below is reached
  // only with a filled table.
  if (!g_resolved.load(std::memory_order_acquire)) LoadClientLibrary();
  return g_entry;
}

// Returns false when the name is missing and leaves the pointer null, which is how the optional
// functions are recognised later.
template <typename Pointer>
bool Resolve(const FindEntry& find, Pointer& pointer, const char* name) {
  // The look-up hands back an untyped address; the type comes from the
  // declaration the client is built to.
  pointer = reinterpret_cast<Pointer>(find(name));
  return pointer != nullptr;
}

// gds32.dll has no fb_interpret: its older isc_interprete writes into a
// buffer of unstated size, so it gets a large one of its own.
ISC_LONG ISC_EXPORT InterpretWithOldCall(ISC_SCHAR* buffer, unsigned int size, const ISC_STATUS** vector) {
  // Zeroed so that the strlen below finds an end even if the call writes nothing.
  std::array<ISC_SCHAR, 4096> own{};
  // The older signature lacks the const. The call moves `*vector` on to the next message, so the
  // caller's loop works as it does with fb_interpret.
  const ISC_LONG length = g_entry.isc_interprete(own.data(), const_cast<ISC_STATUS**>(vector));
  // Zero means there are no more messages and is passed on as it is, with the caller's buffer
  // untouched.
  if (length <= 0 || size == 0) return length;
  // Clips to the caller's buffer and leaves room for the final zero: a 600-byte message into a
  // buffer of 512 keeps 511 bytes, and 511 is returned instead of 600.
  const std::size_t kept = std::min<std::size_t>(std::strlen(own.data()), size - 1);
  std::memcpy(buffer, own.data(), kept);
  buffer[kept] = '\0';
  return static_cast<ISC_LONG>(kept);
}

}  // namespace

// Fills a local table first, so a DLL that lacks a function leaves g_entry and g_resolved as they
// were and the loader can go on to the next file.
std::string ResolveEntryPoints(const FindEntry& find) {
  EntryPoints found;
// Uses one token both as the member and as the name looked up, so the two cannot differ. The first
// missing name ends the function and is its result.
#define VORLACIM_REQUIRE(name) \
  if (!Resolve(find, found.name, #name)) return #name;
  VORLACIM_REQUIRE(isc_attach_database)
  VORLACIM_REQUIRE(isc_close_blob)
  VORLACIM_REQUIRE(isc_commit_transaction)
  VORLACIM_REQUIRE(isc_decode_sql_date)
  VORLACIM_REQUIRE(isc_decode_sql_time)
  VORLACIM_REQUIRE(isc_detach_database)
  VORLACIM_REQUIRE(isc_dsql_allocate_statement)
  VORLACIM_REQUIRE(isc_dsql_describe)
  VORLACIM_REQUIRE(isc_dsql_describe_bind)
  VORLACIM_REQUIRE(isc_dsql_execute)
  VORLACIM_REQUIRE(isc_dsql_execute_immediate)
  VORLACIM_REQUIRE(isc_dsql_fetch)
  VORLACIM_REQUIRE(isc_dsql_free_statement)
  VORLACIM_REQUIRE(isc_dsql_prepare)
  VORLACIM_REQUIRE(isc_get_segment)
  VORLACIM_REQUIRE(isc_open_blob2)
  VORLACIM_REQUIRE(isc_rollback_transaction)
  VORLACIM_REQUIRE(isc_sqlcode)
  VORLACIM_REQUIRE(isc_start_transaction)
#undef VORLACIM_REQUIRE
  // Optional: a client without fb_interpret has isc_interprete; one without
  // fb_shutdown_callback closes nothing on a signal, so there is nothing to
  // refuse.
  Resolve(find, found.isc_interprete, "isc_interprete");
  if (!Resolve(find, found.fb_interpret, "fb_interpret")) {
    if (found.isc_interprete == nullptr) return "fb_interpret";
    found.fb_interpret = InterpretWithOldCall;
  }
  Resolve(find, found.fb_shutdown_callback, "fb_shutdown_callback");
  // The table must be complete before the flag goes up: from then on Entry() hands it out
  // unchecked, and InterpretWithOldCall reads isc_interprete from it.
  g_entry = found;
  g_resolved.store(true, std::memory_order_release);
  return {};
}

// LoadClientLibrary asks this under its mutex to learn whether another call has already done the
// work.
bool EntryPointsResolved() { return g_resolved.load(std::memory_order_acquire); }

}  // namespace vorlacim::client

using vorlacim::client::Entry;

// The definitions data/ links against in place of an import library.
extern "C" {

// Signatures here must match ibase.h exactly, since callers are compiled against that header. The
// target is the DLL's function or InterpretWithOldCall; the caller cannot tell which.
ISC_LONG ISC_EXPORT fb_interpret(ISC_SCHAR* buffer, unsigned int size, const ISC_STATUS** vector) {
  return Entry().fb_interpret(buffer, size, vector);
}

ISC_STATUS ISC_EXPORT fb_shutdown_callback(ISC_STATUS* status, FB_SHUTDOWN_CALLBACK callback, const int mask, void* arg) {
  const auto call = Entry().fb_shutdown_callback;
  // The one pointer checked at call time, as it may be null even after a successful resolve.
  if (call != nullptr) return call(status, callback, mask, arg);
  // The status vector of a success: an error code of 0 and the end mark. Callers that look at
  // status[1] and not at the return value thus see no error either.
  status[0] = isc_arg_gds;
  status[1] = 0;
  status[2] = isc_arg_end;
  return 0;
}

ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS* status, short length, const ISC_SCHAR* name, isc_db_handle* db,
                                          short dpb_length, const ISC_SCHAR* dpb) {
  return Entry().isc_attach_database(status, length, name, db, dpb_length, dpb);
}

ISC_STATUS ISC_EXPORT isc_close_blob(ISC_STATUS* status, isc_blob_handle* blob) {
  return Entry().isc_close_blob(status, blob);
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* tr) {
  return Entry().isc_commit_transaction(status, tr);
}

// The two decode calls have no status vector, so a client that cannot be loaded shows only as the
// exception out of Entry().
void ISC_EXPORT isc_decode_sql_date(const ISC_DATE* date, void* parts) { Entry().isc_decode_sql_date(date, parts); }

void ISC_EXPORT isc_decode_sql_time(const ISC_TIME* time, void* parts) { Entry().isc_decode_sql_time(time, parts); }

ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS* status, isc_db_handle* db) {
  return Entry().isc_detach_database(status, db);
}

ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS* status, isc_db_handle* db, isc_stmt_handle* statement) {
  return Entry().isc_dsql_allocate_statement(status, db, statement);
}

ISC_STATUS ISC_EXPORT isc_dsql_describe(ISC_STATUS* status, isc_stmt_handle* statement, unsigned short dialect,
                                        XSQLDA* da) {
  return Entry().isc_dsql_describe(status, statement, dialect, da);
}

ISC_STATUS ISC_EXPORT isc_dsql_describe_bind(ISC_STATUS* status, isc_stmt_handle* statement, unsigned short dialect,
                                             XSQLDA* da) {
  return Entry().isc_dsql_describe_bind(status, statement, dialect, da);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* tr, isc_stmt_handle* statement,
                                       unsigned short dialect, const XSQLDA* in) {
  return Entry().isc_dsql_execute(status, tr, statement, dialect, in);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr,
                                                 unsigned short length, const ISC_SCHAR* sql, unsigned short dialect,
                                                 const XSQLDA* in) {
  return Entry().isc_dsql_execute_immediate(status, db, tr, length, sql, dialect, in);
}

// The result is passed on unchanged because it is more than an error code: 100 means there are no
// more rows.
ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* statement, unsigned short dialect,
                                     const XSQLDA* da) {
  return Entry().isc_dsql_fetch(status, statement, dialect, da);
}

// `option` decides whether the statement only closes its cursor (DSQL_close) or is dropped
// (DSQL_drop), so it must reach the client as given.
ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* statement, unsigned short option) {
  return Entry().isc_dsql_free_statement(status, statement, option);
}

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* tr, isc_stmt_handle* statement,
                                       unsigned short length, const ISC_SCHAR* sql, unsigned short dialect, XSQLDA* da) {
  return Entry().isc_dsql_prepare(status, tr, statement, length, sql, dialect, da);
}

// Here too the result carries more than success or failure: isc_segment says the buffer was too
// small for the segment, and isc_segstr_eof that the blob has ended.
ISC_STATUS ISC_EXPORT isc_get_segment(ISC_STATUS* status, isc_blob_handle* blob, unsigned short* got,
                                      unsigned short size, ISC_SCHAR* buffer) {
  return Entry().isc_get_segment(status, blob, got, size, buffer);
}

ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr, isc_blob_handle* blob,
                                     ISC_QUAD* id, ISC_USHORT bpb_length, const ISC_UCHAR* bpb) {
  return Entry().isc_open_blob2(status, db, tr, blob, id, bpb_length, bpb);
}

ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* tr) {
  return Entry().isc_rollback_transaction(status, tr);
}

ISC_LONG ISC_EXPORT isc_sqlcode(const ISC_STATUS* status) { return Entry().isc_sqlcode(status); }

// C++ cannot pass a "..." on to another function. The arguments are therefore taken out into `one`
// and given to the client's function as an ordinary list for a single database.
ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* status, isc_tr_handle* tr, short count, ...) {
  // Fetched before va_start: Entry() may throw, and a throw after it would skip va_end.
  const auto& entry = Entry();
  va_list args;
  va_start(args, count);
  vorlacim::client::OneDatabase one;
  const bool taken = vorlacim::client::TakeOneDatabase(status, count, args, one);
  va_end(args);
  // When the arguments were not taken, the client is not called and the code in status[1] is the
  // result. `one` holds the values by now, so using it after va_end is fine.
  return taken ? entry.isc_start_transaction(status, tr, count, one.db, one.tpb_length, one.tpb) : status[1];
}

}  // extern "C"
