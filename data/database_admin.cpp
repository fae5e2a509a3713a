/*
 * Creates a database from a script and switches its forced writes on or off, each over an
 * attachment of its own and apart from Connection. CreateDatabase issues the CREATE DATABASE
 * statement, then runs what SplitScript cuts from the script, one transaction per statement.
 * SetForcedWrites needs no statement at all, since the attach request itself carries the setting.
 */
#include "database_admin.h"

#include "fb_handles.h"
#include "fb_statement.h"
#include "fb_status.h"

namespace vorlacim {
namespace {

std::string_view Trim(std::string_view text) {
  // The carriage return counts as blank, so scripts with Windows line ends split the same way.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Doubles each quote inside the text, as SQL literals require: O'Neil becomes 'O''Neil'.
std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

bool IsCommit(std::string_view statement) { return EqualsIgnoreCase(statement, "commit"); }

}  // namespace

// A semicolon ends a statement only as the last non-blank character of a line. In "a; b;" the
// first one stays inside the statement, and the result is the single text "a; b".
std::vector<std::string> SplitScript(std::string_view script) {
  std::vector<std::string> statements;
  std::string current;
  auto flush = [&] {
    const std::string_view body = Trim(current);
    // `body` is a view into `current`, so it has to be copied into the list before the clear.
    if (!body.empty()) statements.emplace_back(body);
    current.clear();
  };
  while (!script.empty()) {
    const std::size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
    const std::string_view trimmed = Trim(line);
    if (!trimmed.empty() && trimmed.back() == ';') {
      // Cuts at the last semicolon, which also drops the blanks after it.
      current.append(line.substr(0, line.rfind(';')));
      flush();
    } else {
      current.append(line);
      current += '\n';
    }
  }
  // Takes a last statement that has no semicolon.
  flush();
  return statements;
}

void CreateDatabase(std::string_view client_database, const ParamList& params,
                    std::string_view script) {
  const std::string user = params.Get("User_Name");
  const std::string password = params.Get("Password");
  std::string create = "CREATE DATABASE " + Quoted(client_database);
  // Two texts grow side by side: `create` is executed, `shown` stands in for it in error messages.
  std::string shown = create;
  if (!user.empty()) {
    create += " USER " + Quoted(user);
    shown += " USER " + Quoted(user);
  }
  if (!password.empty()) {
    create += " PASSWORD " + Quoted(password);
    shown += " PASSWORD '***'";  // errors never carry the password
  }
  const std::string tail = " PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252";
  create += tail;
  shown += tail;

  fb::Database db;
  // Runs without a transaction and on an empty handle; creating the database attaches to it and
  // fills `db` for the script.
  fb::ExecuteImmediate(db, nullptr, create, shown);

  // Read committed and waiting, as the program's own writes.
  std::string tpb;
  for (char c : {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                 isc_tpb_wait}) {
    tpb += static_cast<char>(c);
  }
  for (const std::string& statement : SplitScript(script)) {
    if (IsCommit(statement)) continue;  // every statement is committed anyway
    // Committing each statement lets the next one use the tables it made. If one fails, the
    // exception ends the script, and the database and the statements before it remain.
    fb::Transaction tr(db, tpb);
    fb::ExecuteImmediate(db, &tr, statement, statement);
    tr.Commit(statement);
  }
}

// The setting is stored in the database, so it outlasts this attachment, which ends with the
// function.
void SetForcedWrites(std::string_view client_database, const ParamList& params, bool on) {
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  for (const auto& [tag, value] : {std::pair{isc_dpb_user_name, params.Get("User_Name")},
                                   std::pair{isc_dpb_password, params.Get("Password")}}) {
    // Each entry is a tag, one length byte and the value, so a length above 255 cannot be written.
    // Empty values are left out.
    if (value.empty() || value.size() > 255) continue;
    dpb += static_cast<char>(tag);
    dpb += static_cast<char>(value.size());
    dpb += value;
  }
  dpb += static_cast<char>(isc_dpb_force_write);
  dpb += static_cast<char>(1);
  dpb += static_cast<char>(on ? 1 : 0);
  const std::string database(client_database);
  fb::Database db;
  fb::Status status;
  isc_attach_database(status, static_cast<short>(database.size()), database.c_str(), db.get(),
                      static_cast<short>(dpb.size()), dpb.data());
  fb::check(status, "isc_attach_database");
}

}  // namespace vorlacim
