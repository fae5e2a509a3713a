/*
 * Writes small INI files into a temporary folder, loads them and checks either the resulting
 * settings or the error raised. The plain tests cover defaults, overrides, spelling, encoding and
 * the warning about a readable password. Faulty files are listed as ErrorCase rows and go through
 * LoadError, which checks that the message begins with file and line and hands it to two
 * parameterised suites: one looks for the expected wording, the other makes sure no password shows
 * up. The last tests cover a config path named explicitly, which has to exist.
 */
#include "settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform.h"
#include "temp_folder.h"

namespace vorlacim {
namespace {

namespace fs = std::filesystem;

using test::TempFolder;

// An absolute folder for [Drives] on this platform.
const std::string kSrv = kRunsOnWindows ? "D:/srv" : "/srv";

// Shared by the tests whose file is missing or sets nothing. The source path is left to the
// callers, because it is the one thing in which those two situations differ.
void ExpectDefaults(const Settings& s) {
  // Entries are compared as a whole, so a parameter that is added, lost or moved counts as a
  // difference, not only a changed value.
  EXPECT_EQ(s.live_params.Entries(), DefaultLiveParams().Entries());
  EXPECT_EQ(s.backup_params.Entries(), DefaultBackupParams().Entries());
  EXPECT_EQ(s.live_database, kDefaultLiveDatabase);
  EXPECT_EQ(s.alias_folder, kDefaultAliasFolder);
  EXPECT_TRUE(s.drives.entries.empty());
  EXPECT_EQ(s.history.folder, kDefaultHistoryFolder);
  EXPECT_EQ(s.history.keep_days, 730);
  EXPECT_EQ(s.stations.answer_seconds, 5);
}

// Only a file that sets a password and that every user may read is told.
TEST(LoadSettingsTest, TellsAPasswordEveryoneMayRead) {
  // The cases below rest on POSIX permission bits, which do not describe who may read a file on
  // Windows.
  if (kRunsOnWindows) GTEST_SKIP() << "the folder's rights decide there";
  using fs::perms;
  // Owner reads and writes, the group reads, others have no access. The cases add others_read to
  // this where everyone is to read the file.
  const perms installed = perms::owner_read | perms::owner_write | perms::group_read;
  struct Case {
    const char* name;
    std::string text;
    perms mode;
    bool told;
  } cases[] = {
      {"password, readable by everyone", "[SQLConnection1]\nPassword=segredo\n", installed | perms::others_read, true},
      {"backup password, readable by everyone", "[SQLConnection2]\npassword=x\n", installed | perms::others_read,
       true},
      {"password, as the package installs it", "[SQLConnection1]\nPassword=segredo\n", installed, false},
      {"no password, readable by everyone", "[Aliases]\nNORBIQUA=C:\\d\n", installed | perms::others_read, false},
  };
  // A warning needs both conditions at once. The third case has a password but no access for
  // others, the fourth has the access but no password, and both must stay silent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const auto file = dir.Write("v.ini", c.text);
    // The mode is set explicitly after writing, since the mode of a new file depends on the umask
    // of whoever runs the test.
    fs::permissions(file, c.mode);
    const Settings s = LoadSettings(file);
    EXPECT_EQ(s.password_readable_by_others, c.told);
    const std::string warning = ReadablePasswordWarning(s);
    // The text follows the flag: some warning when it is set, an empty string when it is not.
    EXPECT_EQ(warning.empty(), !c.told) << warning;
    // The warning may say that a password is exposed but must not repeat it.
    EXPECT_EQ(warning.find("segredo"), std::string::npos);
  }
}

TEST(LoadSettingsTest, MissingFileGivesDefaults) {
  TempFolder dir;
  const Settings s = LoadSettings(dir.path() / "nao-existe.ini");
  ExpectDefaults(s);
  // An empty source tells that no file was read, so a caller can tell plain defaults from a file
  // that sets nothing.
  EXPECT_TRUE(s.source.empty());
}

TEST(LoadSettingsTest, CommentsAndEmptySectionsLeaveDefaults) {
  TempFolder dir;
  // Holds both comment signs, the semicolon and the hash, a comment behind a section header, and a
  // known section without keys. None of them may change a setting or raise an error.
  const auto file = dir.Write("v.ini", "; nada aqui\n\n[SQLConnection2]   ; vazia\n# outra\n");
  const Settings s = LoadSettings(file);
  ExpectDefaults(s);
  EXPECT_EQ(s.source, file);
}

TEST(LoadSettingsTest, ReadsEverySection) {
  TempFolder dir;
  // Section and key names are written in mixed case on purpose, and several values are followed by
  // blanks and a semicolon comment. The expectations below hold only if names match without regard
  // to case and the comment and the blanks before it are cut off, while the blank inside the
  // password stays.
  const auto file = dir.Write("v.ini",
                              "[SQLConnection1]            ; the live connection\n"
                              "User_Name=operador\n"
                              "Password=outra senha\n"
                              "[sqlconnection2]\n"
                              "DATABASE=D:\\bkp\\norbiqua.bd   ; backup\n"
                              "interbase transisolation=Snapshot\n"
                              "[Databases]\n"
                              "Live=127.0.0.1/3051:C:\\norbiqua\\dados\\norbiqua.bd\n"
                              "[ALIASES]\n"
                              "norbiqua=C:\\outra\\dados  ; folder\n"
                              "[Drives]\n"
                              "C=" + kSrv + "/norbiqua/c\n"
                              "\\\\CAIXA2\\norbiqua=" + kSrv + "/caixa2\n"
                              "[historico]\n"
                              "pasta=D:\\Hist\xF3rico  ; records\n"
                              "ManterDias=90\n"
                              "[estacoes]\n"
                              "tempolimite=600\n");
  const Settings s = LoadSettings(file);

  // The expected list starts from the defaults and changes only what the file sets, so the check
  // also proves that the other parameters kept their default.
  ParamList live = DefaultLiveParams();
  live.Set("User_Name", "operador");
  live.Set("Password", "outra senha");
  EXPECT_EQ(s.live_params.Entries(), live.Entries());

  // Set keeps each parameter's place; the list's own spelling is used.
  ParamList backup = DefaultBackupParams();
  backup.Set("Database", "D:\\bkp\\norbiqua.bd");
  backup.Set("Interbase TransIsolation", "Snapshot");
  EXPECT_EQ(s.backup_params.Entries(), backup.Entries());

  EXPECT_EQ(s.live_database, "127.0.0.1/3051:C:\\norbiqua\\dados\\norbiqua.bd");
  EXPECT_EQ(s.alias_folder, "C:\\outra\\dados");
  // A drive letter and a network share are both valid keys. The entries are a list and are
  // compared in the order of the file.
  const std::vector<std::pair<std::string, fs::path>> drives = {
      {"C", kSrv + "/norbiqua/c"}, {"\\\\CAIXA2\\norbiqua", kSrv + "/caixa2"}};
  EXPECT_EQ(s.drives.entries, drives);
  // The accented letter is the single byte F3 in the file and must come out as that same byte, not
  // converted to UTF-8.
  EXPECT_EQ(s.history.folder, "D:\\Hist\xF3rico");
  EXPECT_EQ(s.history.keep_days, 90);
  // 600 is the highest value accepted. The error cases further down try 601 and 0.
  EXPECT_EQ(s.stations.answer_seconds, 600);
  EXPECT_EQ(s.source, file);
}

TEST(LoadSettingsTest, FixedSetValuesAreTakenWithoutRegardToCase) {
  TempFolder dir;
  const auto file =
      dir.Write("v.ini", "[SQLConnection1]\nWaitOnLocks=false\nSQLDialect=1\n[SQLConnection2]\nTrim Char=TRUE\n");
  const Settings s = LoadSettings(file);
  // Case is ignored when a value is checked, but the value is kept as the file writes it: false
  // and TRUE are not turned into one spelling.
  EXPECT_EQ(s.live_params.Get("WaitOnLocks"), "false");
  EXPECT_EQ(s.live_params.Get("SQLDialect"), "1");
  EXPECT_EQ(s.backup_params.Get("Trim Char"), "TRUE");
}

TEST(LoadSettingsTest, AcceptsBomCrLfAndLongestAllowedLine) {
  TempFolder dir;
  const std::string folder = "C:\\" + std::string(198 - 12, 'x');  // "NORBIQUA=" + 189 = 198
  // The byte order mark must be dropped, or the first line would not be read as a section header.
  // The second line has 198 characters without its CR LF and still passes, while the LineTooLong
  // case has 199 and fails.
  const auto file = dir.Write("v.ini", "\xEF\xBB\xBF[Aliases]\r\nNORBIQUA=" + folder + "\r\n");
  EXPECT_EQ(LoadSettings(file).alias_folder, folder);
}

// One faulty file and what its message must tell. The name becomes part of the test's name, so it
// has to be unique within its suite and made of letters and digits.
struct ErrorCase {
  const char* name;
  std::string content;
  // Counted from 1, with blank lines and comments included.
  int line;
  const char* what;
};

// Adds nothing to the base class. A name of its own keeps these cases apart from those of
// PasswordLeakTest, which uses the same parameter type.
class SettingsErrorTest : public testing::TestWithParam<ErrorCase> {};

// Loads the case's file and gives the error message, checked to begin with
// the file and line; empty when no error came.
std::string LoadError(const ErrorCase& c) {
  TempFolder dir;
  const auto file = dir.Write("v.ini", c.content);
  try {
    LoadSettings(file);
  } catch (const SettingsError& e) {
    const std::string message = e.what();
    EXPECT_TRUE(message.starts_with(file.string() + ":" + std::to_string(c.line) + ": "))
        << message;
    return message;
  }
  // Reached only when the file loaded without an error. The failure is recorded here because the
  // empty text returned would pass a test that merely looks for the absence of a password.
  ADD_FAILURE() << "no error";
  return {};
}

TEST_P(SettingsErrorTest, NamesFileAndLine) {
  const std::string message = LoadError(GetParam());
  // Looks for a part of the message, so a case may give the whole wording or only the piece that
  // matters to it.
  EXPECT_NE(message.find(GetParam().what), std::string::npos) << message;
}

// A case gives the line where the fault stands, such as 2 for a key that follows one blank line.
// Ranges are tried just outside their ends: 0 and 32768 for a range of 1 to 32767. Messages use
// the program's own spelling of a key, so commitretain in the file is reported as CommitRetain.
// They are UTF-8 even where the file is not: its byte E3 must appear as C3 A3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsErrorTest,
    testing::Values(
        ErrorCase{"UnknownEmptySection", "[Databases]\nLive=x\n[Outra]\n", 3, "seção desconhecida [Outra]"},
        ErrorCase{"UnknownSectionWithKey", "[SQLConnection3]\nUser_Name=x\n", 1,
                  "seção desconhecida [SQLConnection3]"},
        ErrorCase{"KeyBeforeAnySection", "\nLive=x\n", 2, "chave antes de qualquer seção"},
        ErrorCase{"UnknownKeyNamed", "[Databases]\nLive=x\nBackup=y\n", 3,
                  "chave desconhecida na seção [Databases]: \"Backup\""},
        ErrorCase{"UnknownConnectionKey", "[SQLConnection1]\nUser_Name=x\nHostName=y\n", 3,
                  "chave desconhecida na seção [SQLConnection1]: \"HostName\""},
        ErrorCase{"UnknownAlias", "[Aliases]\nOUTRO=C:\\x\n", 2, "chave desconhecida na seção [Aliases]: \"OUTRO\""},
        ErrorCase{"LineWithoutEquals", "[Databases]\nLive C  ; o banco\n", 2,
                  "linha sem \"=\" na seção [Databases] (esperado chave=valor): \"Live C\""},
        ErrorCase{"UnclosedSection", "[Databases\nLive=x\n", 1, "linha malformada"},
        ErrorCase{"IndentedContinuation", "[Databases]\nLive=x\n  y\n", 3, "linha recuada"},
        ErrorCase{"LineTooLong", "[Aliases]\nNORBIQUA=C:\\" + std::string(199 - 12, 'x') + "\n", 2,
                  "linha longa demais"},
        ErrorCase{"CommentTooLong", "; " + std::string(197, 'c') + "\n[Databases]\n", 1,
                  "linha longa demais"},
        ErrorCase{"RelativeDriveFolder", "[Drives]\nC=" + kSrv + "/c\nD=srv/d\n", 3,
                  "na seção [Drives], a pasta da unidade D deve ser um caminho absoluto: \"srv/d\""},
        ErrorCase{"DriveKeyNotALetter", "[Drives]\nCD=/srv/cd\n", 2, "unidade inválida na seção [Drives]"},
        ErrorCase{"DriveKeyDigit", "[Drives]\n1=/srv/1\n", 2, "unidade inválida"},
        ErrorCase{"FlagNeitherTrueNorFalse", "[SQLConnection1]\nWaitOnLocks=Talvez\n", 2,
                  "valor não aceito para WaitOnLocks na seção [SQLConnection1]: \"Talvez\" (aceitos: True, False)"},
        ErrorCase{"BackupFlag", "[SQLConnection2]\ncommitretain=sim\n", 2,
                  "valor não aceito para CommitRetain na seção [SQLConnection2]: \"sim\" (aceitos: True, False)"},
        ErrorCase{"EmptyFlag", "[SQLConnection1]\nTrim Char=\n", 2, "valor não aceito para Trim Char"},
        ErrorCase{"DialectTwo", "[SQLConnection1]\nSQLDialect=2\n", 2,
                  "valor não aceito para SQLDialect na seção [SQLConnection1]: \"2\" (aceitos: 1, 3)"},
        ErrorCase{"DialectNine", "[SQLConnection2]\nSQLDialect=9\n", 2, "(aceitos: 1, 3)"},
        ErrorCase{"ValueShownAsUtf8", "[SQLConnection1]\nWaitOnLocks=N\xE3o\n", 2, "\"N\xC3\xA3o\""},
        ErrorCase{"LockTimeoutNotANumber", "[SQLConnection1]\nLockTimeout=10s\n", 2,
                  "valor não aceito para LockTimeout na seção [SQLConnection1]: \"10s\" (aceitos: segundos, de 1 a 32767)"},
        ErrorCase{"LockTimeoutZero", "[SQLConnection1]\nlocktimeout=0\n", 2, "valor não aceito para LockTimeout"},
        ErrorCase{"KeepDaysZero", "[Historico]\nManterDias=0\n", 2,
                  "valor não aceito para ManterDias na seção [Historico]: \"0\" (aceitos: dias, de 1 a 36500)"},
        ErrorCase{"KeepDaysNotANumber", "[Historico]\nManterDias=dois anos\n", 2, "valor não aceito para ManterDias"},
        ErrorCase{"AnswerLimitZero", "[Estacoes]\nTempoLimite=0\n", 2,
                  "valor não aceito para TempoLimite na seção [Estacoes]: \"0\" (aceitos: segundos, de 1 a 600)"},
        ErrorCase{"AnswerLimitPastItsRange", "[Estacoes]\nTempoLimite=601\n", 2, "(aceitos: segundos, de 1 a 600)"},
        ErrorCase{"AnswerLimitWithUnit", "[Estacoes]\nTempoLimite=5s\n", 2, "valor não aceito para TempoLimite"},
        ErrorCase{"UnknownStationsKey", "[Estacoes]\nLimite=5\n", 2, "chave desconhecida na seção [Estacoes]: \"Limite\""},
        ErrorCase{"UnknownHistoryKey", "[Historico]\nDias=3\n", 2, "chave desconhecida na seção [Historico]: \"Dias\""},
        ErrorCase{"LockTimeoutPastTheServersRange", "[SQLConnection2]\nLockTimeout=32768\n", 2,
                  "(aceitos: segundos, de 1 a 32767)"}),
    [](const auto& p) { return std::string(p.param.name); });

