/*
 * Turns the window program's arguments into a WindowOptions, and holds the help text that the
 * program prints. One pass over the arguments fills the options and collects the free words; the
 * combinations are judged after it, because --screenshot may stand before or after the words that
 * depend on it. A fault leaves as a WindowUsageError, so the caller gets no half-filled options.
 */
#include "window_options.h"

namespace vorlacim::app {

const char* const kWindowHelp =
    "Uso: vorlacim [--config ARQUIVO]\n"
    "     vorlacim [--config ARQUIVO] --screenshot ARQUIVO [--simular]\n"
    "              [--screenshot-historico ARQUIVO] PRIMEIRA ÚLTIMA\n"
    "\n"
    "Abre a janela \"Restauração de Pedidos\": restaura no banco de dados os pedidos\n"
    "de um período que faltam nele, copiando-os dos bancos de backup.\n"
    "\n"
    "No fim, o resumo debaixo do registro conta o que foi restaurado e, em\n"
    "vermelho, as falhas: registros recusados, leituras do backup que falharam,\n"
    "pedidos não lidos por inteiro (backup danificado), pedidos divergentes\n"
    "(número reaproveitado) e bancos de backup que não puderam ser abertos\n"
    "(\"sem resposta\": a pasta da estação não respondeu). Cada pedido deixado\n"
    "de fora tem a sua linha \"  Atenção: o pedido ...; nada dele foi\n"
    "restaurado.\" no registro. Com o mouse parado sobre o resumo aparecem os\n"
    "Detalhes: os motivos das primeiras falhas de cada tipo e de cada banco de\n"
    "backup não aberto. Se outra restauração está em andamento\n"
    "no mesmo banco de dados, nada é lido nem gravado: \"Outra restauração está\n"
    "em andamento (estação ..., desde ...). Tente de novo quando ela terminar.\"\n"
    "\n"
    "Opções:\n"
    "  --config ARQUIVO      usa este arquivo de configuração\n"
    "  --screenshot ARQUIVO  restaura o período de PRIMEIRA a ÚLTIMA (dd/mm/aa),\n"
    "                        grava uma imagem da janela em ARQUIVO e sai\n"
    "  --simular             com --screenshot, simula o período em vez de restaurá-lo\n"
    "  --screenshot-historico ARQUIVO  com --screenshot, depois da restauração abre\n"
    "                        o Histórico (Alt+H) e grava uma imagem dele em ARQUIVO\n"
    "  -h, --help            mostra esta ajuda e sai\n"
    "\n"
    "A mesma restauração sem janela, com o código de saída 5 quando algo que os\n"
    "backups têm não chegou ao banco e 6 quando outra restauração está em\n"
    "andamento: vorlacim-cli (vorlacim-cli --help).\n";

WindowOptions ParseWindowOptions(const QStringList& args) {
  WindowOptions options;
  QStringList period;
  // Takes the argument after an option and moves the loop's own index onto it, so that it is not
  // read again as a word: for "--config a.ini", i goes from 0 to 1 and the loop goes on at 2.
  const auto value = [&](qsizetype& i, const QString& option) {
    if (i + 1 >= args.size()) throw WindowUsageError("falta o ARQUIVO depois de " + option.toStdString());
    return args[++i];
  };
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
      options.help = true;
    } else if (arg == QLatin1String("--config")) {
      options.config = value(i, arg);
    } else if (arg.startsWith(QLatin1String("--config="))) {
      // 9 is the length of "--config=": "--config=a.ini" leaves "a.ini". With nothing after the
      // sign the option is set, to an empty text.
      options.config = arg.mid(9);
    } else if (arg == QLatin1String("--screenshot")) {
      options.screenshot = value(i, arg);
    } else if (arg.startsWith(QLatin1String("--screenshot="))) {
      options.screenshot = arg.mid(13);
    } else if (arg == QLatin1String("--screenshot-historico")) {
      options.history_screenshot = value(i, arg);
    } else if (arg == QLatin1String("--simular")) {
      options.simulate = true;
    } else if (arg.startsWith(u'-') && arg.size() > 1) {
      // Must stay below the known options, which start with a dash too. A lone "-" is let through
      // and counts as a word of the period.
      throw WindowUsageError("opção desconhecida: " + arg.toStdString());
    } else {
      period << arg;
    }
  }
  // Help wins over the combination checks below, but not over a fault already thrown in the pass.
  if (options.help) return options;
  // These three mean something only to a screenshot run; without the checks they would be dropped
  // in silence.
  if (!options.screenshot) {
    if (!period.isEmpty()) throw WindowUsageError("o período só vai com --screenshot");
    if (options.simulate) throw WindowUsageError("--simular só vai com --screenshot");
    if (options.history_screenshot) throw WindowUsageError("--screenshot-historico só vai com --screenshot");
    return options;
  }
  // The two words go by position, the first date before the last. Their text is not examined here,
  // so a malformed date passes.
  if (period.size() != 2) throw WindowUsageError("--screenshot precisa das duas datas do período, a primeira e a última");
  options.first = period[0];
  options.last = period[1];
  return options;
}

}  // namespace vorlacim::app
