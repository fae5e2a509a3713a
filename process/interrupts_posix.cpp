#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "interrupts.h"
#include "last_words.h"

namespace vorlacim {
namespace {

sigset_t Taken() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

// The signals are blocked here, before any other thread exists, so every
// thread started later (the database client's among them) has them blocked
// too: no handler runs, neither ours nor the client's, and a thread of ours
// takes them as they come. It holds its own share of the stop source, so it
// can outlive main.
Interrupts::Interrupts() : last_words_(std::make_shared<LastWords>()) {
  const sigset_t set = Taken();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([stop = stop_, set, last_words = last_words_]() mutable {
    int taken = 0;
    while (sigwait(&set, &taken) != 0) {
    }
    stop.request_stop();
    while (sigwait(&set, &taken) != 0) {
    }
    last_words->Say();
    _exit(128 + taken);
  }).detach();
}

// The taking thread stays to the end of the process, the signals blocked.
Interrupts::~Interrupts() = default;

}  // namespace vorlacim
