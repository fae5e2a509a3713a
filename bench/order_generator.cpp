/*
 * Makes one pharmacy order at a time as rows of text ready for BulkLoader::Insert. MakeOrder draws
 * names, dates and amounts from the caller's Rng, names the columns that matter through a Fields
 * object per row, and lets Build fill the others by column type. Rows of one order are tied
 * together by station and order number, and formulas and their components also by formula number.
 * The draws come from one running state, so adding, removing or moving a draw, or changing a word
 * list's length, changes the data that follows it for the same seed.
 */
#include "order_generator.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "date_time.h"
#include "schema.h"
#include "text_encoding.h"

namespace vorlacim::bench {
namespace {

// Word lists written in UTF-8 here, stored as the single-byte texts the
// pharmacy's databases hold.
std::vector<std::string> L1(std::initializer_list<const char*> words) {
  std::vector<std::string> out;
  for (const char* w : words) out.push_back(Latin1(w));
  return out;
}

// The list is converted once, at the first call, and kept for the rest of the run, so references
// that Pick returns into it stay valid. The other word lists below work the same way.
const std::vector<std::string>& FirstNames() {
  static const auto v = L1({"MARIA", "JOSÉ", "ANTÔNIO", "JOÃO", "FRANCISCA", "ANA", "LUÍS", "PAULO",
                            "CÉLIA", "FÁTIMA", "CONCEIÇÃO", "SEBASTIÃO", "LÚCIA", "MÁRCIO", "INÊS",
                            "RAIMUNDO", "JOANA", "ANDRÉ", "BEATRIZ", "CAIO", "HELOÍSA", "OTÁVIO"});
  return v;
}

const std::vector<std::string>& LastNames() {
  static const auto v = L1({"DA SILVA", "DOS SANTOS", "OLIVEIRA", "SOUZA", "D'ÁVILA", "PEREIRA",
                            "D'ANGELO", "LIMA", "GONÇALVES", "ARAÚJO", "RIBEIRO", "O'NEILL",
                            "CONCEIÇÃO", "GUIMARÃES", "BRANDÃO", "FALCÃO", "D'OLIVEIRA", "SIMÕES",
                            "ASSUNÇÃO", "MAGALHÃES"});
  return v;
}

const std::vector<std::string>& Streets() {
  static const auto v = L1({"RUA SÃO JOÃO", "AV. PAULISTA", "RUA DAS FLORES", "RUA D'AJUDA",
                            "AV. BRIGADEIRO FARIA LIMA", "RUA CONCEIÇÃO", "TRAVESSA SÃO BENTO",
                            "RUA GONÇALVES DIAS", "AV. JOÃO PESSOA", "ALAMEDA DOS IPÊS"});
  return v;
}

const std::vector<std::string>& Cities() {
  static const auto v = L1({"SÃO PAULO", "CAMPINAS", "SANTO ANDRÉ", "SÃO BERNARDO DO CAMPO",
                            "JUNDIAÍ", "RIBEIRÃO PRETO", "GUARULHOS", "OSASCO"});
  return v;
}

const std::vector<std::string>& Products() {
  static const auto v = L1({"CREME HIDRATANTE 30G", "PROTETOR SOLAR FPS 50", "SABONETE LÍQUIDO 200ML",
                            "ÁGUA TERMAL 150ML", "GEL PÓS-SOL", "LOÇÃO CAPILAR 100ML",
                            "CÁPSULAS VAZIAS Nº 0", "FRASCO ÂMBAR 60ML", "SHAMPOO ANTICASPA",
                            "VITAMINA C 500MG", "ÓLEO DE AMÊNDOAS", "POMADA CICATRIZANTE"});
  return v;
}

const std::vector<std::string>& Components() {
  static const auto v = L1({"ÁCIDO HIALURÔNICO", "ÁCIDO GLICÓLICO", "NIACINAMIDA", "UREIA",
                            "MINOXIDIL", "FINASTERIDA", "VITAMINA D3", "COLÁGENO HIDROLISADO",
                            "MELATONINA", "CAFEÍNA", "PANTENOL", "ALANTOÍNA", "EXCIPIENTE QSP",
                            "CREME NÃO IÔNICO", "BASE GEL", "ÓLEO DE ROSA MOSQUETA", "MAGNÉSIO QUELATO",
                            "ZINCO QUELATO", "CITRATO DE CÁLCIO", "ÔMEGA 3", "COENZIMA Q10",
                            "RESVERATROL", "BIOTINA", "SELÊNIO"});
  return v;
}

const std::vector<std::string>& Forms() {
  static const auto v = L1({"CÁPSULA", "CREME", "GEL", "LOÇÃO", "SOLUÇÃO", "XAROPE", "SHAMPOO",
                            "SACHÊ", "ÓVULO", "POMADA"});
  return v;
}

const std::vector<std::string>& Staff() {
  static const auto v = L1({"FÁTIMA", "JOÃO PEDRO", "CÉLIA", "MÁRIO", "INÊS", "LÚCIO", "RENÊ"});
  return v;
}

// Cuts text to a column's length in bytes, which for the single-byte texts used here is also
// characters. A length of zero or less means no limit.
std::string Fit(std::string text, int length) {
  if (length > 0 && static_cast<int>(text.size()) > length) text.resize(static_cast<std::size_t>(length));
  return text;
}

// Leading zeros are kept, which is why codes are built here rather than with Rng::Int. Each digit
// costs one draw.
std::string Digits(Rng& rng, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>('0' + rng.Int(0, 9));
  return out;
}

// The bounds apply to the whole part only, so Money(rng, 0, 40) can reach 40.99. Cents are padded
// to two digits: 7 and 5 give "7.05".
std::string Money(Rng& rng, int low, int high) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d.%02d", rng.Int(low, high), rng.Int(0, 99));
  return buffer;
}

// The fraction is padded to eight digits, so 5 and 1234 give "5.00001234"; without the padding the
// value would change.
std::string Fraction8(Rng& rng, int high) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%d.%08d", rng.Int(0, high), rng.Int(0, 99999999));
  return buffer;
}

