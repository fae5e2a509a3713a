#include "folder_probe.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace vorlacim {
namespace {

struct Answer {
  std::mutex mutex;
  std::condition_variable_any came;
  bool done = false;
};

}  // namespace

FolderAnswer AskFolder(std::function<void()> question, std::chrono::milliseconds limit,
                       const std::stop_token& stop) {
  auto answer = std::make_shared<Answer>();
  try {
    std::thread([answer, question = std::move(question)] {
      try {
        question();
      } catch (const std::exception&) {
        // A failure is an answer too: the folder spoke.
      }
      {
        const std::lock_guard lock(answer->mutex);
        answer->done = true;
      }
      answer->came.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread to spare the folder is used unasked, as it always was.
    return FolderAnswer::Answered;
  }
  std::unique_lock lock(answer->mutex);
  if (answer->came.wait_for(lock, stop, limit, [&] { return answer->done; })) return FolderAnswer::Answered;
  return stop.stop_requested() ? FolderAnswer::Stopped : FolderAnswer::NotAnswering;
}

}  // namespace vorlacim
