#include <windows.h>

#include <ctime>
#include <string>

#include "platform.h"
#include "settings.h"

namespace vorlacim {

namespace {
// Explicit rather than the ANSI code page: the texts are 1252 whatever the
// machine's regional settings.
constexpr UINT kTextCodePage = 1252;
}  // namespace

std::filesystem::path PathFromText(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(kTextCodePage, 0, text.data(), size, nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(kTextCodePage, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return std::filesystem::path(wide);
}

// No best fit: "Ł" must not become an "L" that names another file.
std::string TextFromPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  std::string text(static_cast<std::size_t>(
                       WideCharToMultiByte(kTextCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(kTextCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, text.data(), static_cast<int>(text.size()), nullptr,
                      nullptr);
  return text;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

namespace {
std::string TextFromWide(const wchar_t* wide, DWORD size) {
  return TextFromPath(std::filesystem::path(std::wstring(wide, size)));
}
}  // namespace

std::string MachineName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return {};
  return TextFromWide(name, size);
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

std::string UserName() {
  wchar_t name[257] = {};
  DWORD size = 257;
  // The size counts the terminating null.
  if (!GetUserNameW(name, &size) || size == 0) return {};
  return TextFromWide(name, size - 1);
}

std::filesystem::path ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::filesystem::path(buffer);
}

// Beside the executable, where an installer puts it.
std::vector<std::filesystem::path> SettingsPlaces() { return {ExecutablePath().parent_path() / "vorlacim.ini"}; }

}  // namespace vorlacim