std::string DateText(Day d) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buffer;
}

// Hours run from 8 to 19, so times fall between 08:00:00 and 19:59:59.
std::string TimeText(Rng& rng) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", rng.Int(8, 19), rng.Int(0, 59), rng.Int(0, 59));
  return buffer;
}

std::string PersonName(Rng& rng) { return rng.Pick(FirstNames()) + " " + rng.Pick(LastNames()); }

std::string Phone(Rng& rng) { return "(11) 9" + Digits(rng, 4) + "-" + Digits(rng, 4); }

std::string YesNo(Rng& rng) { return rng.Chance(0.5) ? "S" : "N"; }

// Label text of a formula: a few lines, CR LF between them, a few hundred bytes.
std::string Label(Rng& rng, const std::string& patient, const std::string& form) {
  // Only the literals go through Latin1; patient and form come from lists that were converted
  // already, and a second conversion would treat their single bytes as UTF-8.
  std::string label = Latin1("FARMÁCIA DE MANIPULAÇÃO - USO SOB PRESCRIÇÃO") + "\r\n";
  label += "PACIENTE: " + patient + "\r\n";
  label += "FORMA: " + form + "\r\n";
  label += Latin1("POSOLOGIA: TOMAR 1 DOSE ") + std::to_string(rng.Int(1, 3)) +
           Latin1(" VEZ(ES) AO DIA, APÓS AS REFEIÇÕES.") + "\r\n";
  const int lines = rng.Int(1, 4);
  for (int i = 0; i < lines; ++i) {
    label += rng.Pick(Components()) + " " + std::to_string(rng.Int(1, 500)) + "MG\r\n";
  }
  // The last line of the label carries no CR LF after it.
  label += Latin1("CONSERVAR EM LOCAL FRESCO E SECO, AO ABRIGO DA LUZ. MANTER FORA DO ALCANCE DAS CRIANÇAS.") +
           "\r\nVALIDADE: 90 DIAS";
  return label;
}

