/*
 * Splits the process's own UTF-16 command line into UTF-8 arguments, and keeps the console's
 * output code page at UTF-8 from the session's constructor to its destructor.
 */
#include <windows.h>
#include <shellapi.h>

#include "console.h"

namespace vorlacim {

namespace {

std::string Utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // Given length -1, the size counts the terminating NUL: 1 is an empty text, 0 a failed
  // conversion.
  if (size <= 1) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();  // the terminating NUL
  return text;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
  // One block holds the pointer array and its strings, so a single call frees both.
  LocalFree(wide);
  return args;
}

ConsoleSession::ConsoleSession() {
  previous_code_page_ = GetConsoleOutputCP();
  // A 0 here means no code page could be read; the destructor then restores nothing either.
  if (previous_code_page_ != 0) SetConsoleOutputCP(CP_UTF8);
}

ConsoleSession::~ConsoleSession() {
  if (previous_code_page_ != 0) SetConsoleOutputCP(previous_code_page_);
}

}  // namespace vorlacim
