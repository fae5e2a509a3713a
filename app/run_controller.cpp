/*
 * Engine callbacks and the worker's ending fill pending fields under one mutex, and a queued call
 * to Deliver empties them on this object's thread. A run passes through Start, Work and Deliver.
 * The thread stays joinable until Deliver joins it, so Start refuses a new run even when the work
 * is done but not yet delivered.
 */
#include "run_controller.h"

#include <exception>

#include "text_encoding.h"

namespace vorlacim::app {

QString DisplayLine(const std::string& entry) {
  QString line = QString::fromUtf8(Cp1252ToUtf8(entry));
  // Pairs go first: with lone returns replaced before them, "a\r\nb" would show two breaks instead
  // of one.
  line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  line.replace(u'\r', u'\n');
  return line;
}

RunController::RunController(RestoreEngine& engine, QObject* parent) : QObject(parent), engine_(engine) {
  engine_.Log().SetSink([this](const std::string& entry) {
    const QString line = DisplayLine(entry);
    std::lock_guard lock(mutex_);
    pending_lines_.append(line);
    PostLocked();
  });
  engine_.SetProgress([this](const RunProgress& progress) {
    std::lock_guard lock(mutex_);
    pending_progress_ = progress;  // only the latest matters
    PostLocked();
  });
}

RunController::~RunController() {
  // The join precedes clearing the callbacks because the worker may still be calling them.
  if (thread_.joinable()) thread_.join();
  engine_.Log().SetSink(nullptr);
  engine_.SetProgress(nullptr);
}

bool RunController::Start(std::string first, std::string last, RunMode mode) {
  if (thread_.joinable()) return false;
  thread_ = std::thread(
      [this, first = std::move(first), last = std::move(last), mode] { Work(first, last, mode); });
  return true;
}

void RunController::Work(const std::string& first, const std::string& last, RunMode mode) {
  Ending ending;
  try {
    if (start_hook_) start_hook_(first, last);
    ending.outcome = engine_.RestoreRun(first, last, mode);
  } catch (const std::exception& e) {
    ending.failure = QString::fromUtf8(e.what());
  } catch (...) {
    ending.failure = QStringLiteral("falha desconhecida");
  }
  std::lock_guard lock(mutex_);
  ending_ = std::move(ending);
  PostLocked();
}

void RunController::PostLocked() {
  // Ten entries logged before Deliver runs post one call, not ten.
  if (delivery_posted_) return;
  delivery_posted_ = true;
  QMetaObject::invokeMethod(this, &RunController::Deliver, Qt::QueuedConnection);
}

void RunController::Deliver() {
  QStringList lines;
  std::optional<RunProgress> progress;
  std::optional<Ending> ending;
  {
    std::lock_guard lock(mutex_);
    lines.swap(pending_lines_);
    progress.swap(pending_progress_);
    ending.swap(ending_);
    // Cleared under the same lock as the swaps, so an entry arriving later posts a new delivery
    // instead of being stranded.
    delivery_posted_ = false;
  }
  if (!lines.isEmpty()) emit LinesAppended(lines);
  if (progress) emit ProgressChanged(*progress);
  if (!ending) return;
  // The worker has nothing left to do once it has posted its ending.
  thread_.join();
  // The thread is already joined, so a slot on either signal may call Start.
  if (ending->outcome) {
    emit Completed(*ending->outcome);
  } else {
    emit Failed(ending->failure);
  }
}

}  // namespace vorlacim::app