// Whatever goes wrong, the message must not carry a password: neither the
// default one nor one the file sets.
class PasswordLeakTest : public testing::TestWithParam<ErrorCase> {};

// The first text is the password the case files set, the second the default one. LoadError has
// already failed the test if no error came at all.
TEST_P(PasswordLeakTest, MessageHidesPassword) {
  const std::string message = LoadError(GetParam());
  EXPECT_EQ(message.find("segredo42"), std::string::npos) << message;
  EXPECT_EQ(message.find("plovudrin"), std::string::npos) << message;
}

// Each case puts a password where an error message would be likely to quote the input: as a line
// without an equals sign, under an unknown key, in the wrong section, as a key, on an indented
// line or on a line that is too long. A new message that quotes part of the file deserves a case
// here.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordLeakTest,
    testing::Values(
        ErrorCase{"PasswordAsMalformedLine", "[SQLConnection1]\nPassword=segredo42\nsegredo42\n", 3,
                  ""},
        ErrorCase{"PasswordUnderMisspelledKey", "[SQLConnection1]\nPasword=segredo42\n", 2, ""},
        ErrorCase{"PasswordInWrongSection", "[Databases]\nPassword=segredo42\n", 2, ""},
        ErrorCase{"PasswordAsKey", "[SQLConnection2]\nPassword=segredo42\n[Aliases]\nsegredo42=x\n",
                  4, ""},
        ErrorCase{"DefaultPasswordAsKey", "[Aliases]\nplovudrin=x\n", 2, ""},
        ErrorCase{"PasswordOnIndentedLine", "[SQLConnection1]\nPassword=a\n  segredo42\n", 3, ""},
        ErrorCase{"PasswordOnLongLine",
                  "[SQLConnection1]\nPassword=segredo42" + std::string(190, 'x') + "\n", 2, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LoadSettingsTest, UnreadableFileIsAnError) {
  TempFolder dir;
  // A folder with the file's name exists but cannot be read as a file. This must be told apart
  // from a missing file, which quietly gives the defaults.
  fs::create_directories(dir.path() / "v.ini");  // exists, but is no file
  EXPECT_THROW(LoadSettings(dir.path() / "v.ini"), SettingsError);
}

TEST(LoadSettingsForTest, GivenConfigWins) {
  TempFolder dir;
  const auto file = dir.Write("outro.ini", "[Databases]\nLive=servidor:C:\\x.bd\n");
  // Only the live database is checked, which is enough to show that the named file was read.
  EXPECT_EQ(LoadSettingsFor(file).live_database, "servidor:C:\\x.bd");
}

TEST(LoadSettingsForTest, GivenConfigMustExist) {
  TempFolder dir;
  const auto missing = dir.path() / "nao-existe.ini";
  try {
    // LoadSettings takes a missing file as a wish for the defaults. Here the path was named
    // explicitly, so going on with defaults could mean working on another database than the one
    // intended.
    LoadSettingsFor(missing);
    ADD_FAILURE() << "a named file that does not exist must not mean every default";
  } catch (const SettingsError& e) {
    // The message must name the missing path, so that a mistyped one can be recognised.
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vorlacim
