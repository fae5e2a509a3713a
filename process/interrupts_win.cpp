#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "interrupts.h"
#include "last_words.h"

namespace vorlacim {
namespace {

std::atomic<int> g_interrupts{0};
std::mutex g_mutex;                      // guards g_stop and g_last_words
std::optional<std::stop_source> g_stop;  // the living Interrupts' source
std::shared_ptr<Interrupts::LastWords> g_last_words;

// Runs on a thread of its own that the console starts.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (g_interrupts.fetch_add(1) != 0) {
    std::shared_ptr<Interrupts::LastWords> last_words;
    {
      const std::lock_guard lock(g_mutex);
      last_words = g_last_words;
    }
    if (last_words) last_words->Say();
    TerminateProcess(GetCurrentProcess(), 130);
  }
  {
    const std::lock_guard lock(g_mutex);
    if (g_stop) g_stop->request_stop();
  }
  // The process ends as this returns from a close: wait here, so that the
  // order in hand can finish until the program ends or the system does.
  if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

Interrupts::Interrupts() : last_words_(std::make_shared<LastWords>()) {
  {
    const std::lock_guard lock(g_mutex);
    g_stop = stop_;
    g_last_words = last_words_;
  }
  g_interrupts = 0;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

Interrupts::~Interrupts() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  const std::lock_guard lock(g_mutex);
  g_stop.reset();
  g_last_words.reset();
}

}  // namespace vorlacim
