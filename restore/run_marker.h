#pragma once

#include <string>
#include <string_view>

#include "connection.h"
#include "failure.h"
#include "settings.h"

namespace vorlacim {

// A run refused before it read or wrote anything because another restore
// run is going on over the same live database; what() is the operator's
// message.
class AnotherRunInProgress : public Failure {
 public:
  using Failure::Failure;
};

// The process name a restore run's attachment carries: it marks the run and
// names the machine it runs on.
std::string RunMarkerName(std::string_view machine);
// The machine of a marked process name; empty for any other process name.
std::string MarkedMachine(std::string_view process_name);

// "Outra restauração está em andamento (estação CAIXA02, desde 21:40). Tente
// de novo quando ela terminar."
std::string AnotherRunText(std::string_view machine, std::string_view since);

// A restore run's own attachment to the live database for as long as the
// run lasts, marked with its process name and id, so that another run finds
// it in the server's monitoring tables. Of two marked attachments the later
// one goes back: two runs started at the same instant see each other, and
// exactly one of them goes on. Other programs' attachments do not count.
class RunMarker {
 public:
  // Attaches and looks for an earlier marked attachment; throws
  // AnotherRunInProgress when there is one. When the monitoring tables
  // cannot be read the run goes on: MonitoringRead() is false. When the live
  // database cannot be attached at all the run goes on unmarked, and its own
  // first use of the live database tells the failure.
  explicit RunMarker(const Settings& settings);

  bool MonitoringRead() const { return monitoring_read_; }

 private:
  Connection connection_;
  bool monitoring_read_ = true;
};

}  // namespace vorlacim
