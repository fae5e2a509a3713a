// Drives the real vorlacim.exe under wine as the operator would, with
// SendInput, and reads its controls from outside the process: texts with
// WM_GETTEXT (GetWindowText does not cross processes for controls), the focus
// from GetGUIThreadInfo, enabled states and the preview box's tick.
// Usage: window_driver VORLACIM_EXE ERROR_LOG_FILE SCREENSHOT_PNG
// Each scenario starts the program afresh. Exit status: the number of
// failed checks (0: all passed).
#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control_ids.h"
#include "utf16.h"

namespace {

using namespace vorlacim::win;
using Clock = std::chrono::steady_clock;

int failures = 0;
std::string scenario;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::fprintf(stderr, "FAIL [%s]: %s\n", scenario.c_str(), what.c_str());
}

void CheckEqual(const std::wstring& got, const std::wstring& want, const std::string& what) {
  Check(got == want, what + ": got \"" + Utf8(got) + "\", want \"" + Utf8(want) + "\"");
}

bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::wstring Text(HWND control) {
  DWORD_PTR length = 0;
  if (SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length) == 0) {
    return L"<no answer>";
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(control, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                      5000, &copied);
  text.resize(copied);
  return text;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The error-log file: Windows-1252, CR LF after every line.
std::wstring ReadCp1252(const std::wstring& path, bool* exists = nullptr) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (exists != nullptr) *exists = file != INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
  return text;
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// ---- keyboard ----------------------------------------------------------

void Send(std::vector<INPUT> inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT Key(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

void Press(WORD vk) { Send({Key(vk, false), Key(vk, true)}); }

void PressWith(WORD modifier, WORD vk) {
  Send({Key(modifier, false), Key(vk, false), Key(vk, true), Key(modifier, true)});
}

void Type(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (wchar_t c : text) {
    for (bool up : {false, true}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
      inputs.push_back(input);
    }
  }
  Send(inputs);
}

// ---- mouse -------------------------------------------------------------

// A left click `x` pixels into the control and `y` down (halfway when
// negative), in the absolute coordinates SendInput takes.
std::vector<INPUT> ClickInputs(HWND control, int x, int y = -1) {
  RECT box{};
  GetWindowRect(control, &box);
  const int dx = (box.left + x) * 65536 / GetSystemMetrics(SM_CXSCREEN);
  const int dy = (y < 0 ? (box.top + box.bottom) / 2 : box.top + y) * 65536 / GetSystemMetrics(SM_CYSCREEN);
  std::vector<INPUT> inputs;
  for (const DWORD flags : {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    inputs.push_back(input);
  }
  return inputs;
}

// How wide `text` draws in `font`.
int TextWidth(HFONT font, const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

// ---- the program -------------------------------------------------------

struct App {
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
  DWORD thread = 0;

  HWND Control(int id) const {
    if (id == kProgress) return GetDlgItem(GetDlgItem(window, kStatus), kProgress);
    return GetDlgItem(window, id);
  }
  std::wstring TextOf(int id) const { return Text(Control(id)); }
  std::wstring Status() const { return Text(Control(kStatus)); }  // the status bar's first part
  int Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(thread, &info) || info.hwndFocus == nullptr) return 0;
    return GetDlgCtrlID(info.hwndFocus);
  }
  bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }
  bool Checked(int id) const {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(Control(id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
    return state == BST_CHECKED;
  }
  bool Running() const { return !Enabled(kBtn1); }
  int Progress() const {
    DWORD_PTR position = 0;
    SendMessageTimeoutW(Control(kProgress), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &position);
    return static_cast<int>(position);
  }
  // The caret of an edit: where its selection ends.
  int Caret(int id) const {
    DWORD_PTR selection = 0;
    SendMessageTimeoutW(Control(id), EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &selection);
    return HIWORD(selection);
  }
  RECT Box(int id) const {
    RECT box{};
    GetWindowRect(Control(id), &box);
    return box;
  }
  bool Exited(int timeout_ms) const { return WaitForSingleObject(process.hProcess, timeout_ms) == WAIT_OBJECT_0; }
};

struct Found {
  DWORD pid;
  HWND window;
  const wchar_t* cls = kWindowClass;
};

BOOL CALLBACK FindWindowOf(HWND hwnd, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (pid == found->pid && std::wstring(cls) == found->cls && IsWindowVisible(hwnd)) {
    found->window = hwnd;
    return FALSE;
  }
  return TRUE;
}

// How long the client double holds each attachment: short for runs that are
// to complete, long for those that are to be stopped while they go.
constexpr const wchar_t* kQuickRun = L"100";
constexpr const wchar_t* kSlowRun = L"800";

// A settings file the harness put beside the program.
std::wstring BesideTheProgram(const std::wstring& exe, const wchar_t* name) {
  return exe.substr(0, exe.rfind(L'\\') + 1) + name;
}

bool Launch(App& app, const std::wstring& exe, const wchar_t* attach_delay_ms, const std::wstring& config) {
  SetEnvironmentVariableW(L"VORLACIM_FBCLIENT_DOUBLE_DELAY_MS", attach_delay_ms);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  std::wstring command = L"\"" + exe + L"\"";
  if (!config.empty()) command += L" --config \"" + config + L"\"";
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &app.process)) {
    Check(false, "vorlacim.exe did not start: error " + std::to_string(GetLastError()));
    return false;
  }
  return true;
}

bool Start(App& app, const std::wstring& exe, const wchar_t* attach_delay_ms = kQuickRun,
           const std::wstring& config = {}) {
  if (!Launch(app, exe, attach_delay_ms, config)) return false;
  Found found{app.process.dwProcessId, nullptr};
  const bool shown = WaitFor(
      [&] {
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&found));
        return found.window != nullptr;
      },
      30000);
  Check(shown, "the window did not appear");
  if (!shown) return false;
  app.window = found.window;
  app.thread = GetWindowThreadProcessId(app.window, nullptr);
  SetForegroundWindow(app.window);
  // Ready once the first activation has put the focus in the first date.
  Check(WaitFor([&] { return app.Focus() == kMedt1; }, 10000), "the focus did not start in the first date");
  return true;
}

