/*
 * Holds the column layout of five tables as constant arrays and derives SQL text from them. Small
 * builders turn each array line into a Column, and the Table objects are views over those arrays.
 * SelectList, InsertList and SchemaScript walk the same arrays, so the order of the lines decides
 * the column order in queries, inserts and CREATE TABLE alike. Moving, adding or removing a line
 * therefore changes all three at once.
 */
#include "schema.h"

#include <string>

#include "param_list.h"

namespace vorlacim {
namespace {

// Bits to be combined: kKey (3) is kRequired (1) plus kKeyMayBeEmpty (2), so bit 2 alone marks a
// key column and bit 1 adds NOT NULL. kTightInSelect is independent of both.
enum Flags : unsigned { kNone = 0, kRequired = 1, kKeyMayBeEmpty = 2, kKey = 3, kTightInSelect = 4 };

// The braces fill Column by position, so the order must follow its members; swapping the adjacent
// bools would still compile. With flags 3 both required and key come out true; with 2 only key
// does.
constexpr Column Make(std::string_view name, ColumnType type, int length, int precision, int scale,
                      unsigned flags) {
  return Column{name, type, length, precision, scale, (flags & kRequired) != 0,
                (flags & kKeyMayBeEmpty) != 0, (flags & kTightInSelect) != 0};
}
// These builders pass 0 for the sizes their type does not use: text types carry only a length,
// decimals only precision and scale.
constexpr Column Text(std::string_view n, int len, unsigned f = kNone) { return Make(n, ColumnType::Varchar, len, 0, 0, f); }
constexpr Column Fixed(std::string_view n, int len, unsigned f = kNone) { return Make(n, ColumnType::Char, len, 0, 0, f); }
constexpr Column Int(std::string_view n, unsigned f = kNone) { return Make(n, ColumnType::Integer, 0, 0, 0, f); }
constexpr Column Dec(std::string_view n, int p, int s, unsigned f = kNone) { return Make(n, ColumnType::Decimal, 0, p, s, f); }
constexpr Column Date(std::string_view n, unsigned f = kNone) { return Make(n, ColumnType::Date, 0, 0, 0, f); }
constexpr Column Time(std::string_view n, unsigned f = kNone) { return Make(n, ColumnType::Time, 0, 0, 0, f); }
constexpr Column Blob(std::string_view n, unsigned f = kNone) { return Make(n, ColumnType::Blob, 0, 0, 0, f); }

// The primary key is the pair ESTACAO, NPEDIDO; the remaining columns accept NULL.
constexpr Column kPedidosColumns[] = {
    Text("ESTACAO", 2, kKey),
    Int("NPEDIDO", kKey),
    Text("NOME", 40),
    Text("ENDER1", 60),
    Text("ENDER2", 40),
    Text("FONE", 30),
    Text("MEDICO", 40),
    Text("ESTACAOCLIENTE", 2),
    Int("CODIGOCLIENTE"),
    Date("DATAPEDIDO"),
    Time("HORAPEDIDO"),
    Text("RECEBIDOPOR", 20),
    Text("ENTREGUEPOR", 20),
    Date("DATAENTREGA"),
    Time("HORAENTREGA"),
    Text("TIPOPEDIDO", 7),
    Int("QDEFORMULAS"),
    Dec("PRECOFINAL", 15, 2),
    Dec("PRECOTOTAL", 15, 2),
    Text("USASUBSTCONTR", 1),
    Int("CUPOMFISCAL"),
    Text("JANOLIVRO", 1),
    Text("CRM", 10),
    Text("OBS1", 50),
    Text("OBS2", 50),
    Text("VETF", 9),
    Text("CONVENIO", 40),
    Dec("DESCPERC", 15, 2),
    Dec("DESCONTO", 15, 2),
    Dec("SINAL", 15, 2),
    Dec("VALORRESTANTE", 15, 2),
    Date("VENCIMENTO"),
    Text("PAGO", 1),
    Date("DATAPAGAMENTO"),
    Text("PRONTO", 1),
    Text("ENTREGUE", 1),
    Text("IMPORTADO", 1),
    Text("REFERENCIA", 20),
    Text("EMPRESA", 2),
    Text("MATRICULA", 10),
    Text("FORMAPAGAMENTO", 40),
    Text("CODENTREGA", 13),
    Text("SITENTREGA", 2),
    Dec("CUSTO", 15, 2),
    Text("VENDEDOR", 15),
    Text("CAIXA", 15),
    Text("CAIXAQ", 15),
    Text("LABORATORIO", 20),
    Dec("ACRESCPERC", 15, 2),
    Int("NPED"),
    Int("NCF"),
    Date("DATA_CONF_ENTREGA"),
    Text("TIPODOCUMENTO", 4),
    Text("NUMDOCUMENTO", 15),
    Text("ORGAOEXPEDIDOR", 12),
    Text("UFEMISSAODOCUMENTO", 2),
    Text("CONSELHOPROFISSIONAL", 10),
    Text("UFCONSELHO", 2),
    Text("PACIENTE", 40),
    Text("FONEPACIENTE", 30),
    Text("CCF", 12),
    Int("CODLIVRO"),
};

// The second key column is PEDIDO here, not NPEDIDO as in the other four tables, so shared SQL
// cannot assume one name.
constexpr Column kEntregarColumns[] = {
    Text("ESTACAO", 2, kKey),
    Int("PEDIDO", kKey),
    Text("SEDEX_DOMICILIO", 1),
    Text("NOME", 40),
    Text("ENDERECO", 60),
    Text("COMPLEMENTO", 40),
    Text("CIDADE", 30),
    Text("ESTADO", 2),
    Text("CEP", 10),
    Dec("TAXA", 15, 2),
    Date("DATA"),
    Time("HORA"),
    Text("FONE", 30),
    Text("REFERENCIA", 60),
    Text("ROTA", 20),
    Text("IMPORTADO", 1),
};

// CODPROD is part of the key and ORDEM is not, so the same CODPROD cannot appear twice under one
// ESTACAO and NPEDIDO, even with a different ORDEM.
constexpr Column kItensColumns[] = {
    Text("ESTACAO", 2, kKey),
    Int("NPEDIDO", kKey),
    Text("CODPROD", 20, kKey),
    Text("GRUPO", 5),
    Text("DESCRICAO", 70),
    Text("UNIDADE", 4),
    Dec("CUSTOUNITR", 15, 2),
    Dec("VALUNIT", 15, 2),
    Dec("QDE", 15, 2),
    Dec("VALTOT", 15, 2),
    Dec("DESCPERC", 15, 2),
    Dec("DESCDIN", 15, 2),
    Dec("VALFINAL", 15, 2),
    Text("LOJA", 5),
    Text("USADO", 1),
    Text("IMPORTADO", 1),
    Int("ORDEM"),
    Date("DATAPROXPED"),
    Int("QUANTIDADEDIAS"),
    Dec("CUSTOT", 15, 2),
    Text("CONTROLADA", 3),
    Text("NUMERONOTIFICACAO", 12),
    Date("DATAPRESCRICAO"),
    Text("USO", 11),
    Text("NUMLOTEMEDICAM", 20),
    Text("FABRICANTE", 40),
    Int("NSOLICITACAOFP"),
    Dec("PRECO_DESC", 15, 2),
    Dec("DESCMAX", 15, 2),
    Text("DESCPRO", 1),
    Text("LABORATORIO", 20, kTightInSelect),
    Text("NUMDAV", 15, kTightInSelect),
};

// The Fixed columns are CHAR, while columns of the same name in other tables, such as PRONTO in
// PEDIDOS, are VARCHAR. LABORATORIO and NUMDAV are not marked tight here, unlike in ITENS.
constexpr Column kPediformColumns[] = {
    Text("ESTACAO", 2, kKey),
    Int("NPEDIDO", kKey),
    Int("NFORMULA", kKey),
    Text("FORMAFARMA", 20),
    Text("POSOLOGIA", 240),
    Dec("PRECOFORMULA", 15, 2),
    Int("QDECAPSULAS"),
    Int("QDEROTULOS"),
    Text("TAMROTULO", 13),
    Text("VALIDADE", 15),
    Dec("VOLUMETOTAL", 15, 2),
    Text("UNIDADE", 3),
    Text("USO", 10),
    Blob("ROTULO"),
    Text("USASUBSTCONTR", 1),
    Text("LIVRO", 3),
    Int("CODLIVRO"),
    Dec("VOLUME_MIN", 15, 2),
    Dec("VOLUME_MAX", 15, 2),
    Int("DESDOBRAMENTO"),
    Fixed("PRONTO", 1),
    Fixed("ENTREGUE", 1),
    Text("OBSERVACAO", 240),
    Fixed("IMPORTADO", 1),
    Dec("PADRAOPRECO", 15, 2),
    Fixed("ROTPRONTO", 1),
    Fixed("CONFERIDO", 1),
    Date("DATAPROXPED"),
    Int("QUANTIDADEDIAS"),
    Text("NOMEFORMULA", 50),
    Text("OBSDOSAGEM", 100),
    Text("GRUPOF", 3),
    Int("QDEGOTASCALC"),
    Int("QDEGOTASSOLIC"),
    Dec("CUSTOFORMULA", 15, 2),
    Dec("ODESPE", 15, 2),
    Dec("ODCILI", 15, 2),
    Int("ODEIXO"),
    Dec("ODADIC", 15, 2),
    Dec("OEESPE", 15, 2),
    Dec("OECILI", 15, 2),
    Int("OEEIXO"),
    Dec("OEADIC", 15, 2),
    Int("LOTE"),
    Text("FORMULA", 250),
    Text("PROCED_MANIP", 250),
    Text("PROCED_MANIP2", 250),
    Text("NUMERONOTIFICACAO", 12),
    Date("DATAPRESCRICAO"),
    Text("USO_SNGPC", 11),
    Int("QDE_CAPS_PRESCRITA"),
    Text("RESF_TRANSPORTE", 5),
    Text("LABORATORIO", 20),
    Text("NUMDAV", 15),
};

// COMPONENTE belongs to the key but may be NULL, which makes this the one table with a unique
// constraint instead of a primary key. QDEDIG, DECIMAL(18,8), has room for ten digits before the
// point, against seven for QDE, DECIMAL(15,8).
constexpr Column kCompedidColumns[] = {
    Text("ESTACAO", 2, kKey),
    Int("NPEDIDO", kKey),
    Int("NFORMULA", kKey),
    Text("COMPONENTE", 40, kKeyMayBeEmpty),
    Dec("QDE", 15, 8),
    Text("UNID", 3),
    Dec("VALOR", 15, 8),
    Text("COMPONENTEDIG", 40),
    Dec("QDEDIG", 18, 8),
    Text("UNIDDIG", 3),
    Text("GRUPO", 5),
    Text("USADO", 1),
    Int("ORDEM"),
    Text("TIPOPEDIDO", 3),
    Text("CONTROLADA", 3),
    Text("JANOLIVRO", 1),
    Text("IMPORTADO", 1),
    Dec("VALIDADE", 15, 2),
    Text("FORMULAPREDEFINIDA", 3),
    Text("GRUPOF", 3),
    Text("CODIGOCOMP", 20),
    Int("QDEGOTASCALC"),
    Int("QDEGOTASSOLIC"),
    Text("CODIGO", 13),
    Dec("CUSTO", 15, 2),
    Int("TEMPOMANIP"),
    Text("LOTE", 30),
    Text("FORNECEDOR", 35),
    Dec("CUSTOFIXO", 15, 2),
    Text("USAR_FORMPRECO", 1),
    Text("DCB", 15),
    Text("REGMSMEDICAM", 15),
    Dec("QDEESTOQUE", 15, 2),
    Date("VALIDADELOTE"),
    Dec("DENSIDADE", 15, 2),
    Dec("FATORCORRECAO", 15, 2),
    Dec("FATORDILUICAO", 15, 2),
};
// Gives the type alone; CreateTable appends NOT NULL. Dec("CUSTO", 15, 2) becomes "DECIMAL(15,2)".
std::string TypeSql(const Column& c) {
  switch (c.type) {
    case ColumnType::Varchar: return "VARCHAR(" + std::to_string(c.length) + ")";
    case ColumnType::Char: return "CHAR(" + std::to_string(c.length) + ")";
    case ColumnType::Integer: return "INTEGER";
    case ColumnType::Decimal:
      return "DECIMAL(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
    case ColumnType::Date: return "DATE";
    case ColumnType::Time: return "TIME";
    case ColumnType::Blob: return "BLOB SUB_TYPE TEXT";
  }
  // Reached only by a value outside the enumerators, as the switch handles all seven. A new
  // ColumnType without a case here would yield a column with no type in the script.
  return {};
}

// Writes the columns and collects the key in one pass, then closes with the constraint. PEDIDOS
// ends in "CONSTRAINT PK_PEDIDOS PRIMARY KEY (ESTACAO, NPEDIDO)", COMPEDID in "CONSTRAINT
// UQ_COMPEDID UNIQUE (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE)". The table needs at least one key
// column, or the parentheses stay empty.
std::string CreateTable(const Table& t) {
  std::string sql = "CREATE TABLE " + std::string(t.name) + " (\n";
  std::string key;
  bool key_may_be_empty = false;
  for (const Column& c : t.columns) {
    // The last column gets its comma too, because the constraint line follows it.
    sql += "  " + std::string(c.name) + " " + TypeSql(c) + (c.required ? " NOT NULL" : "") + ",\n";
    if (c.key) {
      key += (key.empty() ? "" : ", ") + std::string(c.name);
      // A single nullable key column switches the constraint for the whole key.
      key_may_be_empty = key_may_be_empty || !c.required;
    }
  }
  // The engine refuses a nullable column in a primary key.
  sql += "  CONSTRAINT " + std::string(key_may_be_empty ? "UQ_" : "PK_") + std::string(t.name) +
         (key_may_be_empty ? " UNIQUE (" : " PRIMARY KEY (") + key + ")\n);\n";
  return sql;
}

}  // namespace

// These const objects are visible to other source files only because schema.h declares them
// extern; otherwise const would keep them local to this one.
const Table kPedidos{"PEDIDOS", kPedidosColumns};
const Table kEntregar{"ENTREGAR", kEntregarColumns};
const Table kItens{"ITENS", kItensColumns};
const Table kPediform{"PEDIFORM", kPediformColumns};
const Table kCompedid{"COMPEDID", kCompedidColumns};

// A linear search that returns null for an unknown name. For the five tables here the pointer
// leads into a static array, so it stays valid while the program runs.
const Column* Table::Find(std::string_view column) const {
  for (const Column& c : columns) {
    if (EqualsIgnoreCase(c.name, column)) return &c;
  }
  return nullptr;
}

std::string SelectList(const Table& table) {
  std::string list;
  for (const Column& c : table.columns) {
    // The flag governs the comma before its own column, so on a first column it has no effect. The
    // list for ITENS ends in "DESCPRO,LABORATORIO,NUMDAV".
    if (!list.empty()) list += c.tight_in_select ? "," : ", ";
    list += c.name;
  }
  return list;
}

// Ignores tight_in_select, so ITENS ends in "DESCPRO, LABORATORIO, NUMDAV". Values supplied by
// position must follow the array order.
std::string InsertList(const Table& table) {
  std::string list;
  for (const Column& c : table.columns) {
    if (!list.empty()) list += ", ";
    list += c.name;
  }
  return list;
}

std::string SchemaScript() {
  std::string script;
  // No table declares a foreign key, so this order is not forced by references. Each statement
  // ends in ");" and a line break, which lets them be joined without a separator.
  for (const Table* t : {&kPedidos, &kEntregar, &kItens, &kPediform, &kCompedid}) {
    script += CreateTable(*t);
  }
  return script;
}

}  // namespace vorlacim