// Values by column name; what a table's row leaves unnamed is filled by type.
class Fields {
 public:
  // Both arguments are kept as references, so the table and the generator must outlive this
  // object.
  Fields(const Table& table, Rng& rng) : table_(table), rng_(rng) {}
  // Takes a value for one column; a second call for the same column replaces the first. Passing
  // nullopt asks for NULL, which differs from not calling Set at all, since Build then invents a
  // value.
  void Set(std::string_view column, std::optional<std::string> value) {
    // A misspelled column stops the run here; otherwise Build would never look the value up and
    // would quietly fill the real column by type.
    if (table_.Find(column) == nullptr) throw std::logic_error("no column " + std::string(column));
    values_[std::string(column)] = std::move(value);
  }
  // Walks the table's columns, not the map, so the row has one entry per column in table order, as
  // the width check in BulkLoader::Insert demands. Draws for unnamed columns happen here, after
  // those made for the Set calls.
  Row Build(Day day) {
    Row row;
    row.reserve(table_.columns.size());
    for (const Column& c : table_.columns) {
      const auto it = values_.find(std::string(c.name));
      if (it != values_.end()) {
        // Named text is cut to the column's length as well, and a stored nullopt passes through as
        // NULL.
        row.push_back(it->second ? std::optional<std::string>(Fit(*it->second, c.length)) : std::nullopt);
        continue;
      }
      row.push_back(ByType(c, day));
    }
    return row;
  }

 private:
  // Invents a plausible value for a column that was not named. It never gives NULL, so a NULL in a
  // row comes from a Set call.
  std::string ByType(const Column& c, Day day) {
    switch (c.type) {
      case ColumnType::Varchar:
      case ColumnType::Char:
        // One-character columns are treated as flags and get "S" or "N".
        if (c.length <= 1) return YesNo(rng_);
        if (c.length <= 3) return Digits(rng_, c.length);
        // Longer text is a staff name and four digits, cut to fit: "FÁTIMA 0421" in a column of 8
        // becomes "FÁTIMA 0".
        return Fit(rng_.Pick(Staff()) + " " + Digits(rng_, 4), c.length);
      case ColumnType::Integer: return std::to_string(rng_.Int(0, 999));
      case ColumnType::Decimal:
        // A scale above 2 gets eight decimals with a whole part up to 99; other decimals get two,
        // like money.
        return c.scale > 2 ? Fraction8(rng_, 99) : Money(rng_, 0, 999);
      // Dates fall on the order's day or up to 60 days after it.
      case ColumnType::Date: return DateText(AddDays(day, rng_.Int(0, 60)));
      case ColumnType::Time: return TimeText(rng_);
      // Unnamed blobs are empty text, not NULL.
      case ColumnType::Blob: return "";
    }
    return "";
  }

  const Table& table_;
  Rng& rng_;
  std::map<std::string, std::optional<std::string>> values_;
};

}  // namespace

// The state moves on by a fixed step and the mixing works on a copy, so a seed of 0 is as usable
// as another. The sums and products are meant to wrap at 64 bits, which unsigned arithmetic
// defines.
std::uint64_t Rng::Next() {
  // splitmix64
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Takes the remainder of one draw by the number of values in the range: for Int(1, 3) the span is
// 3, and a draw of 7 leaves 1 and returns 2. The caller must keep high at or above low. With high
// one below low the span is 0 and the division is undefined, which is why Pick needs a list that
// is not empty.
int Rng::Int(int low, int high) {
  const auto span = static_cast<std::uint64_t>(high - low) + 1;
  return low + static_cast<int>(Next() % span);
}

// The top 53 bits, as many as a double holds exactly, are scaled to a number from 0 up to but not
// including 1. So p = 0 never succeeds and p = 1 always does, and a draw is spent either way.
bool Rng::Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }

