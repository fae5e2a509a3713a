/* A stand-in for fbclient.dll in the wine runs: every database is missing.
 * isc_attach_database fails as the real client does for a file that does not
 * exist, and appends the database string it was given, byte for byte and
 * followed by a line feed, to the file named by VORLACIM_FBCLIENT_DOUBLE_LOG,
 * so a test can see exactly what would have reached the client. With
 * VORLACIM_FBCLIENT_DOUBLE_DELAY_MS set, each attachment first waits that long,
 * as a slow network share does, so that a window test can stop or close a run
 * while it is going. Every other call fails as on a handle that was never
 * attached. Built with VORLACIM_DOUBLE_OLD_CLIENT it stands in for an old
 * gds32.dll: no fb_* functions, the older isc_interprete instead. */

#include <ibase.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <windows.h>

#define IO_ERROR 335544344L   /* isc_io_error: "I/O error during ... open" */
#define BAD_HANDLE 335544326L /* isc_bad_db_handle */

static ISC_STATUS Fail(ISC_STATUS* status, ISC_STATUS code) {
  status[0] = isc_arg_gds;
  status[1] = code;
  status[2] = isc_arg_end;
  return code;
}

ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS* status, short length, const ISC_SCHAR* name,
                                          isc_db_handle* db, short dpb_length, const ISC_SCHAR* dpb) {
  (void)db;
  (void)dpb_length;
  (void)dpb;
  const char* delay = getenv("VORLACIM_FBCLIENT_DOUBLE_DELAY_MS");
  if (delay != NULL && *delay != '\0') Sleep((DWORD)strtoul(delay, NULL, 10));
  const char* log = getenv("VORLACIM_FBCLIENT_DOUBLE_LOG");
  if (log != NULL && *log != '\0') {
    FILE* out = fopen(log, "ab");
    if (out != NULL) {
      fwrite(name, 1, length > 0 ? (size_t)length : strlen(name), out);
      fputc('\n', out);
      fclose(out);
    }
  }
  return Fail(status, IO_ERROR);
}

static ISC_LONG Interpret(ISC_SCHAR* buffer, unsigned int size, const ISC_STATUS** vector) {
  const ISC_STATUS* v = *vector;
  if (v == NULL || v[0] != isc_arg_gds || size == 0) return 0;
  snprintf(buffer, size, "%s", v[1] == IO_ERROR ? "I/O error during \"CreateFile (open)\" operation (double)"
                                                : "invalid database handle (double)");
  *vector = v + 2;
  return (ISC_LONG)strlen(buffer);
}

#ifdef VORLACIM_DOUBLE_OLD_CLIENT
ISC_LONG ISC_EXPORT isc_interprete(ISC_SCHAR* buffer, ISC_STATUS** vector) {
  return Interpret(buffer, 512, (const ISC_STATUS**)vector);
}
#else
ISC_LONG ISC_EXPORT fb_interpret(ISC_SCHAR* buffer, unsigned int size, const ISC_STATUS** vector) {
  return Interpret(buffer, size, vector);
}
#endif

ISC_LONG ISC_EXPORT isc_sqlcode(const ISC_STATUS* status) {
  return status[0] == isc_arg_gds && status[1] == IO_ERROR ? -902 : -904;
}

ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS* s, isc_db_handle* db) {
  *db = 0;
  s[0] = isc_arg_gds;
  s[1] = 0;
  s[2] = isc_arg_end;
  return 0;
}

ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* s, isc_tr_handle* tr, short count, ...) {
  (void)tr;
  (void)count;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* s, isc_tr_handle* tr) {
  (void)tr;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* s, isc_tr_handle* tr) {
  (void)tr;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS* s, isc_db_handle* db, isc_stmt_handle* st) {
  (void)db;
  (void)st;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* s, isc_tr_handle* tr, isc_stmt_handle* st, unsigned short n,
                                       const ISC_SCHAR* sql, unsigned short dialect, XSQLDA* out) {
  (void)tr, (void)st, (void)n, (void)sql, (void)dialect, (void)out;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_dsql_describe(ISC_STATUS* s, isc_stmt_handle* st, unsigned short dialect, XSQLDA* out) {
  (void)st, (void)dialect, (void)out;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_dsql_describe_bind(ISC_STATUS* s, isc_stmt_handle* st, unsigned short dialect,
                                             XSQLDA* in) {
  (void)st, (void)dialect, (void)in;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* s, isc_tr_handle* tr, isc_stmt_handle* st, unsigned short d,
                                       const XSQLDA* in) {
  (void)tr, (void)st, (void)d, (void)in;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS* s, isc_db_handle* db, isc_tr_handle* tr,
                                                 unsigned short n, const ISC_SCHAR* sql, unsigned short d,
                                                 const XSQLDA* in) {
  (void)db, (void)tr, (void)n, (void)sql, (void)d, (void)in;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* s, isc_stmt_handle* st, unsigned short d, const XSQLDA* out) {
  (void)st, (void)d, (void)out;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS* s, isc_stmt_handle* st, unsigned short option) {
  (void)st, (void)option;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS* s, isc_db_handle* db, isc_tr_handle* tr, isc_blob_handle* blob,
                                     ISC_QUAD* id, ISC_USHORT n, const ISC_UCHAR* bpb) {
  (void)db, (void)tr, (void)blob, (void)id, (void)n, (void)bpb;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_get_segment(ISC_STATUS* s, isc_blob_handle* blob, unsigned short* got,
                                      unsigned short size, ISC_SCHAR* buffer) {
  (void)blob, (void)got, (void)size, (void)buffer;
  return Fail(s, BAD_HANDLE);
}
ISC_STATUS ISC_EXPORT isc_close_blob(ISC_STATUS* s, isc_blob_handle* blob) {
  (void)blob;
  return Fail(s, BAD_HANDLE);
}
void ISC_EXPORT isc_decode_sql_date(const ISC_DATE* date, void* out) {
  (void)date;
  memset(out, 0, sizeof(struct tm));
}
void ISC_EXPORT isc_decode_sql_time(const ISC_TIME* time, void* out) {
  (void)time;
  memset(out, 0, sizeof(struct tm));
}

#ifndef VORLACIM_DOUBLE_OLD_CLIENT
ISC_STATUS ISC_EXPORT fb_shutdown_callback(ISC_STATUS* s, FB_SHUTDOWN_CALLBACK callback, const int mask, void* arg) {
  (void)callback;
  (void)mask;
  (void)arg;
  s[0] = isc_arg_gds;
  s[1] = 0;
  s[2] = isc_arg_end;
  return 0;
}
#endif
