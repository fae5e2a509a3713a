#include "interrupts.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace vorlacim {
namespace {

using namespace std::chrono_literals;

// One signal only: a second one would end the test program, as it ends the
// programs. The stop is asked for on the taking thread; a callback made
// before the signal hears it there, and a token taken after it sees it.
TEST(Interrupts, TheFirstSignalRequestsTheStopAndTheProcessLives) {
  const Interrupts interrupts;
  EXPECT_FALSE(interrupts.Stop().stop_requested());

  std::mutex mutex;
  std::condition_variable heard;
  bool called = false;
  const std::stop_callback on_stop(interrupts.Stop(), [&] {
    const std::lock_guard lock(mutex);
    called = true;
    heard.notify_all();
  });
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(heard.wait_for(lock, 10s, [&] { return called; }));
  }
  EXPECT_TRUE(interrupts.Stop().stop_requested());
}

}  // namespace
}  // namespace vorlacim
