#pragma once

#include <functional>
#include <memory>
#include <stop_token>

namespace vorlacim {

// The process's interrupts: SIGINT and SIGTERM, on Windows Ctrl+C,
// Ctrl+Break and closing the console. Made first thing in main, before any
// thread starts, and kept to the end of main.
//
// The first interrupt requests Stop() on a thread of its own; a later one
// ends the process at once (128 + the signal's number; 130 on Windows).
// Closing the console on Windows leaves the program a few seconds before the
// system ends it.
class Interrupts {
 public:
  Interrupts();
  ~Interrupts();
  Interrupts(const Interrupts&) = delete;
  Interrupts& operator=(const Interrupts&) = delete;

  // Requested by the first interrupt, whenever it comes: a run given this
  // token before or after it is stopped. A std::stop_callback on it is how a
  // program hears of the interrupt (at once when it has already come).
  std::stop_token Stop() const { return stop_.get_token(); }

  // The database client must not close the connections on a signal: the
  // signal stops the run between orders instead. Called once the program is
  // ready to report a failure; throws DatabaseError if the client refuses.
  void KeepClientConnections() const;

  // What a later interrupt does on the interrupts' thread just before it
  // ends the process (the run log so far to its file, the summary so far):
  // it must not wait for the run's thread, which may be blocked in the
  // database. An empty function clears it.
  void SetLastWords(std::function<void()> words) const;

  // The last words as they stand, shared with the interrupts' thread.
  struct LastWords;

 private:
  std::stop_source stop_;
  std::shared_ptr<LastWords> last_words_;
};

}  // namespace vorlacim
