#pragma once

// What differs between POSIX and Windows for the data layer, behind one seam.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorlacim {

#ifdef _WIN32
inline constexpr bool kRunsOnWindows = true;
#else
inline constexpr bool kRunsOnWindows = false;
#endif

// The system's texts are Windows-1252 bytes. A path named by such a text:
// the same bytes on POSIX; on Windows the UTF-16 those bytes stand for, so
// "Farm\xE1cia" opens the folder Farmácia (std::filesystem would read the
// bytes as UTF-8).
std::filesystem::path PathFromText(std::string_view text);
// The reverse, for handing a path on as text; on Windows a character
// outside Windows-1252 becomes "?".
std::string TextFromPath(const std::filesystem::path& path);

std::tm LocalTime(std::time_t when);

#ifdef _WIN32
// The running program's own file, whatever the length of its path.
std::filesystem::path ExecutablePath();
#endif

// The machine's network name and the user the program runs as, as the
// system's texts are (Windows-1252 on Windows); empty when unknown.
std::string MachineName();
std::string UserName();
// The running program's process id.
unsigned long ProcessId();

}  // namespace vorlacim
