#include "interrupts.h"

#include <mutex>

#include "client_shutdown.h"
#include "last_words.h"

namespace vorlacim {

void Interrupts::SetLastWords(std::function<void()> words) const {
  const std::lock_guard lock(last_words_->mutex);
  last_words_->words = std::move(words);
}

// Under the lock: a program clearing its words waits until they are said,
// so what they use outlives them.
void Interrupts::LastWords::Say() {
  const std::lock_guard lock(mutex);
  if (words) words();
}

// Refusing alone is not enough on POSIX (see client_shutdown.h): the signals
// are also kept from the client's handler, blocked in every thread by the
// constructor.
void Interrupts::KeepClientConnections() const { RefuseClientShutdownOnSignal(); }

}  // namespace vorlacim