void Stop(App& app) {
  if (!app.Exited(0)) {
    PostMessageW(app.window, WM_CLOSE, 0, 0);
    if (!app.Exited(15000)) {
      Check(false, "the window did not close");
      TerminateProcess(app.process.hProcess, 99);
    }
  }
  CloseHandle(app.process.hThread);
  CloseHandle(app.process.hProcess);
}

std::wstring error_log;
std::wstring exe;
std::wstring screenshot;

// The run log of a run over the test stations table, where no backup opens.
std::vector<std::wstring> ExpectedRunLog(const std::wstring& ending) {
  std::vector<std::wstring> lines = {
      L"Encontrei 4 pastas para rastrear.",
      L"  Estação local: C:\\Norbiqua\\Bkpped",
      L"  Estação 01...: C:\\Farmácia\\Caixa01\\Bkpped",
      L"  Estação 03...: \\\\CAIXA3\\norbiqua\\Bkpped",
      L"  ",
  };
  const std::wstring separator = L"  " + std::wstring(93, L'*');
  for (const wchar_t* db : {L"C:\\Norbiqua\\Bkpped\\norbiqua.bd", L"C:\\Farmácia\\Caixa01\\Bkpped\\norbiqua.bd",
                            L"\\\\CAIXA3\\norbiqua\\Bkpped\\norbiqua.bd"}) {
    lines.push_back(L"Rastreando o BD " + std::wstring(db));
    lines.push_back(separator);
    lines.push_back(L"  ERRO AO TENTAR ABRIR A TABELA PEDIDOS EM " + std::wstring(db));
    lines.push_back(separator);
    lines.push_back(L"  Não encontrei pedidos em " + std::wstring(db) + L" no período informado.");
  }
  lines.push_back(L"   ");
  lines.push_back(ending);
  return lines;
}

void CheckLines(const std::vector<std::wstring>& got, const std::vector<std::wstring>& want, const std::string& what) {
  Check(got.size() == want.size(),
        what + ": " + std::to_string(got.size()) + " lines, want " + std::to_string(want.size()));
  for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
    CheckEqual(got[i], want[i], what + " line " + std::to_string(i + 1));
  }
}

// Types the period the operator's way and presses the button with Enter.
void TypePeriod(App& app, const std::wstring& first, const std::wstring& last) {
  Type(first);
  Press(VK_RETURN);
  Check(WaitFor([&] { return app.Focus() == kMedt2; }, 5000), "Enter in the first date did not go to the second");
  Type(last);
  Press(VK_RETURN);
  Check(WaitFor([&] { return app.Focus() == kBtn1; }, 5000), "Enter in the second date did not go to the button");
}

bool WaitForRunEnd(App& app, int timeout_ms) {
  const bool ended = WaitFor([&] { return !app.Running(); }, timeout_ms);
  Check(ended, "the run did not end");
  return ended;
}

// ---- screenshot --------------------------------------------------------

