#include <windows.h>
#include <shellapi.h>

#include "console.h"

#include <atomic>

namespace vorlacim {

namespace {

std::atomic<int> g_interrupts{0};
std::atomic<void (*)()> g_on_first{nullptr};

// Runs on a thread of its own that the console starts.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (g_interrupts.fetch_add(1) != 0) TerminateProcess(GetCurrentProcess(), 130);
  if (void (*on_first)() = g_on_first.load()) on_first();
  // The process ends as this returns from a close: wait here, so that the
  // order in hand can finish until the program ends or the system does.
  if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
  return TRUE;
}

std::string Utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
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
  LocalFree(wide);
  return args;
}

InterruptHandling::InterruptHandling(void (*on_first)()) {
  g_on_first = on_first;
  g_interrupts = 0;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptHandling::~InterruptHandling() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  g_on_first = nullptr;
}

ConsoleSession::ConsoleSession() {
  previous_code_page_ = GetConsoleOutputCP();
  if (previous_code_page_ != 0) SetConsoleOutputCP(CP_UTF8);
}

ConsoleSession::~ConsoleSession() {
  if (previous_code_page_ != 0) SetConsoleOutputCP(previous_code_page_);
}

}  // namespace vorlacim
