#include "console.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace vorlacim {
namespace {

sigset_t Interrupts() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

ConsoleSession::ConsoleSession() = default;
ConsoleSession::~ConsoleSession() = default;

// The signals are blocked here, before any other thread exists, so every
// thread started later (the database client's among them) has them blocked
// too: no handler runs, neither ours nor the client's, and a thread of ours
// takes them as they come.
InterruptHandling::InterruptHandling(void (*on_first)()) {
  const sigset_t set = Interrupts();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([on_first, set] {
    int taken = 0;
    while (sigwait(&set, &taken) != 0) {
    }
    on_first();
    while (sigwait(&set, &taken) != 0) {
    }
    _exit(128 + taken);
  }).detach();
}

// The taking thread stays to the end of the process, the signals blocked.
InterruptHandling::~InterruptHandling() = default;

}  // namespace vorlacim
