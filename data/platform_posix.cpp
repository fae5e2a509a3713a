#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "client_library.h"
#include "platform.h"
#include "settings.h"

namespace vorlacim {

std::filesystem::path PathFromText(std::string_view text) { return std::filesystem::path(text); }

std::string TextFromPath(const std::filesystem::path& path) { return path.string(); }

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

std::string MachineName() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  std::string text(name.data());
  // The short name, as a station calls itself on the network.
  return text.substr(0, text.find('.'));
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

std::string UserName() {
  std::array<char, 1024> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  const char* user = std::getenv("USER");
  return user != nullptr ? user : "";
}

std::vector<std::filesystem::path> SettingsPlaces() {
  std::vector<std::filesystem::path> places;
  std::filesystem::path config_home;
  // A relative XDG_CONFIG_HOME counts as unset, so HOME is tried next.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config_home = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config_home = std::filesystem::path(home) / ".config";
  }
  if (!config_home.empty()) places.push_back(config_home / "vorlacim" / "vorlacim.ini");
  // Added unconditionally: DefaultSettingsPath calls back() on this list, which must not be empty.
  places.emplace_back("/etc/vorlacim/vorlacim.ini");
  return places;
}

// Linked: the loader has found it before main.
void LoadClientLibrary(std::string_view /*vendor_lib*/) {}

}  // namespace vorlacim
