/*
 * Finds the Firebird client DLL, loads it and has its functions resolved, or throws one message
 * that says what is wrong, where it looked and what to install. LoadClientLibrary goes through the
 * candidate names under a mutex and gives each to TryLoad, which prefers the program's folder and
 * checks the loaded module through ResolveEntryPoints. Most of the remaining helpers serve the
 * message: they find the file Windows would have chosen and read its bitness. Text is UTF-16
 * toward Windows and UTF-8 in the messages.
 */
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client_entry_points.h"
#include "client_library.h"
#include "platform.h"

namespace vorlacim {
namespace {

// Compared with BitsOf, since a process can load only DLLs of its own bitness.
constexpr int kProgramBits = sizeof(void*) * 8;

std::string Utf8(const std::wstring& wide) {
  // Given a length of 0 the Windows conversion fails, so the empty text is answered here.
  // Otherwise the first call measures and the second one fills.
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  std::string text(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
  return text;
}

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

// The system folder the search really looks in: a 32-bit program on 64-bit
// Windows is sent to SysWOW64 whatever GetSystemDirectory says, and a client
// put in System32 for it is never found.
std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH] = {};
  BOOL wow64 = FALSE;
  UINT n = 0;
  if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) n = GetSystemWow64DirectoryW(buffer, MAX_PATH);
  // Reached when the program is not under WOW64 or the first call failed. Both calls return the
  // size needed when the buffer is too small, hence the test against MAX_PATH; the last line then
  // gives an empty text.
  if (n == 0 || n >= MAX_PATH) n = GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer, n < MAX_PATH ? n : 0);
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The file the system's search order finds for a bare name.
std::optional<std::wstring> Search(const std::wstring& name) {
  std::wstring buffer(MAX_PATH, L'\0');
  const DWORD n = SearchPathW(nullptr, name.c_str(), nullptr, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  // A result as large as the buffer is the size needed, not a length written, so such a path
  // counts as not found.
  if (n == 0 || n >= buffer.size()) return std::nullopt;
  buffer.resize(n);
  return buffer;
}

// 32 or 64 from the file's PE header; 0 when it is no DLL we know.
int BitsOf(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  char dos[64] = {};
  if (!in.read(dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return 0;
  std::uint32_t pe_offset = 0;
  // The DOS header keeps the offset of the PE header at 0x3C. There stand four signature bytes and
  // then the two-byte machine type, the six bytes read below.
  std::memcpy(&pe_offset, dos + 0x3C, sizeof pe_offset);
  char header[6] = {};
  // Both views get an explicit length of 4, because the signature contains zero bytes that would
  // end a plain string comparison.
  if (!in.seekg(pe_offset) || !in.read(header, sizeof header) || std::string_view(header, 4) != std::string_view("PE\0\0", 4)) {
    return 0;
  }
  std::uint16_t machine = 0;
  std::memcpy(&machine, header + 4, sizeof machine);
  switch (machine) {
    case IMAGE_FILE_MACHINE_I386:
      return 32;
    case IMAGE_FILE_MACHINE_AMD64:
    case IMAGE_FILE_MACHINE_ARM64:
      return 64;
    default:
      return 0;
  }
}

std::string WhatToInstall() {
  const std::string bits = std::to_string(kProgramBits);
  return "Instale o cliente do Firebird de " + bits +
         " bits (o instalador do Firebird, componente \"client\"), ou copie o fbclient.dll de " + bits +
         " bits, com os arquivos que vêm ao lado dele, para a pasta do programa.";
}

std::string WhereLooked(const std::wstring& program_folder) {
  return "Procurei na pasta do programa (" + Utf8(program_folder) + "), na pasta do sistema (" + Utf8(SystemFolder()) +
         "), na pasta do Windows e nas pastas do PATH.";
}

// Loads one name; returns the module, or sets `problem` about a file that
// is there and will not serve.
HMODULE TryLoad(const std::wstring& name, const std::wstring& program_folder, std::string& problem) {
  // A colon counts too, so "C:fbclient.dll" is taken as a path and not looked for in the program's
  // folder.
  const bool has_folder = name.find_first_of(L"\\/:") != std::wstring::npos;
  std::optional<std::wstring> file;
  if (has_folder) {
    if (IsFile(name)) file = name;
  } else if (IsFile(program_folder + L"\\" + name)) {
    file = program_folder + L"\\" + name;
  }
  // With a folder named, the DLLs beside the client (its runtime) are found
  // there too.
  HMODULE library = file ? LoadLibraryExW(file->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                         : has_folder ? nullptr : LoadLibraryW(name.c_str());
  // Read at once, since Search and BitsOf make system calls that may overwrite it.
  const DWORD error = GetLastError();
  if (library == nullptr) {
    // The load failed by name alone, so this asks whether such a file exists at all. If none does,
    // `problem` stays empty and the caller reports "not found" instead of "will not load".
    if (!file && !has_folder) file = Search(name);
    if (!file) return nullptr;
    const int bits = BitsOf(*file);
    if (bits != 0 && bits != kProgramBits) {
      // For a name without a folder find_last_of gives npos, and npos + 1 wraps to 0, which keeps
      // the whole name.
      problem = "O " + Utf8(name.substr(name.find_last_of(L"\\/") + 1)) + " encontrado em " + Utf8(*file) + " é de " +
                std::to_string(bits) + " bits, e este programa é de " + std::to_string(kProgramBits) + " bits.";
    } else {
      problem = "O arquivo " + Utf8(*file) + " não pôde ser carregado (erro " + std::to_string(error) +
                " do Windows); talvez falte um dos arquivos que vêm com ele (msvcr*.dll, icu*.dll, zlib1.dll).";
    }
    return nullptr;
  }
  const std::string missing = client::ResolveEntryPoints(
      [library](const char* entry) { return reinterpret_cast<void*>(GetProcAddress(library, entry)); });
  if (!missing.empty()) {
    wchar_t loaded[MAX_PATH] = {};
    // Asks Windows for the path really loaded, as a bare name does not tell which copy was taken.
    GetModuleFileNameW(library, loaded, MAX_PATH);
    problem = "O arquivo " + Utf8(loaded) + " não tem a função " + missing + " do cliente do Firebird.";
    // No pointer into this module survives, because ResolveEntryPoints publishes its table only
    // when it succeeds.
    FreeLibrary(library);
    return nullptr;
  }
  return library;
}

}  // namespace

void LoadClientLibrary(std::string_view vendor_lib) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  // Checked under the lock, so a thread that waited for another's load returns here. After a
  // failure it is still false, and the next call tries again.
  if (client::EntryPointsResolved()) return;
  const std::vector<std::wstring> names =
      vendor_lib.empty() ? std::vector<std::wstring>{L"fbclient.dll", L"gds32.dll"} : std::vector{Wide(vendor_lib)};
  const std::wstring program_folder = ExecutablePath().parent_path().native();
  // No system dialog for a file that will not load: the message below says it.
  DWORD previous_mode = 0;
  // Set for this thread only, and put back before the throw below.
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode);
  std::string first_problem;
  HMODULE library = nullptr;
  for (const std::wstring& name : names) {
    std::string problem;
    library = TryLoad(name, program_folder, problem);
    if (library != nullptr) break;
    // Keeps the first real complaint: a fbclient.dll of the wrong bitness is reported even if
    // gds32.dll is merely absent. A file not found leaves `problem` empty, so a later name can
    // still supply the reason.
    if (first_problem.empty()) first_problem = problem;
  }
  SetThreadErrorMode(previous_mode, nullptr);
  if (library != nullptr) return;  // kept loaded for the life of the process
  std::string listed;
  for (const std::wstring& name : names) listed += (listed.empty() ? "" : " ou ") + Utf8(name);
  throw ClientLibraryError((first_problem.empty() ? "Não encontrei o cliente do Firebird (" + listed + ")." : first_problem) +
                           "\n" + WhereLooked(program_folder) + "\n" + WhatToInstall());
}

}  // namespace vorlacim
