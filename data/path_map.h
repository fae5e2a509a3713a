#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure.h"

namespace vorlacim {

// Where the program does not run on Windows, the drive map turns a drive
// letter ("C") or a UNC prefix ("\\CAIXA2\norbiqua") into a local folder.
struct DriveMap {
  std::vector<std::pair<std::string, std::filesystem::path>> entries;
};

// A Windows path that no entry of the drive map covers.
class UnmappedPathError : public Failure {
 public:
  explicit UnmappedPathError(const std::string& windows_path);
};

// Maps a Windows path (drive letter, UNC or relative) to a local path. The
// longest matching prefix wins; drive letters and prefixes match without
// regard to case. Each component below the mapped folder is matched against
// what exists on disk without regard to case, as Windows does; where a folder
// holds several entries that differ only in case, the exact spelling wins,
// else the first in byte order. A component that does not exist is kept as
// written. Backslashes and slashes both
// separate components. A relative path stays relative. With an empty map on
// Windows the path is returned unchanged. Throws UnmappedPathError.
std::filesystem::path MapWindowsPath(std::string_view windows_path, const DriveMap& map);

// Turns a database string ("host:path", "host/port:path" or a plain path)
// into the string handed to the client library: plain paths and paths on a
// loopback host (127.x.x.x, localhost, ::1) go through MapWindowsPath; paths
// on another host are the server's business and pass unchanged. On Windows
// with an empty map every string passes unchanged, byte for byte.
std::string MapDatabaseString(std::string_view database, const DriveMap& map);

// The local file that a plain database string (no host: the embedded engine
// opens it in this process) names, mapped as MapDatabaseString maps it;
// nullopt for a server's database or a path no entry of the map covers.
std::optional<std::filesystem::path> EmbeddedDatabaseFile(std::string_view database, const DriveMap& map);

}  // namespace vorlacim
