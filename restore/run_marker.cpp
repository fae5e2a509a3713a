#include "run_marker.h"

#include <exception>

#include "database_error.h"
#include "platform.h"

namespace vorlacim {
namespace {

constexpr std::string_view kMarker = "Vorlacim restauracao em ";

// The marked attachments attached before this one, the earliest first: the
// ids grow with each attachment, so that of two runs attaching at once
// exactly one sees the other. The time is the server's, as the stations see it.
constexpr const char* kEarlierRuns =
    "select MON$REMOTE_PROCESS, "
    "lpad(extract(hour from MON$TIMESTAMP), 2, '0') || ':' || lpad(extract(minute from MON$TIMESTAMP), 2, '0') "
    "from MON$ATTACHMENTS where MON$ATTACHMENT_ID < CURRENT_CONNECTION and MON$REMOTE_PROCESS starting with "
    "'Vorlacim restauracao em ' order by MON$ATTACHMENT_ID";

}  // namespace

std::string RunMarkerName(std::string_view machine) { return std::string(kMarker) + std::string(machine); }

std::string MarkedMachine(std::string_view process_name) {
  if (!process_name.starts_with(kMarker)) return {};
  return std::string(process_name.substr(kMarker.size()));
}

std::string AnotherRunText(std::string_view machine, std::string_view since) {
  return "Outra restauração está em andamento (estação " + std::string(machine) + ", desde " + std::string(since) +
         "). Tente de novo quando ela terminar.";
}

RunMarker::RunMarker(const Settings& settings) : connection_("Vorlacim", settings.live_params, settings.drives) {
  connection_.Params().Set("DataBase", settings.live_database);
  connection_.Params().Set("ProcessName", RunMarkerName(MachineName()));
  try {
    connection_.Connect();
  } catch (const std::exception&) {
    return;
  }
  ResultSet earlier;
  try {
    earlier = connection_.Select(kEarlierRuns);
  } catch (const DatabaseError&) {
    monitoring_read_ = false;
    return;
  }
  if (earlier.rows.empty()) return;
  const auto& first = earlier.rows.front();
  throw AnotherRunInProgress(AnotherRunText(MarkedMachine(first[0].text), first[1].text));
}

}  // namespace vorlacim