// What the screen shows of `window`, as a bitmap the caller deletes.
HBITMAP Capture(HWND window, int& width, int& height) {
  RECT frame{};
  GetWindowRect(window, &frame);
  width = frame.right - frame.left;
  height = frame.bottom - frame.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// Whether some of `control` is drawn in a strong red, as the summary's alarm
// pieces are (the smoothing of the font's edges blends the rest).
bool ShowsRed(HWND control) {
  int width = 0;
  int height = 0;
  HBITMAP bitmap = Capture(control, width, height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<RGBQUAD> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  if (rows != height) return false;
  for (const RGBQUAD& p : pixels) {
    if (p.rgbRed >= 0x90 && p.rgbGreen < 0x40 && p.rgbBlue < 0x40) return true;
  }
  return false;
}

bool SavePng(HWND window, const std::wstring& file) {
  int width = 0;
  int height = 0;
  HBITMAP bitmap = Capture(window, width, height);

  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  bool saved = false;
  {
    Gdiplus::Bitmap image(bitmap, nullptr);
    // The PNG encoder's class id.
    const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    saved = image.Save(file.c_str(), &png, nullptr) == Gdiplus::Ok;
  }
  Gdiplus::GdiplusShutdown(token);
  DeleteObject(bitmap);
  return saved;
}

// ---- scenarios ---------------------------------------------------------

// Tab order, then the keyboard path: type, Enter, type, Enter, Enter; a whole
// run whose pane equals the error-log file; the screenshot of its end.
void KeyboardPathAndWholeRun() {
  scenario = "keyboard path";
  App app;
  if (!Start(app, exe)) return;
  CheckEqual(app.TextOf(kMmo1), L"", "the first activation clears the pane");
  CheckEqual(Text(app.window), L"  Restauração de Pedidos", "caption");
  CheckEqual(app.TextOf(kBtn1), L"Restaurar os pedidos deste período", "restore button");
  CheckEqual(app.TextOf(kBtn2), L"Sair", "exit button");
  CheckEqual(app.TextOf(kChk1), L"&Somente simular (não grava nada)", "preview box");
  Check(!app.Enabled(kStop), "Parar is enabled before a run");
  // A label's caption, in the font the program asks for, ends before its field.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  HFONT caption = CreateFontW(-MulDiv(16, dpi, 96), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                              CLEARTYPE_QUALITY, 0, L"Arial");
  for (const auto& [label, field] : {std::pair{kLbl1, kMedt1}, std::pair{kLbl2, kMedt2}}) {
    const int drawn_right = app.Box(label).left + TextWidth(caption, app.TextOf(label));
    Check(drawn_right + 4 <= app.Box(field).left, "\"" + Utf8(app.TextOf(label)) + "\" ends at " +
                                                      std::to_string(drawn_right) + ", its field starts at " +
                                                      std::to_string(app.Box(field).left));
  }
  DeleteObject(caption);
  // A read-only edit stops at 32,767 characters unless told otherwise; a
  // long run's log is far longer.
  DWORD_PTR limit = 0;
  SendMessageTimeoutW(app.Control(kMmo1), EM_GETLIMITTEXT, 0, 0, SMTO_ABORTIFHUNG, 5000, &limit);
  Check(limit > 100000000, "the log pane holds only " + std::to_string(limit) + " characters");

  // Forwards and back; the preview box and the disabled Parar are skipped.
  const std::vector<int> order = {kMedt1, kMedt2, kMmo1, kBtn2, kBtn1, kMedt1};
  for (std::size_t i = 1; i < order.size(); ++i) {
    Press(VK_TAB);
    Check(WaitFor([&] { return app.Focus() == order[i]; }, 3000),
          "Tab " + std::to_string(i) + " went to control " + std::to_string(app.Focus()));
  }
  for (std::size_t i = order.size() - 1; i-- > 0;) {
    PressWith(VK_SHIFT, VK_TAB);
    Check(WaitFor([&] { return app.Focus() == order[i]; }, 3000),
          "Shift+Tab went to control " + std::to_string(app.Focus()));
  }

  WriteFile(error_log, "old\r\n");
  TypePeriod(app, L"010224", L"150224");
  CheckEqual(app.TextOf(kMedt1), L"01/02/24", "first date");
  CheckEqual(app.TextOf(kMedt2), L"15/02/24", "last date");
  Press(VK_RETURN);
  Check(WaitFor([&] { return app.TextOf(kMmo1).find(L"Procedimento") != std::wstring::npos; }, 20000),
        "the run did not finish");
  WaitForRunEnd(app, 10000);
  const std::wstring pane = app.TextOf(kMmo1);
  const std::vector<std::wstring> expected = ExpectedRunLog(L"  Procedimento concluído");
  CheckLines(Lines(pane), expected, "pane");
  CheckLines(Lines(ReadCp1252(error_log)), expected, "error-log file");
  CheckEqual(ReadCp1252(error_log), pane + L"\r\n", "the pane is the error-log file");
  Check(app.Focus() != 0, "no control holds the focus after the run");
  // Another program takes the focus and gives it back: no activation of
  // ours, so the pane keeps the run and the focus comes back where it was.
  const int had_focus = app.Focus();
  HWND other = CreateWindowExW(0, L"STATIC", L"other program", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  Check(WaitFor([&] { return app.Focus() == 0; }, 3000), "the window kept the focus");
  SetForegroundWindow(app.window);
  Check(WaitFor([&] { return app.Focus() == had_focus; }, 3000),
        "the focus came back to control " + std::to_string(app.Focus()));
  CheckEqual(app.TextOf(kMmo1), pane, "the pane after another program had the focus");
  // Its end activates the window once more: that activation is waited for
  // (the window in front, the focus back) before the window is brought up.
  DestroyWindow(other);
  WaitFor([&] { return GetForegroundWindow() == app.window && app.Focus() != 0; }, 3000);
  SetForegroundWindow(app.window);
  Check(WaitFor([&] { return app.Focus() == had_focus; }, 3000), "the window did not keep the focus");
  if (!screenshot.empty()) {
    // Painted through before the picture: the window answers once it has.
    RedrawWindow(app.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    Check(SavePng(app.window, screenshot), "screenshot not saved");
  }
  // On by Tab to Sair, where Enter ends the program.
  for (int id = app.Focus(); id != kBtn2;) {
    const int next = id == kMedt1 ? kMedt2 : id == kMedt2 ? kMmo1 : id == kMmo1 ? kBtn2 : kMedt1;
    Press(VK_TAB);
    if (!WaitFor([&] { return app.Focus() == next; }, 3000)) {
      Check(false, "Tab went to control " + std::to_string(app.Focus()) + " instead of " + std::to_string(next));
      break;
    }
    id = next;
  }
  Press(VK_RETURN);
  Check(app.Exited(10000), "Sair did not end the program");
  Stop(app);
}


// The preview box's state at the press decides, however fast the keys come:
// Alt+S (or a click on the box) and Enter in one burst with the button
// focused; the box never takes the focus from the button.
void PreviewWithFastKeys() {
  struct Case {
    const char* name;
    int ticks;  // Alt+S presses before Enter
    bool click;  // a mouse click on the box instead
    bool preview;
  };
  for (const Case& c : {Case{"ticked", 1, false, true}, Case{"ticked and unticked", 2, false, false},
                        Case{"clicked", 0, true, true}}) {
    scenario = std::string("preview, ") + c.name;
    App app;
    if (!Start(app, exe)) return;
    WriteFile(error_log, "old\r\n");
    TypePeriod(app, L"010224", L"150224");
    std::vector<INPUT> burst;
    for (int i = 0; i < c.ticks; ++i) {
      for (INPUT input : {Key(VK_MENU, false), Key('S', false), Key('S', true), Key(VK_MENU, true)}) {
        burst.push_back(input);
      }
    }
    if (c.click) {
      // The click is not about speed: it lands, and the focus stays on the button.
      for (const INPUT& input : ClickInputs(app.Control(kChk1), 8)) burst.push_back(input);
      Send(burst);
      burst.clear();
      Check(WaitFor([&] { return app.Checked(kChk1); }, 5000), "the click did not tick the box");
      Check(WaitFor([&] { return app.Focus() == kBtn1; }, 3000), "the click took the focus from the button");
    }
    burst.push_back(Key(VK_RETURN, false));
    burst.push_back(Key(VK_RETURN, true));
    Send(burst);
    Check(WaitFor([&] { return app.Running() || !app.TextOf(kMmo1).empty(); }, 5000), "no run started");
    if (WaitForRunEnd(app, 20000)) {
      const std::vector<std::wstring> lines = Lines(app.TextOf(kMmo1));
      const bool heading = !lines.empty() && lines[0].starts_with(L"*** SIMULAÇÃO");
      Check(heading == c.preview, c.preview ? "the run was not a preview" : "the run was a preview");
      bool exists = false;
      const std::wstring file = ReadCp1252(error_log, &exists);
      if (c.preview) {
        CheckEqual(file, L"old\r\n", "a preview wrote the error-log file");
      } else {
        CheckEqual(file, app.TextOf(kMmo1) + L"\r\n", "the run's error-log file");
      }
      Check(!app.Checked(kChk1), "the box is still ticked after the run");
      Check(app.Enabled(kChk1), "the box stays disabled after the run");
    }
    Stop(app);
  }
}

// Tabs on to the first date, wherever the focus is, and selects its text.
void FocusFirstDate(App& app) {
  for (int i = 0; i < 6 && app.Focus() != kMedt1; ++i) {
    const int was = app.Focus();
    Press(VK_TAB);
    WaitFor([&] { return app.Focus() != was; }, 3000);
  }
  Check(app.Focus() == kMedt1, "Tab did not reach the first date");
  PressWith(VK_CONTROL, 'A');
}

// A period the run cannot use is refused before anything is read: no line,
// no file, nothing of the last run in view, the refusal in the summary, the
// focus in the field to put right; the refusal goes once that field changes.
void RefusedPeriods() {
  struct Case {
    const wchar_t* first;
    const wchar_t* last;  // empty: left untouched
    const wchar_t* message;
    int field;
    bool after_run;  // a run first, whose lines, summary and bar must go
  };
  const Case cases[] = {
      {L"310226", L"150326", L"Data inicial inválida: 31/02/26", kMedt1, true},
      {L"010326", L"310426", L"Data final inválida: 31/04/26", kMedt2, true},
      {L"150326", L"010326", L"A data inicial é posterior à final", kMedt1, true},
      {L"010326", L"", L"Data final não preenchida", kMedt2, false},
  };
  for (const Case& c : cases) {
    scenario = "refused period " + Utf8(c.message);
    App app;
    if (!Start(app, exe)) return;
    if (c.after_run) {
      TypePeriod(app, L"010224", L"150224");
      Press(VK_RETURN);
      Check(WaitFor([&] { return app.Running() || !app.TextOf(kSummary).empty(); }, 5000), "no run started");
      WaitForRunEnd(app, 20000);
      Check(WaitFor([&] { return app.Progress() > 0 && !app.TextOf(kSummary).empty(); }, 5000),
            "the run left no summary or progress");
      FocusFirstDate(app);
    }
    WriteFile(error_log, "old\r\n");
    TypePeriod(app, c.first, c.last);
    Press(VK_RETURN);
    Check(WaitFor([&] { return app.TextOf(kSummary) == c.message; }, 5000),
          "summary \"" + Utf8(app.TextOf(kSummary)) + "\"");
    Check(WaitFor([&] { return app.Focus() == c.field; }, 3000), "the focus is not in the field to put right");
    Check(WaitFor([&] { return ShowsRed(app.Control(kSummary)); }, 3000), "the refusal is not drawn in red");
    CheckEqual(app.Status(), L"", "status");
    CheckEqual(app.TextOf(kMmo1), L"", "pane");
    Check(app.Progress() == 0, "the bar stays at " + std::to_string(app.Progress()));
    CheckEqual(ReadCp1252(error_log), L"old\r\n", "error-log file");
    Check(app.Enabled(kBtn1), "a run started");
    Type(L"9");
    Check(WaitFor([&] { return app.TextOf(kSummary).empty(); }, 3000),
          "the refusal stayed after its field changed: \"" + Utf8(app.TextOf(kSummary)) + "\"");
    Stop(app);
  }
}

// A date field shows blanks without the focus; a click into a field with no
// digit starts from its first place, into a filled one it stays where clicked.
void DateFields() {
  scenario = "date fields";
  App app;
  if (!Start(app, exe)) return;
  CheckEqual(app.TextOf(kMedt2), L"  /  /  ", "the second date without the focus");
  Type(L"1/12/26");
  Check(WaitFor([&] { return app.TextOf(kMedt1) == L"_1/12/26"; }, 3000),
        "the first date with the focus: \"" + Utf8(app.TextOf(kMedt1)) + "\"");
  Press(VK_RETURN);
  Check(WaitFor([&] { return app.Focus() == kMedt2; }, 3000), "Enter did not go to the second date");
  CheckEqual(app.TextOf(kMedt1), L" 1/12/26", "the first date without the focus");
  CheckEqual(app.TextOf(kMedt2), L"__/__/__", "the second date with the focus");

  const RECT field = app.Box(kMedt1);
  Send(ClickInputs(app.Control(kMedt1), (field.right - field.left) * 3 / 4));
  Check(WaitFor([&] { return app.Focus() == kMedt1; }, 3000), "the click did not focus the first date");
  Check(WaitFor([&] { return app.Caret(kMedt1) > 3; }, 3000),
        "a click into the filled date moved the caret to " + std::to_string(app.Caret(kMedt1)));

  Send(ClickInputs(app.Control(kMedt2), (field.right - field.left) * 3 / 4));
  Check(WaitFor([&] { return app.Focus() == kMedt2; }, 3000), "the click did not focus the second date");
  Type(L"01/12/26");
  Check(WaitFor([&] { return app.TextOf(kMedt2) == L"01/12/26"; }, 3000),
        "typed after a click into the empty date: \"" + Utf8(app.TextOf(kMedt2)) + "\"");
  Stop(app);
}

// An incomplete year keeps the focus in its field.
void IncompleteYear() {
  scenario = "incomplete year";
  App app;
  if (!Start(app, exe)) return;
  Type(L"0102");
  Press(VK_RETURN);
  Check(WaitFor([&] { return !app.Status().empty(); }, 3000), "no message for the incomplete year");
  Check(app.Focus() == kMedt1, "the focus left a field with an incomplete year");
  Check(app.Enabled(kBtn1), "a run started");
  Stop(app);
}

// Waits for the run to be under way: its first backup database is being
// opened (the client double holds each attachment a while).
bool WaitForFirstBackup(App& app) {
  const bool going =
      WaitFor([&] { return app.TextOf(kMmo1).find(L"Rastreando o BD") != std::wstring::npos; }, 10000);
  Check(going, "the run did not reach its first backup");
  Check(app.Enabled(kStop), "Parar is not enabled during the run");
  return going;
}

// Parar, by Alt+P and by Esc: the run stops after what it has in hand, with
// the stopped lines, and saves them.
void Stopping() {
  struct Case {
    const char* name;
    std::vector<INPUT> keys;
  };
  const Case cases[] = {
      {"Alt+P", {Key(VK_MENU, false), Key('P', false), Key('P', true), Key(VK_MENU, true)}},
      {"Esc", {Key(VK_ESCAPE, false), Key(VK_ESCAPE, true)}},
  };
  for (const Case& c : cases) {
    scenario = std::string("Parar by ") + c.name;
    App app;
    if (!Start(app, exe, kSlowRun)) return;
    WriteFile(error_log, "old\r\n");
    TypePeriod(app, L"010224", L"150224");
    Press(VK_RETURN);
    if (WaitForFirstBackup(app)) {
      Send(c.keys);
      if (WaitForRunEnd(app, 20000)) {
        const std::wstring pane = app.TextOf(kMmo1);
        const std::vector<std::wstring> lines = Lines(pane);
        Check(lines.size() >= 2 && lines[lines.size() - 2] == L"   " &&
                  lines.back() == L"  Procedimento interrompido pelo operador",
              "the run did not end as stopped: \"" + Utf8(lines.empty() ? L"" : lines.back()) + "\"");
        Check(pane.find(L"Procedimento concluído") == std::wstring::npos, "the stopped run completed");
        CheckEqual(ReadCp1252(error_log), pane + L"\r\n", "the stopped run's error-log file");
        Check(!app.Enabled(kStop), "Parar stays enabled after the run");
        Check(app.Status().find(L"interrompida") != std::wstring::npos, "status \"" + Utf8(app.Status()) + "\"");
      }
    }
    Stop(app);
  }
}

struct Question {
  HWND box = nullptr;
  DWORD pid = 0;
};

BOOL CALLBACK FindQuestion(HWND hwnd, LPARAM param) {
  auto* q = reinterpret_cast<Question*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (pid == q->pid && std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd)) {
    q->box = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForQuestion(const App& app) {
  Question q{nullptr, app.process.dwProcessId};
  WaitFor(
      [&] {
        EnumWindows(FindQuestion, reinterpret_cast<LPARAM>(&q));
        return q.box != nullptr;
      },
      5000);
  return q.box;
}

// Closing (Alt+F4) during a run asks first: Não (the default, taken by
// Enter) lets the run go on and the window stay; Sim stops the run, saves
// its log and then closes.
void ClosingDuringARun() {
  for (const bool yes : {false, true}) {
    scenario = yes ? "closing during a run, Sim" : "closing during a run, Não";
    App app;
    if (!Start(app, exe, kSlowRun)) return;
    WriteFile(error_log, "old\r\n");
    TypePeriod(app, L"010224", L"150224");
    Press(VK_RETURN);
    if (WaitForFirstBackup(app)) {
      PressWith(VK_MENU, VK_F4);
      HWND box = WaitForQuestion(app);
      Check(box != nullptr, "no question on closing during a run");
      if (box != nullptr) {
        CheckEqual(Text(GetDlgItem(box, 0xFFFF)),
                   L"Interromper a restauração em andamento? O pedido atual será concluído.", "the question");
        CheckEqual(Text(GetDlgItem(box, IDYES)), L"&Sim", "the question's yes");
        CheckEqual(Text(GetDlgItem(box, IDNO)), L"&Não", "the question's no");
        if (yes) {
          SendMessageTimeoutW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
        } else {
          Press(VK_RETURN);  // a stray Enter answers Não
        }
        if (yes) {
          Check(app.Exited(20000), "Sim did not close the window after the run");
          const std::vector<std::wstring> lines = Lines(ReadCp1252(error_log));
          Check(!lines.empty() && lines.back() == L"  Procedimento interrompido pelo operador",
                "the error-log file does not end as stopped");
        } else {
          WaitForRunEnd(app, 20000);
          Check(!app.Exited(0), "Não closed the window");
          Check(Lines(app.TextOf(kMmo1)) == ExpectedRunLog(L"  Procedimento concluído"),
                "after Não the run did not complete");
        }
      }
    }
    Stop(app);
  }
}
// The Windows session ends during a run: as closing answered Sim, without
// asking (the order in hand finishes, the log is saved, the program ends).
void SessionEndingDuringARun() {
  scenario = "session ending during a run";
  App app;
  if (!Start(app, exe, kSlowRun)) return;
  WriteFile(error_log, "old\r\n");
  TypePeriod(app, L"010224", L"150224");
  Press(VK_RETURN);
  if (WaitForFirstBackup(app)) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(app.window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &result);
    Check(result != 0, "the window refused the session's end");
    // Sent, not posted: Windows ends the process once the window has answered.
    SendMessageTimeoutW(app.window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 20000, &result);
    Check(app.Exited(20000), "the program did not end with the session");
    const std::vector<std::wstring> lines = Lines(ReadCp1252(error_log));
    Check(!lines.empty() && lines.back() == L"  Procedimento interrompido pelo operador",
          "the error-log file does not end as stopped");
  }
  Stop(app);
}

// A failure that ends the run (the stations table is missing) opens the
// failure report; once it is closed the window tells it on the status line
// and in the summary, and another run may start.
void FailureReport() {
  scenario = "failure report";
  App app;
  if (!Start(app, exe, kQuickRun, BesideTheProgram(exe, L"sem-estacoes.ini"))) return;
  TypePeriod(app, L"010224", L"150224");
  Press(VK_RETURN);
  HWND box = WaitForQuestion(app);
  Check(box != nullptr, "no failure report");
  if (box != nullptr) {
    CheckEqual(Text(box), L"Restauração de Pedidos", "the report's title");
    const std::wstring report = Text(GetDlgItem(box, 0xFFFF));
    // The counts up to a failure never say that nothing failed.
    Check(report.starts_with(L"A restauração foi interrompida por uma falha:") &&
              report.find(L"estacoes.DB") != std::wstring::npos &&
              report.find(L"nenhum registro recusado") != std::wstring::npos &&
              report.find(L"nenhuma falha") == std::wstring::npos,
          "the report says \"" + Utf8(report) + "\"");
    Press(VK_RETURN);
    Check(WaitFor([&] { return app.Enabled(kBtn1); }, 5000), "the window did not come back after the report");
    Check(app.Status().find(L"interrompida por uma falha") != std::wstring::npos,
          "status \"" + Utf8(app.Status()) + "\"");
    // The long status text is never covered by the progress bar.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    const int text_right = app.Box(kStatus).left + TextWidth(font, app.Status());
    DeleteObject(font);
    Check(!IsWindowVisible(app.Control(kProgress)) || app.Box(kProgress).left >= text_right,
          "the progress bar starts at " + std::to_string(app.Box(kProgress).left) + ", the status text ends at " +
              std::to_string(text_right));
    Check(app.TextOf(kSummary).find(L"Até a falha") != std::wstring::npos &&
              app.TextOf(kSummary).find(L"nenhuma falha") == std::wstring::npos,
          "summary \"" + Utf8(app.TextOf(kSummary)) + "\"");
    Check(app.Focus() != 0, "no control holds the focus after the report");
  }
  Stop(app);
}

// A start the program refuses: its message in a box, then exit 2. The
// harness put a copy of the program without fbclient.dll in "sem-cliente",
// beside the program's folder.
void RefusedStarts() {
  const std::wstring folder = exe.substr(0, exe.rfind(L'\\'));
  const std::wstring without_client =
      folder.substr(0, folder.rfind(L'\\') + 1) + L"sem-cliente" + exe.substr(exe.rfind(L'\\'));
  struct Case {
    const char* name;
    std::wstring exe;
    std::wstring config;
    std::vector<std::wstring> told;
  };
  const Case cases[] = {
      {"settings error", exe, BesideTheProgram(exe, L"malformada.ini"), {L"malformada.ini", L"seção desconhecida"}},
      {"no client",
       without_client,
       {},
       {L"Não encontrei o cliente do Firebird (fbclient.dll ou gds32.dll).",
        L"Procurei na pasta do programa (" + without_client.substr(0, without_client.rfind(L'\\')) + L")",
        // Built at the program's bitness, which the box names.
        L"Instale o cliente do Firebird de " + std::to_wstring(sizeof(void*) * 8) + L" bits"}},
  };
  for (const Case& c : cases) {
    scenario = c.name;
    App app;
    if (!Launch(app, c.exe, kQuickRun, c.config)) continue;
    HWND box = WaitForQuestion(app);
    Check(box != nullptr, "no message shown");
    if (box != nullptr) {
      const std::wstring message = Text(GetDlgItem(box, 0xFFFF));
      for (const std::wstring& part : c.told) {
        Check(message.find(part) != std::wstring::npos,
              "the box says \"" + Utf8(message) + "\", without \"" + Utf8(part) + "\"");
      }
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      DWORD code = 0;
      Check(app.Exited(10000) && GetExitCodeProcess(app.process.hProcess, &code) && code == 2,
            "the program did not end with status 2 (" + std::to_string(code) + ")");
    }
    if (!app.Exited(0)) TerminateProcess(app.process.hProcess, 99);
    CloseHandle(app.process.hThread);
    CloseHandle(app.process.hProcess);
  }
}

HWND WaitForHistory(const App& app) {
  Found found{app.process.dwProcessId, nullptr, kHistoryClass};
  WaitFor(
      [&] {
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&found));
        return found.window != nullptr;
      },
      10000);
  return found.window;
}

long HistoryRows(HWND history) {
  DWORD_PTR count = 0;
  SendMessageTimeoutW(GetDlgItem(history, kHistoryList), LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
  return static_cast<long>(count);
}

// The files the system's opener was handed, one a line, kept by this
// program itself standing in for Notepad and the spreadsheet.
constexpr wchar_t kOpenedLog[] = L"C:\\norbiqua\\abertos.txt";

// Makes this program the prefix's opener of .txt and .csv files.
void StandInForTheOpener() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring command = L"\"" + std::wstring(self) + L"\" --opened \"" + kOpenedLog + L"\" \"%1\"";
  const auto set = [](const wchar_t* key, const std::wstring& value) {
    HKEY handle = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr);
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  };
  set(L".txt", L"Vorlacim.Aberto");
  set(L".csv", L"Vorlacim.Aberto");
  set(L"Vorlacim.Aberto\\shell\\open\\command", command);
}

// Waits for the opener to have been handed a log and its sheet; gives their
// common name without the extension, empty when it was not so.
std::wstring OpenedRecord() {
  std::vector<std::wstring> files;
  WaitFor([&] { return (files = Lines(ReadCp1252(kOpenedLog))).size() >= 2; }, 30000);
  Check(files.size() == 2, "the opener was handed " + std::to_string(files.size()) + " file(s)");
  if (files.size() != 2) return {};
  std::sort(files.begin(), files.end());  // the two openers run at once
  const std::wstring stem = files[0].substr(0, files[0].rfind(L'.'));
  Check(files[0] == stem + L".csv" && files[1] == stem + L".txt", "opened \"" + Utf8(files[0]) + "\" and \"" +
                                                                       Utf8(files[1]) + "\"");
  Check(stem.starts_with(L"C:\\norbiqua\\Vorlacim\\Historico\\"), "opened from \"" + Utf8(stem) + "\"");
  DeleteFileW(kOpenedLog);
  return stem;
}

// Alt+H opens the list of past runs while a run goes on; the run ends all
// the same, and the list opened again holds the same runs, that one among
// them. Enter opens the chosen run's log and sheet, a double click too.
void History() {
  scenario = "Historico";
  App app;
  if (!Start(app, exe, kSlowRun)) return;
  TypePeriod(app, L"010224", L"150224");
  Press(VK_RETURN);
  if (WaitForFirstBackup(app)) {
    PressWith(VK_MENU, 'H');
    HWND history = WaitForHistory(app);
    Check(history != nullptr, "Alt+H did not open the list");
    const long during = history != nullptr ? HistoryRows(history) : 0;
    Check(during >= 1, "the list does not hold the run going on");
    Check(WaitForRunEnd(app, 30000), "the run did not end beside the list");
    if (history != nullptr) {
      PostMessageW(history, WM_CLOSE, 0, 0);
      Check(WaitFor([&] { return !IsWindowVisible(history); }, 5000), "the list did not close");
    }
    SetForegroundWindow(app.window);
    WaitFor([&] { return app.Focus() != 0; }, 5000);
    PressWith(VK_MENU, 'H');
    history = WaitForHistory(app);
    Check(history != nullptr && HistoryRows(history) == during, "the list opened again holds other runs");
    Check(during >= 2, "the earlier scenarios' runs are not in the list");
    // No run here opens the share's backup: each counts a failure, in red.
    Check(history != nullptr && WaitFor([&] { return ShowsRed(GetDlgItem(history, kHistoryList)); }, 3000),
          "the list shows no failure in red");
    if (history != nullptr && during >= 2) {
      StandInForTheOpener();
      Check(WaitFor([&] { return GetForegroundWindow() == history; }, 5000), "the list is not in front");
      Press(VK_DOWN);
      Press(VK_RETURN);
      const std::wstring earlier = OpenedRecord();
      // The openers were started from the list's thread: it answers again
      // before it is clicked.
      DWORD_PTR ignored = 0;
      Check(SendMessageTimeoutW(history, WM_NULL, 0, 0, SMTO_BLOCK, 30000, &ignored) != 0,
            "the list did not answer after opening the files");
      // The newest run is the first row, just below the headings.
      RECT headings{};
      GetWindowRect(reinterpret_cast<HWND>(SendMessageW(GetDlgItem(history, kHistoryList), LVM_GETHEADER, 0, 0)),
                    &headings);
      RECT list{};
      GetWindowRect(GetDlgItem(history, kHistoryList), &list);
      std::vector<INPUT> twice = ClickInputs(GetDlgItem(history, kHistoryList), 40, headings.bottom - list.top + 4);
      twice.insert(twice.end(), twice.begin(), twice.end());
      Send(twice);
      const std::wstring newest = OpenedRecord();
      Check(!earlier.empty() && earlier < newest, "Enter on the second row opened \"" + Utf8(earlier) +
                                                      "\", a double click on the first \"" + Utf8(newest) + "\"");
    }
  }
  Stop(app);
}

// ---- real runs through the bridge (window_real_test.sh) -----------------

// How many orders the pane shows restored.
std::size_t OrdersIn(const std::wstring& pane) {
  std::size_t n = 0;
  for (std::size_t at = pane.find(L"  Restaurando o pedido "); at != std::wstring::npos;
       at = pane.find(L"  Restaurando o pedido ", at + 1)) {
    ++n;
  }
  return n;
}

// A whole run of the pharmacy typed as the operator types it: the pane is
// the error-log file and the summary counts what the Debian program counted
// on the same database. The picture of docs/windows.md and the README.
void RealWholeRun(const std::wstring& first, const std::wstring& last, const std::wstring& counts) {
  scenario = "real run";
  App app;
  if (!Start(app, exe)) return;
  WriteFile(error_log, "old\r\n");
  TypePeriod(app, first, last);
  Press(VK_RETURN);
  Check(WaitFor([&] { return app.TextOf(kMmo1).find(L"  Procedimento concluído") != std::wstring::npos; }, 240000),
        "the run did not finish");
  if (WaitForRunEnd(app, 30000)) {
    const std::wstring pane = app.TextOf(kMmo1);
    Check(OrdersIn(pane) > 0, "no order restored");
    CheckEqual(ReadCp1252(error_log), pane + L"\r\n", "the pane is the error-log file");
    Check(app.TextOf(kSummary).find(counts) != std::wstring::npos,
          "summary \"" + Utf8(app.TextOf(kSummary)) + "\", want \"" + Utf8(counts) + "\"");
    if (!screenshot.empty()) {
      SendMessageTimeoutW(app.Control(kMmo1), EM_SETSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
      SendMessageTimeoutW(app.Control(kMmo1), EM_SCROLLCARET, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
      RedrawWindow(app.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
      Check(SavePng(app.window, screenshot), "screenshot not saved");
    }
  }
  Stop(app);
}

// Parar in the middle of a run of a few thousand orders, then the close
// question during the next run, answered Sim: each stops after the order in
// hand (the harness then finds every order whole in the live database) and
// saves the stopped log.
void RealStops(const std::wstring& first, const std::wstring& last) {
  for (const bool closing : {false, true}) {
    scenario = closing ? "real run, closed" : "real run, Parar";
    App app;
    if (!Start(app, exe)) return;
    WriteFile(error_log, "old\r\n");
    TypePeriod(app, first, last);
    Press(VK_RETURN);
    if (!WaitFor([&] { return OrdersIn(app.TextOf(kMmo1)) >= 20; }, 120000)) {
      Check(false, "the run restored no 20 orders");
      Stop(app);
      continue;
    }
    if (closing) {
      PostMessageW(app.window, WM_CLOSE, 0, 0);
      HWND box = WaitForQuestion(app);
      Check(box != nullptr, "no question on closing during the run");
      if (box != nullptr) SendMessageTimeoutW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
      Check(app.Exited(60000), "Sim did not close the window after the order in hand");
    } else {
      Press(VK_ESCAPE);
      if (WaitForRunEnd(app, 60000)) {
        const std::wstring pane = app.TextOf(kMmo1);
        Check(pane.ends_with(L"   \r\n  Procedimento interrompido pelo operador"),
              "the run did not end as stopped");
        CheckEqual(ReadCp1252(error_log), pane + L"\r\n", "the stopped run's error-log file");
      }
    }
    const std::vector<std::wstring> lines = Lines(ReadCp1252(error_log));
    Check(!lines.empty() && lines.back() == L"  Procedimento interrompido pelo operador",
          "the error-log file does not end as stopped");
    Stop(app);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Standing in for the system's opener: keeps the file it was handed.
  if (argc == 4 && std::wstring(argv[1]) == L"--opened") {
    FILE* log = _wfopen(argv[2], L"ab");
    if (log == nullptr) return 1;
    const std::wstring line = std::wstring(argv[3]) + L"\r\n";
    std::string bytes(line.size() * 2, '\0');
    bytes.resize(static_cast<std::size_t>(WideCharToMultiByte(1252, 0, line.data(), static_cast<int>(line.size()),
                                                              bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                                              nullptr)));
    std::fwrite(bytes.data(), 1, bytes.size(), log);
    std::fclose(log);
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_driver VORLACIM_EXE ERROR_LOG_FILE [SCREENSHOT_PNG]\n");
    return 100;
  }
  // --real EXE ERROR_LOG SCREENSHOT FIRST LAST COUNTS: a whole run whose
  // summary shows COUNTS; --real-stops EXE ERROR_LOG FIRST LAST: the stops.
  const std::wstring mode = argv[1];
  if ((mode == L"--real" && argc == 8) || (mode == L"--real-stops" && argc == 6)) {
    exe = argv[2];
    error_log = argv[3];
    if (mode == L"--real") {
      screenshot = argv[4];
      RealWholeRun(argv[5], argv[6], argv[7]);
    } else {
      RealStops(argv[4], argv[5]);
    }
    std::printf("%s: %d failed check(s)\n", Utf8(mode).c_str(), failures);
    return failures;
  }
  exe = argv[1];
  error_log = argv[2];
  if (argc > 3) screenshot = argv[3];
  const auto started = Clock::now();
  using Scenario = void (*)();
  for (Scenario run : {KeyboardPathAndWholeRun, IncompleteYear, RefusedPeriods, DateFields, PreviewWithFastKeys, Stopping,
                       ClosingDuringARun, SessionEndingDuringARun, FailureReport, RefusedStarts, History}) {
    const auto begun = Clock::now();
    run();
    std::printf("%-40s %.1f s\n", scenario.c_str(), std::chrono::duration<double>(Clock::now() - begun).count());
  }
  const auto seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::printf("window tests: %d failed check(s), %.1f s\n", failures, seconds);
  return failures;
}
