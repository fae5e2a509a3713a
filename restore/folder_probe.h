#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

namespace vorlacim {

enum class FolderAnswer { Answered, NotAnswering, Stopped };

// Runs `question` (a call on a folder: its answer is that it returns or
// throws) on a thread of its own and waits for it at most `limit`, or until
// `stop` is requested. Nobody waits for that thread: a share whose machine
// is off can hold one call for minutes, and such a call must hold neither
// the run nor the program's exit. So `question` owns everything it uses.
FolderAnswer AskFolder(std::function<void()> question, std::chrono::milliseconds limit,
                       const std::stop_token& stop);

}  // namespace vorlacim
