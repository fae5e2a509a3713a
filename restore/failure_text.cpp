/*
 * Turns exceptions and file error numbers into Portuguese text for the operator. ExplainFailure
 * tries the exception's type from one known kind to the next and falls back to the exception's own
 * message; for database errors, FaultOf picks which of the fixed explanations is used. The
 * FileErrorText pair serves file operations, with the error_code form handing over to the number
 * form where the numbers mean the same.
 */
#include "failure_text.h"

#include <cerrno>
#include <cstring>

#include "database_error.h"
#include "path_map.h"
#include "run_marker.h"
#include "text_encoding.h"

namespace vorlacim {
namespace {

// The switch has no default, so a compiler that checks enum switches can point out a new fault
// left without a text. Other, and a value outside the enum, reach the general sentence at the end.
const char* Explanation(DatabaseFault fault) {
  switch (fault) {
    case DatabaseFault::ServerUnreachable:
      return "O servidor do banco de dados não respondeu. Verifique se o computador do servidor está "
             "ligado, se o serviço do banco de dados está em execução e se a rede funciona; depois, "
             "tente de novo.";
    case DatabaseFault::LoginRefused:
      return "O servidor do banco de dados recusou o usuário ou a senha. Confira User_Name e Password "
             "no arquivo de configuração.";
    case DatabaseFault::FileUnavailable:
      return "O arquivo do banco de dados não existe, não pôde ser lido ou não é um banco de dados. "
             "Confira o caminho no arquivo de configuração e se o arquivo está no lugar.";
    case DatabaseFault::OpenedByAnotherEngine:
      return "O arquivo do banco de dados já está aberto de outra forma: pelo servidor, enquanto este "
             "programa tenta abri-lo diretamente, ou por outro programa que o abriu diretamente. Faça "
             "todos usarem o servidor (ou feche o outro programa) e tente de novo.";
    case DatabaseFault::ConnectionLost:
      return "A conexão com o servidor do banco de dados caiu ou foi encerrada pelo servidor. Verifique "
             "a rede e o servidor e rode a restauração de novo: o que já foi restaurado fica no banco, "
             "e o que falta é restaurado na próxima vez.";
    case DatabaseFault::LockConflict:
      return "Outro usuário está alterando os mesmos registros do banco de dados. Espere um pouco e rode "
             "a restauração de novo.";
    case DatabaseFault::Damaged:
      return "O arquivo do banco de dados abriu, mas uma parte dele não pôde ser lida: a cópia está "
             "incompleta ou danificada (uma cópia interrompida, um disco com defeito). Copie o backup de "
             "novo e rode o período outra vez.";
    case DatabaseFault::EmbeddedEngineMissing:
      return "O motor embutido do Firebird não está instalado, e é ele que abre, dentro deste programa, um "
             "banco de dados indicado só pelo caminho (os backups, e o banco em uso quando [Databases] Live "
             "não nomeia um servidor). No Debian, instale o pacote firebird3.0-server-core.";
    case DatabaseFault::Other:
      break;
  }
  return "O banco de dados recusou uma operação.";
}

}  // namespace

// The pointer form of dynamic_cast gives null on a mismatch, so each test simply falls through to
// the next. Only the first case sets `refused`; database and path errors keep the exception's
// message as the detail, apart from the explanation.
FailureText ExplainFailure(const std::exception& error) {
  if (dynamic_cast<const AnotherRunInProgress*>(&error)) return {error.what(), {}, true};
  if (const auto* database = dynamic_cast<const DatabaseError*>(&error)) {
    // The client's message holds the database's own bytes (an exception's
    // text, a statement's values), Windows-1252 as every text of the system.
    return {Explanation(FaultOf(*database)), Cp1252ToUtf8(database->what())};
  }
  if (dynamic_cast<const UnmappedPathError*>(&error)) {
    return {"Um caminho das configurações está numa unidade que o mapa de unidades não cobre. "
            "Acrescente a unidade à seção [Drives] do arquivo de configuração (por exemplo "
            "C=/srv/norbiqua/c) e tente de novo.",
            error.what()};
  }
  // Our own messages are already the operator's.
  return {error.what(), {}};
}

// Takes the number by value, so callers must save errno before any cleanup that could change it.
std::string FileErrorText(int error) {
  switch (error) {
    case ENOENT: return "a pasta ou o arquivo não existe";
    case ENOTDIR: return "uma parte do caminho não é uma pasta";
    case EISDIR: return "o caminho é de uma pasta, não de um arquivo";
    case EACCES:
    case EPERM: return "permissão negada";
    case EROFS: return "o disco não aceita gravação";
    case ENOSPC: return "o disco está cheio";
    case EBUSY:
    case ETXTBSY: return "o arquivo está em uso";
    default: break;
  }
  // The number keeps an unlisted error identifiable whatever language strerror answers in: on
  // Linux, EIO ends in "(erro 5)".
  return std::string(std::strerror(error)) + " (erro " + std::to_string(error) + ")";
}

// Only generic category values are errno numbers. A Windows system code may share a number with
// another meaning: 5 is access denied there but EIO in errno, so such codes use their own message.
std::string FileErrorText(const std::error_code& error) {
  return error.category() == std::generic_category() ? FileErrorText(error.value()) : error.message();
}

}  // namespace vorlacim