// Steps one day at a time and rolls over when IsValidDate rejects the new day, so month lengths
// and leap years are left to that function. From 2023-12-31, one step tries day 32, falls back to
// day 1 of month 13, and ends at 2024-01-01. A count of zero or less returns the first day
// unchanged.
Day AddDays(Day first, int count) {
  Day d = first;
  for (int i = 0; i < count; ++i) {
    ++d.day;
    if (!IsValidDate(d.year, d.month, d.day)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
  return d;
}

// The station and number are copied into the rows of all five tables, so the caller must not
// repeat a pair if orders are to stay distinct. An order may have no delivery, no items and no
// formulas; its header is always present.
GeneratedOrder MakeOrder(Rng& rng, const std::string& station, int number, Day day) {
  GeneratedOrder order;
  const std::string npedido = std::to_string(number);
  const std::string customer = PersonName(rng);
  // In about 70% of orders the customer is the patient; the labels and the header use this same
  // name.
  const std::string patient = rng.Chance(0.7) ? customer : PersonName(rng);
  const std::string doctor = "DR. " + PersonName(rng);
  const std::string street = rng.Pick(Streets()) + ", " + std::to_string(rng.Int(1, 3000));
  const std::string city = rng.Pick(Cities());
  // Both counts are drawn ahead of the header because QDEFORMULAS must state the number of formula
  // rows made further down. Either may be 0.
  const int item_count = rng.Int(0, 5);
  const int formula_count = rng.Int(0, 3);

  Fields h(kPedidos, rng);
  h.Set("ESTACAO", station);
  h.Set("NPEDIDO", npedido);
  h.Set("NOME", customer);
  h.Set("ENDER1", street);
  h.Set("ENDER2", Latin1("APTO ") + std::to_string(rng.Int(1, 200)) + " - " + city);
  h.Set("FONE", Phone(rng));
  h.Set("MEDICO", doctor);
  h.Set("ESTACAOCLIENTE", station);
  h.Set("CODIGOCLIENTE", std::to_string(rng.Int(1, 90000)));
  h.Set("DATAPEDIDO", DateText(day));
  h.Set("RECEBIDOPOR", rng.Pick(Staff()));
  h.Set("ENTREGUEPOR", rng.Pick(Staff()));
  h.Set("DATAENTREGA", DateText(AddDays(day, rng.Int(1, 5))));
  h.Set("TIPOPEDIDO", rng.Chance(0.8) ? "NORMAL" : "URGENTE");
  h.Set("QDEFORMULAS", std::to_string(formula_count));
  // The amounts are independent draws: totals, discounts and remainders do not add up, and the
  // final price may exceed the total.
  h.Set("PRECOFINAL", Money(rng, 20, 900));
  h.Set("PRECOTOTAL", Money(rng, 20, 950));
  h.Set("CUPOMFISCAL", std::to_string(rng.Int(1, 999999)));
  h.Set("CRM", Digits(rng, 6) + "-SP");
  h.Set("OBS1", rng.Chance(0.3) ? Latin1("CLIENTE PEDIU PARA LIGAR ANTES DA ENTREGA") : Latin1("SEM OBSERVAÇÕES"));
  h.Set("OBS2", rng.Chance(0.2) ? Latin1("RETIRAR NA LOJA D'ÁGUA BRANCA") : "");
  // Named only to keep it empty; left out, it would be filled by type.
  h.Set("VETF", "");
  h.Set("CONVENIO", rng.Chance(0.3) ? Latin1("CONVÊNIO SAÚDE PARTICULAR") : "PARTICULAR");
  h.Set("DESCPERC", Money(rng, 0, 15));
  h.Set("DESCONTO", Money(rng, 0, 40));
  h.Set("SINAL", Money(rng, 0, 100));
  h.Set("VALORRESTANTE", Money(rng, 0, 500));
  h.Set("VENCIMENTO", DateText(AddDays(day, 30)));
  // About 30% of orders have NULL here. The optional is spelled out because a string and nullopt
  // share no common type for the conditional.
  h.Set("DATAPAGAMENTO", rng.Chance(0.7) ? std::optional<std::string>(DateText(AddDays(day, rng.Int(0, 30))))
                                         : std::nullopt);
  h.Set("REFERENCIA", Latin1("PRÓX. À PADARIA"));
  h.Set("EMPRESA", "01");
  h.Set("MATRICULA", Digits(rng, 6));
  // Pick returns a reference into a temporary list; this works because the value is copied into
  // Set's argument before the statement ends.
  h.Set("FORMAPAGAMENTO", rng.Pick(L1({"DINHEIRO", "CARTÃO DE CRÉDITO", "CARTÃO DE DÉBITO", "PIX", "BOLETO"})));
  h.Set("CODENTREGA", Digits(rng, 13));
  h.Set("SITENTREGA", "OK");
  h.Set("VENDEDOR", rng.Pick(Staff()));
  h.Set("CAIXA", "CAIXA " + station);
  h.Set("CAIXAQ", "CAIXA " + station);
  h.Set("LABORATORIO", Latin1("LABORATÓRIO CENTRAL"));
  h.Set("NPED", npedido);
  h.Set("NCF", std::to_string(rng.Int(1, 99999)));
  h.Set("TIPODOCUMENTO", "RG");
  h.Set("NUMDOCUMENTO", Digits(rng, 9));
  h.Set("ORGAOEXPEDIDOR", "SSP");
  h.Set("UFEMISSAODOCUMENTO", "SP");
  h.Set("CONSELHOPROFISSIONAL", "CRM");
  h.Set("UFCONSELHO", "SP");
  h.Set("PACIENTE", patient);
  h.Set("FONEPACIENTE", Phone(rng));
  h.Set("CCF", Digits(rng, 6));
  h.Set("CODLIVRO", std::to_string(rng.Int(0, 50)));
  order.header = h.Build(day);

  // About half of the orders get a delivery row. This table names the order number PEDIDO rather
  // than NPEDIDO.
  if (rng.Chance(0.5)) {
    Fields e(kEntregar, rng);
    e.Set("ESTACAO", station);
    e.Set("PEDIDO", npedido);
    e.Set("SEDEX_DOMICILIO", rng.Chance(0.3) ? "S" : "D");
    e.Set("NOME", customer);
    e.Set("ENDERECO", street);
    e.Set("COMPLEMENTO", Latin1("CASA 2, FUNDOS"));
    e.Set("CIDADE", city);
    e.Set("ESTADO", "SP");
    e.Set("CEP", Digits(rng, 5) + "-" + Digits(rng, 3));
    e.Set("TAXA", Money(rng, 5, 30));
    e.Set("DATA", DateText(AddDays(day, rng.Int(1, 4))));
    e.Set("FONE", Phone(rng));
    e.Set("REFERENCIA", Latin1("EM FRENTE À IGREJA SÃO JUDAS"));
    e.Set("ROTA", "ROTA " + std::to_string(rng.Int(1, 9)));
    order.delivery.push_back(e.Build(day));
  }

  for (int i = 0; i < item_count; ++i) {
    Fields it(kItens, rng);
    it.Set("ESTACAO", station);
    it.Set("NPEDIDO", npedido);
    // Each position has its own block of 137 codes, so an order never repeats a product code: the
    // first item draws from 7891000 to 7891136, the second from 7891137 to 7891273. The
    // description is drawn separately and may repeat.
    it.Set("CODPROD", std::to_string(7891000 + i * 137 + rng.Int(0, 136)));
    it.Set("GRUPO", "PA");
    it.Set("DESCRICAO", rng.Pick(Products()));
    it.Set("UNIDADE", "UN");
    it.Set("QDE", std::to_string(rng.Int(1, 4)) + ".00");
    it.Set("LOJA", "LJ" + station);
    it.Set("ORDEM", std::to_string(i + 1));
    it.Set("CONTROLADA", "N");
    it.Set("USO", "ORAL");
    it.Set("FABRICANTE", Latin1("INDÚSTRIA FARMACÊUTICA S/A"));
    it.Set("LABORATORIO", Latin1("LABORATÓRIO CENTRAL"));
    order.items.push_back(it.Build(day));
  }

  // Formulas count from 1, and the same number goes into NFORMULA of the formula and of its
  // components.
  for (int f = 1; f <= formula_count; ++f) {
    const std::string form = rng.Pick(Forms());
    Fields pf(kPediform, rng);
    pf.Set("ESTACAO", station);
    pf.Set("NPEDIDO", npedido);
    pf.Set("NFORMULA", std::to_string(f));
    pf.Set("FORMAFARMA", form);
    pf.Set("POSOLOGIA", Latin1("TOMAR 1 CÁPSULA PELA MANHÃ E OUTRA À NOITE, DURANTE 30 DIAS."));
    pf.Set("QDECAPSULAS", std::to_string(rng.Int(30, 120)));
    pf.Set("QDEROTULOS", "1");
    pf.Set("TAMROTULO", "PEQUENO");
    pf.Set("VALIDADE", "90 DIAS");
    pf.Set("UNIDADE", "ML");
    pf.Set("USO", "INTERNO");
    pf.Set("ROTULO", Label(rng, patient, form));
    pf.Set("LIVRO", "N");
    pf.Set("OBSERVACAO", Latin1("MANIPULAR COM ATENÇÃO À ORDEM DE ADIÇÃO DOS ATIVOS; CONFERIR PESAGEM."));
    pf.Set("NOMEFORMULA", Latin1("FÓRMULA ") + std::to_string(f) + " - " + form);
    pf.Set("OBSDOSAGEM", Latin1("DOSE DIÁRIA MÁXIMA RESPEITADA"));
    pf.Set("FORMULA", Latin1("ATIVOS CONFORME PRESCRIÇÃO MÉDICA, EXCIPIENTE QSP."));
    pf.Set("PROCED_MANIP", Latin1("PESAR OS ATIVOS, TRITURAR, HOMOGENEIZAR EM GRAL E ENCAPSULAR."));
    pf.Set("PROCED_MANIP2", Latin1("CONFERIR O PESO MÉDIO DE 10 CÁPSULAS; ROTULAR E EMBALAR."));
    pf.Set("USO_SNGPC", "1");
    pf.Set("RESF_TRANSPORTE", "N");
    pf.Set("LABORATORIO", Latin1("LABORATÓRIO CENTRAL"));
    pf.Set("NUMDAV", Digits(rng, 10));
    order.formulas.push_back(pf.Build(day));

    std::vector<Row> components;
    const int count = rng.Int(1, 8);
    std::vector<std::string> used;
    for (int c = 0; c < count; ++c) {
      std::string name;
      // Draws again until the name is new to this formula. The loop can end because at most 8
      // names are taken from a list of 24; a higher count must stay within the list's length.
      do {
        name = rng.Pick(Components());
      } while (std::find(used.begin(), used.end(), name) != used.end());
      used.push_back(name);
      Fields cp(kCompedid, rng);
      cp.Set("ESTACAO", station);
      cp.Set("NPEDIDO", npedido);
      cp.Set("NFORMULA", std::to_string(f));
      cp.Set("COMPONENTE", name);
      cp.Set("UNID", rng.Chance(0.5) ? "MG" : "G");
      cp.Set("COMPONENTEDIG", name);
      cp.Set("UNIDDIG", "MG");
      cp.Set("GRUPO", "MP");
      cp.Set("ORDEM", std::to_string(c + 1));
      cp.Set("TIPOPEDIDO", "NOR");
      cp.Set("CONTROLADA", "N");
      cp.Set("FORMULAPREDEFINIDA", "N");
      cp.Set("CODIGOCOMP", Digits(rng, 6));
      cp.Set("CODIGO", Digits(rng, 13));
      // Six digits become a lot number by adding to both ends: "004213" turns into "L004213/23".
      cp.Set("LOTE", Digits(rng, 6).insert(0, 1, 'L').append("/23"));
      cp.Set("FORNECEDOR", Latin1("DISTRIBUIDORA QUÍMICA PAULISTA"));
      cp.Set("DCB", Digits(rng, 5));
      cp.Set("REGMSMEDICAM", Digits(rng, 13));
      components.push_back(cp.Build(day));
    }
    // Pushed once per formula, so components[k] belongs to formulas[k].
    order.components.push_back(std::move(components));
  }
  return order;
}

}  // namespace vorlacim::bench
