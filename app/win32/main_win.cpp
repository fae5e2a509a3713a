// vorlacim.exe: the operator's window on Windows.
// Usage: vorlacim [--config FILE]
#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <optional>
#include <string>

#include "client_library.h"
#include "data_module.h"
#include "form_texts.h"
#include "restore_run.h"
#include "run_backend.h"
#include "settings.h"
#include "window_win.h"

namespace {

// Has no owner window, as it serves the faults met before the main window exists.
void Report(const std::string& utf8) {
  MessageBoxW(nullptr, vorlacim::win::Wide(utf8).c_str(), vorlacim::win::Wide(vorlacim::form::kTitle).c_str(),
              MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // From the UTF-16 command line, so that a path with accents arrives whole.
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::optional<std::filesystem::path> config;
  // Just two forms pass: no argument, or "--config" and a path as separate words. "--config=a.ini"
  // makes argc 2 and ends in the usage message.
  if (argc == 3 && std::wstring(argv[1]) == L"--config") {
    config = std::filesystem::path(argv[2]);
  } else if (argc != 1) {
    Report("Uso: vorlacim [--config ARQUIVO]");
    LocalFree(argv);
    return 2;
  }
  // One call frees the whole array; config already holds its own copy of the path.
  LocalFree(argv);

  vorlacim::Settings settings;
  try {
    settings = vorlacim::LoadSettingsFor(config);
    // The library's name comes from the settings, so they are loaded first.
    vorlacim::LoadClientLibrary(settings.live_params.Get("VendorLib"));
  } catch (const std::exception& e) {
    Report(e.what());
    return 2;
  }
  // Each object uses those above it. They are destroyed in reverse, so the window, whose
  // destructor waits for a run still going, leaves before the backend, engine and data module.
  vorlacim::TDM dm(settings);
  vorlacim::RestoreEngine engine(dm, settings);
  vorlacim::form::EngineBackend backend(engine);
  vorlacim::win::MainWindow window(backend, engine);
  if (!window.Create(instance, show)) return 1;
  return window.Loop();
}
