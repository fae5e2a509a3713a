// Lays out a sample pharmacy for the demo: a live database, the local backup
// folder and one station's backup folder, a stations table and a settings
// file, all under one folder and opened by the embedded engine (no server).

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "connection.h"
#include "database_admin.h"
#include "failure.h"
#include "paradox_writer.h"
#include "param_list.h"
#include "path_map.h"
#include "schema.h"
#include "sql_render.h"
#include "text_encoding.h"

namespace fs = std::filesystem;
using namespace vorlacim;

namespace {

ParamList EmbeddedParams() {
  ParamList params = DefaultLiveParams();
  params.Set("User_Name", "SYSDBA");
  return params;
}

// The sample's folders are made through the same drive map the program reads
// them by, so "C:\norbiqua" and "C:\Norbiqua" land in one folder, as they
// would on the pharmacy's disk.
fs::path OnSampleDisk(const std::string& windows_path, const DriveMap& drives) {
  const fs::path local = MapWindowsPath(windows_path, drives);
  fs::create_directories(local.parent_path());
  return local;
}

fs::path NewDatabase(const fs::path& file) {
  fs::remove(file);
  CreateDatabase(file.string(), EmbeddedParams(), SchemaScript());
  return file;
}

// Statements are written in UTF-8 here and stored as the single-byte texts
// the pharmacy's databases hold.
void Run(const fs::path& database, const std::vector<std::string>& statements) {
  Connection connection("demo", EmbeddedParams());
  connection.Params().Set("DataBase", database.string());
  for (const std::string& sql : statements) connection.ExecuteDirect(Latin1(sql));
}

std::vector<std::string> Order(const std::string& station, int number, const std::string& date,
                               const std::string& name, const std::string& doctor, int formulas) {
  const std::string key = "'" + station + "', " + std::to_string(number);
  return {"INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, ENDER1, FONE, MEDICO, DATAPEDIDO, HORAPEDIDO, "
          "RECEBIDOPOR, TIPOPEDIDO, QDEFORMULAS, PRECOFINAL, PRECOTOTAL, CRM, PAGO, PRONTO, VENDEDOR, PACIENTE) "
          "VALUES (" + key + ", '" + AsSqlText(name) + "', 'Rua São João, 120', '(11) 3456-7890', '" +
          AsSqlText(doctor) + "', '" + date + "', '10:15:00', 'Fátima', 'NORMAL', " + std::to_string(formulas) +
          ", 148.90, 160.00, '123456-SP', 'S', 'N', 'Célia', '" + AsSqlText(name) + "')"};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--schema") {
    // The five tables as a script for isql, for whoever sets up a database by hand.
    std::cout << SchemaScript();
    return 0;
  }
  if (argc != 2) {
    std::cerr << "Uso: vorlacim-demo-setup PASTA | --schema\n";
    return 2;
  }
  try {
    const fs::path root = fs::absolute(argv[1]);
    const fs::path c = root / "c";
    const fs::path caixa2 = root / "caixa2";
    DriveMap drives;
    drives.entries = {{"C", c}, {"\\\\CAIXA2\\norbiqua", caixa2}};
    fs::create_directories(c);
    fs::create_directories(caixa2);
    const fs::path live = NewDatabase(OnSampleDisk("C:\\norbiqua\\dados\\norbiqua.bd", drives));
    const fs::path local = NewDatabase(OnSampleDisk("C:\\Norbiqua\\Bkpped\\norbiqua.bd", drives));
    const fs::path station = NewDatabase(OnSampleDisk("\\\\CAIXA2\\norbiqua\\Bkpped\\norbiqua.bd", drives));

    // Local backup: two whole orders, one of them with a delivery and a
    // compounded formula of three components.
    std::vector<std::string> local_rows = Order("01", 4711, "2026-12-02", "Maria D'Ávila", "Dr. João Conceição", 1);
    const std::vector<std::string> more = {
        "INSERT INTO ENTREGAR (ESTACAO, PEDIDO, SEDEX_DOMICILIO, NOME, ENDERECO, CIDADE, ESTADO, CEP, TAXA, "
        "DATA, HORA, FONE, REFERENCIA) VALUES ('01', 4711, 'D', 'Maria D''Ávila', 'Rua São João, 120 - apto 3', "
        "'São Paulo', 'SP', '01035-000', 12.5, '2026-12-03', '14:05:09', '(11) 3456-7890', "
        "'Próximo à farmácia d''esquina')",
        "INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO, UNIDADE, VALUNIT, QDE, VALTOT, VALFINAL, ORDEM) "
        "VALUES ('01', 4711, '7891234', 'CREME HIDRATANTE 30G', 'UN', 28.40, 1, 28.40, 28.40, 1)",
        "INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA, POSOLOGIA, PRECOFORMULA, QDECAPSULAS, "
        "ROTULO, PRONTO, ENTREGUE, IMPORTADO, ROTPRONTO, CONFERIDO, NOMEFORMULA) VALUES ('01', 4711, 1, "
        "'CÁPSULA', 'Tomar 1 cápsula ao dia, após o almoço', 120.50, 60, 'Maria D''Ávila\r\nUso oral - "
        "60 cápsulas\r\nManter em local seco', 'N', 'N', 'N', 'N', 'S', 'Fórmula de vitaminas')",
        "INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE, UNID, VALOR, ORDEM) VALUES "
        "('01', 4711, 1, 'ÁCIDO FÓLICO', 0.4, 'MG', 3.25, 1)",
        "INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE, UNID, VALOR, ORDEM) VALUES "
        "('01', 4711, 1, 'VITAMINA B12', 0.00025, 'MG', 8.12345678, 2)",
        "INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE, UNID, VALOR, ORDEM) VALUES "
        "('01', 4711, 1, 'EXCIPIENTE Q.S.P.', 300, 'MG', 0.5, 3)",
    };
    local_rows.insert(local_rows.end(), more.begin(), more.end());
    for (const std::string& s : Order("01", 4712, "2026-12-09", "José Antônio Gonçalves", "Dra. Inês Araújo", 0)) {
      local_rows.push_back(s);
    }
    local_rows.push_back(
        "INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO, UNIDADE, VALUNIT, QDE, VALTOT, VALFINAL, ORDEM) "
        "VALUES ('01', 4712, '7890001', 'PROTETOR SOLAR FPS 50', 'UN', 59.90, 2, 119.80, 119.80, 1)");
    // An order outside the demo's period stays where it is.
    for (const std::string& s : Order("01", 4600, "2026-11-20", "Antônia Ribeiro", "Dr. Luís Peçanha", 0)) {
      local_rows.push_back(s);
    }
    Run(local, local_rows);

    // The second station's backup: one order, already in the live database.
    std::vector<std::string> station_rows = Order("02", 88, "2026-12-10", "Cláudia Simões", "Dr. André Brandão", 0);
    Run(station, station_rows);
    Run(live, station_rows);

    WriteParadoxTable(OnSampleDisk("C:\\norbiqua\\dados\\estacoes.DB", drives), {{"Estacao", 2}, {"AtCaixa", 80}},
                      {{"02", "\\\\CAIXA2\\norbiqua\\Atualiza"}});

    std::ofstream ini(root / "vorlacim.ini");
    ini << "; Configuração da demonstração: tudo pelo motor embutido, sem servidor.\n"
           "[SQLConnection1]\nUser_Name=SYSDBA\n"
           "[SQLConnection2]\nUser_Name=SYSDBA\n"
           "[Databases]\nLive=C:\\norbiqua\\dados\\norbiqua.bd\n"
           "[Aliases]\nNORBIQUA=C:\\norbiqua\\dados\n"
           "[Drives]\nC=" << c.string() << "\n\\\\CAIXA2\\norbiqua=" << caixa2.string() << "\n";
    if (!ini) throw Failure("não foi possível gravar " + (root / "vorlacim.ini").string());
    std::cout << "Farmácia de demonstração criada em " << root.string() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "vorlacim-demo-setup: " << e.what() << "\n";
    return 1;
  }
}
