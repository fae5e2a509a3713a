/*
 * Decides whether a backup row is already in the live database, inserts it when it is not, and
 * tells the outcome as events and run-log lines. LiveHolds first settles whether the whole order
 * belongs to someone else, keeping the verdict in ctx.order_check, then asks the presence test and
 * last the keys a preview has gathered. RunInsert feeds those same stores, so a later LiveHolds
 * sees the row. The order is read from the current row of cds_PedidosBK, which must stay on it
 * until its last row is handled.
 */
#include "restorer_steps.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "database_error.h"
#include "sql_render.h"
#include "text_encoding.h"
#include "key_texts.h"

namespace vorlacim {
namespace {

// Letters of the single-byte texts (Windows-1252) folded to lower case.
char FoldLetter(char c) {
  // Where char is signed, accented letters are negative, and the range tests below would miss
  // them.
  const auto byte = static_cast<unsigned char>(c);
  // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case. Example:
  // 0xC7 (Ç) becomes 0xE7 (ç).
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
    return static_cast<char>(byte + 0x20);
  }
  if (byte == 0x8A || byte == 0x8C || byte == 0x8E) return static_cast<char>(byte + 0x10);  // Š Œ Ž
  if (byte == 0x9F) return static_cast<char>(0xFF);                                        // Ÿ
  return c;
}

// Drops the time of day, so 08:00 and 17:30 of one date compare equal. A missing date stays empty,
// and two empty days compare equal too.
std::optional<DateTime> DayOf(const DateTimeRead& read) {
  if (!read) return std::nullopt;
  return DateTime{read->year, read->month, read->day};
}

// The current backup order's customer and day; SameCustomer folds the name.
LiveOrderHeader StoredHeader(const ClientDataSet& order) {
  return {order.AsText("NOME"), DayOf(order.AsDateTime("DATAPEDIDO"))};
}

// Compares once per order: the first call turns Pending into a verdict, and later calls only read
// it, so the event and log line are not repeated.
bool OrderDiverges(RestoreContext& ctx) {
  using Check = RestoreContext::OrderCheck;
  if (ctx.order_check == Check::Pending) {
    const ClientDataSet& order = ctx.dm.cds_PedidosBK;
    std::optional<LiveOrderHeader> live = ctx.presence.Header();
    // A preview inserts nothing, so a header it counted from an earlier backup database can be
    // found only here.
    if (!live && !ctx.simulated_headers.empty()) {
      const auto simulated = ctx.simulated_headers.find({order.AsText("ESTACAO"), order.AsText("NPEDIDO")});
      if (simulated != ctx.simulated_headers.end()) live = simulated->second;
    }
    const LiveOrderHeader backup = StoredHeader(order);
    // With no header on either side there is nothing to contradict, and the order counts as Same.
    // One differing field is enough to diverge.
    const bool diverges = live && !(SameCustomer(backup.name, live->name) && backup.day == live->day);
    ctx.order_check = diverges ? Check::Divergent : Check::Same;
    if (diverges) {
      ctx.Emit(OrderEvent(ctx, RunEventKind::Divergent, kPedidos));
      ctx.log.Append(Latin1("  Atenção: o pedido ") + order.AsText("Estacao") + "." + order.AsText("NPedido") +
                     Latin1(" já existe no banco com outro cliente ou outra data; nada dele foi restaurado."));
    }
  }
  // Damaged also answers true here, which keeps out the rows of an order that could not be read
  // whole.
  return ctx.order_check != Check::Same;
}

// Takes a column only if it is part of this table's key; a column that is absent or merely data
// gives an empty text.
RowKey KeyOf(const Table& table, const ClientDataSet& row) {
  auto part = [&](std::string_view column) {
    const Column* found = table.Find(column);
    return found != nullptr && found->key ? row.AsText(column) : std::string();
  };
  // ENTREGAR names its order number PEDIDO.
  const std::string order = &table == &kEntregar ? part("PEDIDO") : part("NPEDIDO");
  return {part("ESTACAO"), order, part("CODPROD"), part("NFORMULA"), part("COMPONENTE")};
}

}  // namespace

