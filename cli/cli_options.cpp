/*
 * Holds the help text and turns the argument list into a CliOptions. One pass from left to right
 * stores the options and gathers everything else as dates; only after it are the combinations
 * judged, with help first, then the history listing, then the two dates of a restore. What can't
 * be accepted is thrown as a UsageError with a message in Portuguese. The dates leave here as
 * text: whether they are valid or in order isn't checked at this point.
 */
#include "cli_options.h"

#include "text_encoding.h"

namespace vorlacim {

// One string built from adjacent literals, so each line needs its own "\n". Its figures are plain
// text: the 20 given for --historico has to be kept in step with kDefaultHistoryListed, and the
// option names with the comparisons in ParseCliOptions.
const char* const kCliHelp =
    "Uso: vorlacim-cli [--config ARQUIVO] [--trace-sql ARQUIVO] [--simular]\n"
    "                  [--summary-json ARQUIVO] [--sem-historico] PRIMEIRA ÚLTIMA\n"
    "       vorlacim-cli [--config ARQUIVO] --historico [N]\n"
    "\n"
    "Restaura no banco de dados em uso os pedidos do período que faltam nele,\n"
    "copiando-os dos bancos de backup (a pasta de backup local e a de cada\n"
    "estação da tabela de estações). Só insere: nada é alterado nem apagado.\n"
    "\n"
    "  PRIMEIRA, ÚLTIMA   o primeiro e o último dia do período, lidos como os\n"
    "                     campos da janela os leem: dia/mês/ano (ex.: 01/02/24,\n"
    "                     1/2/24 ou 01/02/2024; o ano de quatro dígitos vale\n"
    "                     dentro da janela de cem anos do ano de dois); um\n"
    "                     período que não seja de duas datas válidas, ou que\n"
    "                     comece depois de terminar, é recusado antes de\n"
    "                     qualquer leitura\n"
    "  --config ARQUIVO   arquivo de configuração a usar no lugar do padrão\n"
    "  --trace-sql ARQUIVO  acrescenta ao ARQUIVO cada comando SQL executado\n"
    "  --simular          faz tudo menos as inclusões: mostra o que seria\n"
    "                     restaurado sem gravar nada, nem o arquivo de log\n"
    "  --summary-json ARQUIVO  grava no ARQUIVO os números do resumo em JSON\n"
    "  --sem-historico    não deixa o registro desta restauração no histórico\n"
    "  --historico [N]    lista as últimas N restaurações do histórico (20 se\n"
    "                     N faltar), a mais recente primeiro; não precisa de\n"
    "                     período nem de banco de dados\n"
    "  --help             mostra esta ajuda\n"
    "\n"
    "O registro da restauração aparece na saída padrão e é gravado no arquivo\n"
    "de log c:\\norbiqua\\ErrosDoVorlacim.txt (pelo mapa de unidades). No fim, o\n"
    "resumo vai para a saída de erro: registros restaurados e recusados por\n"
    "tabela, leituras do backup que falharam, pedidos deixados de fora\n"
    "(divergentes ou não lidos por inteiro), bancos de backup rastreados e os\n"
    "que não puderam ser abertos (\"sem resposta\" os de estações cuja pasta\n"
    "não respondeu), e os motivos (os primeiros de cada tipo de falha e os de\n"
    "cada banco não aberto). Um pedido do backup deixado de fora inteiro tem a\n"
    "sua linha no registro: \"  Atenção: o pedido 01.4711 já existe no banco\n"
    "com outro cliente ou outra data; nada dele foi restaurado.\" (o número foi\n"
    "reaproveitado) ou \"  Atenção: o pedido 01.4711 não pôde ser lido por\n"
    "inteiro em <backup>; nada dele foi restaurado.\" (backup danificado).\n"
    "Ctrl+C para a restauração entre um pedido e o próximo; o que já foi\n"
    "restaurado fica.\n"
    "\n"
    "Cada restauração deixa o seu registro na pasta do histórico\n"
    "(C:\\norbiqua\\Vorlacim\\Historico, ou [Historico] Pasta= da configuração):\n"
    "AAAA-MM-DD_HH-MM-SS_<estação>.txt com o registro, igual ao arquivo de log,\n"
    "e .csv, uma planilha com cada registro restaurado ou recusado e o motivo.\n"
    "Registros com mais de [Historico] ManterDias= dias (730) são apagados.\n"
    "\n"
    "Código de saída: 0 concluída e log gravado (com --simular: concluída);\n"
    "1 interrompida por uma falha (explicação e detalhe na saída de erro);\n"
    "2 uso, período ou configuração inválidos, ou arquivo de rastreio que não\n"
    "pôde ser aberto (nada foi lido nem gravado); 3 concluída, mas o arquivo\n"
    "de log ou o histórico não pôde ser gravado; 4 concluída, mas o resumo em\n"
    "JSON não pôde ser gravado (o motivo vai para a saída de erro); 5 concluída,\n"
    "mas algo que os backups têm não chegou ao banco: um registro recusado, uma\n"
    "leitura do backup que falhou, um pedido não lido por inteiro, ou nenhum\n"
    "banco de backup aberto (vale antes do 3 e do 4; só algumas estações que\n"
    "não puderam ser abertas ainda dão 0, e o resumo as nomeia); 6 recusada:\n"
    "outra restauração está em andamento no mesmo banco (nada foi lido nem\n"
    "gravado); 130 parada com Ctrl+C.\n";

// Expects the arguments without the program name, since the first element is parsed like the rest.
// Options may stand before, between or after the dates, and an option given twice keeps its last
// value. An unknown option or a missing value throws at once, even when --help is also present.
CliOptions ParseCliOptions(const std::vector<std::string>& args) {
  CliOptions options;
  std::vector<std::string> dates;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Captures `i` by reference and moves it on, so the loop doesn't see the value again as an
    // argument. The next argument is taken whatever it looks like: "--config --simular" names a
    // file "--simular" and leaves the preview off.
    auto value = [&](const char* option) {
      if (i + 1 >= args.size()) throw UsageError(std::string("falta o valor de ") + option);
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--config") {
      options.config = PathFromUtf8(value("--config"));
    } else if (arg == "--trace-sql") {
      options.trace_sql = PathFromUtf8(value("--trace-sql"));
    } else if (arg == "--simular") {
      options.preview = true;
    } else if (arg == "--sem-historico") {
      options.no_history = true;
    } else if (arg == "--historico") {
      // The default stands unless the next argument consists of digits only. With "--historico 5"
      // the 5 is consumed as the count; with "--historico 01/02/24" the slashes leave the argument
      // to the loop, which files it as a date, and it is refused after the loop.
      options.history_list = kDefaultHistoryListed;
      // The test for an empty argument is needed because find_first_not_of also gives npos on an
      // empty string, which would then reach std::stoi and make it throw.
      if (i + 1 < args.size() && !args[i + 1].empty() &&
          args[i + 1].find_first_not_of("0123456789") == std::string::npos) {
        const std::string& count = args[++i];
        // The length is tested first, so a long run of digits never reaches std::stoi, which would
        // throw out_of_range. Leading zeros count towards the length: "000005" gives 5, "0000005"
        // is refused, and so is "0".
        if (count.size() > 6 || std::stoi(count) < 1) {
          throw UsageError("--historico N: N deve ser um número de 1 a 999999 (recebi " + count + ")");
        }
        options.history_list = std::stoi(count);
      }
    } else if (arg == "--summary-json") {
      options.summary_json = PathFromUtf8(value("--summary-json"));
    } else if (arg == "--") {
      // Everything after "--" is a date, even if it starts with dashes; the + 1 skips the "--"
      // itself. As the last argument it adds nothing. This branch has to come before the check for
      // unknown options, which "--" would also match.
      dates.insert(dates.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      // Only a double dash marks an unknown option. An argument such as "-x" goes on to the dates
      // and counts as one of them.
      throw UsageError("opção desconhecida: " + arg);
    } else {
      dates.push_back(arg);
    }
  }
  // Help comes before the checks on dates, so "--help" works alone or with any number of them.
  if (options.help) return options;
  if (options.history_list) {
    // A listing returns without setting `first` and `last`. Other options given with it, such as
    // --simular, are accepted and stay set.
    if (!dates.empty()) throw UsageError("--historico não leva período (recebi " + dates[0] + ")");
    return options;
  }
  switch (dates.size()) {
    case 0: throw UsageError("informe as duas datas do período, a primeira e a última");
    case 1: throw UsageError("falta a última data do período");
    case 2: break;
    default:
      throw UsageError("argumentos demais: informe só as duas datas do período (recebi " +
                       std::to_string(dates.size()) + ")");
  }
  // An empty argument counts as one of the two dates above and is replaced here by
  // kUntouchedDateField, so the caller doesn't get an empty text for either end of the period.
  options.first = dates[0].empty() ? kUntouchedDateField : dates[0];
  options.last = dates[1].empty() ? kUntouchedDateField : dates[1];
  return options;
}

}  // namespace vorlacim
