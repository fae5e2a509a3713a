// vorlacim.exe: the operator's window on Windows.
#include <windows.h>

#include <exception>
#include <optional>
#include <string>

#include "data_module.h"
#include "restore_run.h"
#include "settings.h"
#include "window_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  vorlacim::Settings settings;
  try {
    settings = vorlacim::LoadSettingsFor(std::nullopt);
  } catch (const std::exception& e) {
    MessageBoxW(nullptr, vorlacim::win::Wide(e.what()).c_str(), L"Restauração de Pedidos", MB_OK | MB_ICONERROR);
    return 2;
  }
  vorlacim::TDM dm(settings);
  vorlacim::RestoreEngine engine(dm, settings);
  vorlacim::win::MainWindow window(engine);
  if (!window.Create(instance, show)) return 1;
  return window.Loop();
}
