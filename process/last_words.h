#pragma once

// Private to process/: the state an Interrupts shares with the thread or
// handler that takes the interrupts.

#include <functional>
#include <mutex>

#include "interrupts.h"

namespace vorlacim {

struct Interrupts::LastWords {
  std::mutex mutex;  // guards words
  std::function<void()> words;
  // Runs the words as they stand.
  void Say();
};

}  // namespace vorlacim