RunEvent OrderEvent(const RestoreContext& ctx, RunEventKind kind, const Table& table, const ClientDataSet* row) {
  const ClientDataSet& order = ctx.dm.cds_PedidosBK;
  RunEvent event;
  event.kind = kind;
  event.backup = ctx.backup_string;
  event.table = &table;
  if (row != nullptr) {
    event.key = KeyOf(table, *row);
  } else {
    event.key.station = order.AsText("ESTACAO");
    event.key.order = order.AsText("NPEDIDO");
  }
  // The customer comes from the order even when the key comes from another table's row.
  event.customer = order.AsText("NOME");
  return event;
}

void ReadFailed(RestoreContext& ctx, const Table& table, const std::exception& error, std::string formula) {
  RunEvent event = OrderEvent(ctx, RunEventKind::FailedRead, table);
  event.key.formula = std::move(formula);
  event.statement = StatementKind::Select;
  event.reason = ReasonOf(error);
  ctx.Emit(event);
}

// The live name is folded too: a header the live system wrote itself keeps
// its apostrophes, and it is the same customer.
bool SameCustomer(std::string_view backup_name, std::string_view live_name) {
  // These strings must stay in named variables, since the trimmed views below point into them.
  const std::string stored = ReplaceApostrophes(backup_name);
  const std::string live = ReplaceApostrophes(live_name);
  const std::string_view a = WithoutTrailingBlanks(stored);
  const std::string_view b = WithoutTrailingBlanks(live);
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldLetter(x) == FoldLetter(y); });
}

void OpenBackup(ClientDataSet& dataset, BackupRows& read) {
  OpenOn(dataset, read.query.Text(), [&] {
    // The failure has to be tested first: rows is dereferenced without a check of its own.
    if (read.failure) std::rethrow_exception(read.failure);
    return std::move(*read.rows);
  });
}

bool SameKey(const ClientDataSet& a, const ClientDataSet& b, std::initializer_list<std::string_view> columns) {
  for (std::string_view column : columns) {
    if (a.AsText(column) != b.AsText(column)) return false;
  }
  return true;
}

bool LiveHolds(RestoreContext& ctx, const Table& table, const ClientDataSet& backup, ClientDataSet& live,
               const PerRowQuery& per_row) {
  // True here means "do not insert", not that this very row was found.
  if (OrderDiverges(ctx)) return true;
  if (ctx.presence.Holds(table, backup, live, per_row)) return true;
  if (ctx.simulated_keys.empty()) return false;
  // Must be laid out as RunInsert stores it, table name first and then the key texts, or the
  // lookup finds nothing. The name keeps equal keys of two tables apart.
  std::vector<std::string> texts{std::string(table.name)};
  for (const Column& column : table.columns) {
    if (column.key) texts.push_back(backup.AsText(column.name));
  }
  return ctx.simulated_keys.contains(texts);
}

void RunInsert(RestoreContext& ctx, const InsertTemplate& tmpl, const ClientDataSet& row,
               std::string_view failure_line) {
  // Rendered outside the try, so a failure here leaves as an exception and is not counted as a
  // refused INSERT.
  const std::vector<InsertValue> values = RenderInsertValues(tmpl, row);
  RunEvent event = OrderEvent(ctx, RunEventKind::Restored, tmpl.table, &row);
  event.statement = StatementKind::Insert;
  if (ctx.summary.preview) {
    std::vector<std::string> key{std::string(tmpl.table.name)};
    for (std::string& text : StoredKey(tmpl, row)) key.push_back(std::move(text));
    ctx.simulated_keys.insert(std::move(key));
    if (&tmpl.table == &kPedidos) {
      // emplace keeps the first header stored for a station and number.
      ctx.simulated_headers.emplace(std::make_pair(row.AsText("ESTACAO"), row.AsText("NPEDIDO")), StoredHeader(row));
    }
    ctx.Emit(event);
    return;
  }
  try {
    ctx.inserts.Run(tmpl, values);
  } catch (const std::exception& error) {
    event.kind = RunEventKind::Refused;
    event.reason = ReasonOf(error);
    ctx.Emit(event);
    ctx.log.Append(std::string(failure_line));
    ctx.log.Append(BuildInsert(tmpl, values));
    // Tested only after the event and both log lines, so the row that met the lost connection is
    // still reported. Other refusals return, and the caller goes on.
    if (dynamic_cast<const ConnectionLost*>(&error) != nullptr) throw;
    return;
  }
  ctx.Emit(event);
  // Reached only after a successful INSERT; a refused row is not announced as present.
  ctx.presence.Inserted(tmpl, row);
}

}  // namespace vorlacim
