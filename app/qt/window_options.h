#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

#include "failure.h"

namespace vorlacim::app {

// The window program's own options; Qt's (-platform, ...) are taken by Qt
// before these are read.
struct WindowOptions {
  bool help = false;
  std::optional<QString> config;
  std::optional<QString> screenshot;  // with the period to run first
  std::optional<QString> history_screenshot;  // with --screenshot: the list of past runs after the run
  bool simulate = false;
  QString first, last;
};

// A fault in the arguments, told in one line (UTF-8).
class WindowUsageError : public Failure {
 public:
  using Failure::Failure;
};

// `args` without the program's name.
WindowOptions ParseWindowOptions(const QStringList& args);

// The help, in Portuguese.
extern const char* const kWindowHelp;

}  // namespace vorlacim::app
