#include "window_win.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <exception>

#include "text_encoding.h"

namespace vorlacim::win {
namespace {

constexpr UINT kWake = WM_APP + 1;  // the worker has something to show
constexpr UINT_PTR kFlushTimer = 1;
constexpr UINT kFlushMs = 100;
constexpr int kProgressSteps = 1000;
// The log pane starts below the preview box; the summary sits under the pane.
constexpr int kPaneTop = 92;
constexpr int kSummaryHeight = 56;
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kAlarm = RGB(0xc0, 0, 0);

// A run-log entry as the pane shows it: a carriage return inside it, alone
// or before a line feed, is one line break, which an edit control wants as
// CR LF.
std::wstring PaneLine(const std::string& entry) {
  const std::wstring text = Wide(Cp1252ToUtf8(entry));
  std::wstring out;
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n') {
      if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      out += L"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

HFONT MakeFont(const wchar_t* face, int pixels, bool bold, bool fixed = false) {
  LOGFONTW font{};
  // Where the face is missing, the mapper is to pick another of fixed pitch.
  if (fixed) font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  font.lfHeight = -pixels;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

MainWindow::MainWindow(RestoreEngine& engine) : engine_(engine) {
  engine_.Log().SetSink([this](const std::string& entry) {
    std::wstring line = PaneLine(entry);
    std::lock_guard lock(mutex_);
    if (!pane_empty_) pending_text_ += L"\r\n";
    pane_empty_ = false;
    pending_text_ += line;
  });
  engine_.SetProgress([this](const RunProgress& progress) {
    std::lock_guard lock(mutex_);
    pending_progress_ = progress;
    have_progress_ = true;
  });
}

MainWindow::~MainWindow() {
  if (worker_.joinable()) worker_.join();
  engine_.Log().SetSink(nullptr);
  engine_.SetProgress(nullptr);
  for (HFONT font : {caption_font_, field_font_, pane_font_, ui_font_, bold_font_}) {
    if (font != nullptr) DeleteObject(font);
  }
}

bool MainWindow::Create(HINSTANCE instance, int show) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &MainWindow::Proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  if (RegisterClassExW(&wc) == 0) return false;

  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  // 948 by 574 of client area, centred on the work area.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT frame{0, 0, Scale(948), Scale(574)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + std::max(0L, (work.right - work.left - width) / 2);
  const int y = work.top + std::max(0L, (work.bottom - work.top - height) / 2);
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, L"  Restauração de Pedidos", style, x, y, width,
                          height, nullptr, nullptr, instance, this);
  if (hwnd_ == nullptr) return false;
  ShowWindow(hwnd_, show);
  UpdateWindow(hwnd_);
  return true;
}

void MainWindow::CreateControls() {
  caption_font_ = MakeFont(L"Arial", Scale(16), true);
  field_font_ = MakeFont(L"MS Sans Serif", Scale(16), false);
  pane_font_ = MakeFont(L"Courier New", Scale(13), false, true);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  ui_font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  metrics.lfMessageFont.lfWeight = FW_BOLD;
  bold_font_ = CreateFontIndirectW(&metrics.lfMessageFont);

  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
  const auto make = [&](DWORD ex, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
                        int h, int id, HFONT font) {
    HWND child = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, Scale(x), Scale(y), Scale(w),
                                 Scale(h), hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                                 nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
  };
  // Created in the Tab order: restore button, the two dates, the log pane,
  // Sair, Parar. The labels and the preview box take no part in it.
  make(0, L"BUTTON", L"Vorlacim os pedidos deste período", WS_TABSTOP | BS_OWNERDRAW, 315, 19, 384, 41, kBtn1,
       caption_font_);
  make(0, L"STATIC", L"Período", SS_LEFT, 33, 26, 70, 22, kLbl1, caption_font_);
  make(WS_EX_CLIENTEDGE, L"EDIT", L"  /  /  ", WS_TABSTOP | ES_LEFT, 104, 25, 76, 28, kMedt1, field_font_);
  make(0, L"STATIC", L"a", SS_LEFT, 194, 26, 16, 22, kLbl2, caption_font_);
  make(WS_EX_CLIENTEDGE, L"EDIT", L"  /  /  ", WS_TABSTOP | ES_LEFT, 215, 25, 76, 28, kMedt2, field_font_);
  HWND pane = make(WS_EX_CLIENTEDGE, L"EDIT", L"mmo1",
                   WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_NOHIDESEL, 33,
                   kPaneTop, 872, 449 - (kPaneTop - 72) - kSummaryHeight - 4, kMmo1, pane_font_);
  // A read-only edit otherwise stops at 32,767 characters; the run log has no limit.
  SendMessageW(pane, EM_SETLIMITTEXT, 0, 0);
  make(0, L"BUTTON", L"Sair", WS_TABSTOP | BS_OWNERDRAW, 736, 19, 167, 41, kBtn2, caption_font_);
  make(0, L"BUTTON", L"&Parar", WS_TABSTOP | WS_DISABLED | BS_OWNERDRAW, 736, 62, 167, 26, kStop, ui_font_);
  make(0, L"BUTTON", L"&Somente simular (não grava nada)", BS_AUTOCHECKBOX, 315, 64, 384, 22, kChk1, ui_font_);
  make(0, L"STATIC", L"", SS_OWNERDRAW, 33, 466, 872, kSummaryHeight, kSummary, ui_font_);
  HWND status = make(0, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, 0, 0, 0, 0, kStatus, ui_font_);
  HWND progress = make(0, PROGRESS_CLASSW, L"", 0, 0, 0, 240, 18, kProgress, ui_font_);
  SetParent(progress, status);
  SendMessageW(progress, PBM_SETRANGE32, 0, kProgressSteps);
}

void MainWindow::Layout() {
  HWND status = Item(kStatus);
  if (status == nullptr) return;
  SendMessageW(status, WM_SIZE, 0, 0);
  RECT client{};
  GetClientRect(hwnd_, &client);
  RECT bar{};
  GetWindowRect(status, &bar);
  const int bar_height = bar.bottom - bar.top;
  const int progress_width = Scale(240);
  int parts[2] = {std::max(1, static_cast<int>(client.right) - progress_width - Scale(20)), -1};
  SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  RECT part{};
  SendMessageW(status, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
  MoveWindow(GetDlgItem(status, kProgress), part.left + 2, part.top + 2, part.right - part.left - 4 - Scale(16),
             part.bottom - part.top - 4, TRUE);
  // The log pane takes whatever room the window gives it.
  const int width = std::max(Scale(200), static_cast<int>(client.right) - Scale(33 + 43));
  const int height = std::max(Scale(100), static_cast<int>(client.bottom) - bar_height - Scale(kPaneTop) -
                                              Scale(kSummaryHeight) - Scale(12));
  MoveWindow(Item(kMmo1), Scale(33), Scale(kPaneTop), width, height, TRUE);
  MoveWindow(Item(kSummary), Scale(33), Scale(kPaneTop) + height + Scale(4), width, Scale(kSummaryHeight), TRUE);
}

int MainWindow::Loop() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (PreTranslate(msg)) continue;
    if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

// The keys of the keyboard path, handled here rather than left to the
// dialog manager: a multi-line edit would keep Tab, and turn Esc into
// closing the window; a mnemonic of the dialog manager clicks its control,
// which takes the focus. Alt+S and Alt+P act and leave the focus where it is.
bool MainWindow::PreTranslate(MSG& msg) {
  if (hwnd_ == nullptr || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  if (msg.message == WM_KEYDOWN) {
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (msg.wParam) {
      case VK_TAB:
        if (ctrl) return false;
        MoveFocus((GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return true;
      case VK_RETURN:
        Enter();
        return true;
      case VK_ESCAPE:
        Command(kStop);
        return true;
      default:
        return false;
    }
  }
  if (msg.message != WM_SYSCHAR) return false;
  const WPARAM key = msg.wParam | 0x20;  // the letter, either case
  if (key == L's') {
    HWND box = Item(kChk1);
    if (IsWindowEnabled(box)) {
      const bool checked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
      SendMessageW(box, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
    }
    return true;
  }
  if (key == L'p') {
    Command(kStop);
    return true;
  }
  return false;
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->Handle(message, wparam, lparam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      CreateControls();
      Layout();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {Scale(948) / 1, Scale(360)};
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE && !worker_.joinable()) {
        ClearPane();
        engine_.Folders().Clear();
        SetFocus(Item(kMedt1));
        activated_once_ = true;
        return 0;
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        Enter();
      } else if (LOWORD(wparam) == IDCANCEL) {
        Command(kStop);
      } else if (HIWORD(wparam) == BN_CLICKED) {
        Command(LOWORD(wparam));
      }
      return 0;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lparam));
      if (id == kLbl1 || id == kLbl2) SetTextColor(dc, kNavy);
      if (id == kMmo1) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item.CtlID == kSummary) {
        PaintSummary(item.hDC, item.rcItem);
      } else {
        DrawButton(item);
      }
      return TRUE;
    }
    case WM_NEXTDLGCTL:
      if (lparam != 0) {
        SetFocus(reinterpret_cast<HWND>(wparam));
      } else {
        MoveFocus(wparam != 0);
      }
      return 0;
    case WM_TIMER:
      if (wparam == kFlushTimer) FlushPending();
      return 0;
    case WM_CLOSE:
      if (worker_.joinable()) {
        SetStatus(L"Aguardando o fim da restauração para fechar...");
        return 0;
      }
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

void MainWindow::MoveFocus(bool backwards) {
  HWND next = GetNextDlgTabItem(hwnd_, GetFocus(), backwards);
  if (next == nullptr) return;
  SetFocus(next);
  if (GetDlgCtrlID(next) == kMedt1 || GetDlgCtrlID(next) == kMedt2) SendMessageW(next, EM_SETSEL, 0, -1);
}

void MainWindow::Enter() {
  HWND focus = GetFocus();
  const int id = GetDlgCtrlID(focus);
  if (id == kMedt1) {
    SetFocus(Item(kMedt2));
  } else if (id == kMedt2) {
    SetFocus(Item(kBtn1));
  } else if (id == kBtn1 || id == kBtn2 || id == kStop) {
    if (IsWindowEnabled(focus)) Command(id);
  }
}

void MainWindow::Command(int id) {
  switch (id) {
    case kBtn1:
      StartRun();
      break;
    case kBtn2:
      SendMessageW(hwnd_, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

namespace {
std::string FieldText(HWND edit) {
  wchar_t buffer[16] = {};
  GetWindowTextW(edit, buffer, 16);
  std::string out;
  for (const wchar_t* p = buffer; *p != 0; ++p) out += static_cast<char>(*p < 0x80 ? *p : '?');
  return out;
}
}  // namespace

void MainWindow::StartRun() {
  if (worker_.joinable()) return;
  const std::string first = FieldText(Item(kMedt1));
  const std::string last = FieldText(Item(kMedt2));
  const bool preview = SendMessageW(Item(kChk1), BM_GETCHECK, 0, 0) == BST_CHECKED;
  ClearPane();
  {
    std::lock_guard lock(mutex_);
    pending_text_.clear();
    pane_empty_ = true;
    ended_ = false;
  }
  SendMessageW(GetDlgItem(Item(kStatus), kProgress), PBM_SETPOS, 0, 0);
  // The focus goes on before its button is disabled, or nothing would hold it.
  SetFocus(Item(kMedt1));
  EnableWindow(Item(kBtn1), FALSE);
  EnableWindow(Item(kChk1), FALSE);
  EnableWindow(Item(kStop), TRUE);
  SetStatus(L"Restaurando...");
  SetTimer(hwnd_, kFlushTimer, kFlushMs, nullptr);
  worker_ = std::thread([this, first, last, preview] {
    RunOutcome outcome;
    std::string failure;
    bool completed = false;
    try {
      outcome = engine_.RestoreRun(first, last, preview ? RunMode::Preview : RunMode::Restore);
      completed = true;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    std::lock_guard lock(mutex_);
    outcome_ = std::move(outcome);
    failure_ = std::move(failure);
    completed_ = completed;
    ended_ = true;
  });
}

void MainWindow::FlushPending() {
  std::wstring text;
  bool ended = false;
  {
    std::lock_guard lock(mutex_);
    text.swap(pending_text_);
    ended = ended_;
  }
  if (!text.empty()) AppendToPane(text);
  if (ended) RunEnded();
}

void MainWindow::RunEnded() {
  KillTimer(hwnd_, kFlushTimer);
  worker_.join();
  {
    std::lock_guard lock(mutex_);
    ended_ = false;
  }
  SendMessageW(GetDlgItem(Item(kStatus), kProgress), PBM_SETPOS, kProgressSteps, 0);
  SetStatus(completed_ ? L"Restauração concluída." : Wide("Restauração interrompida por uma falha: " + failure_));
  EnableWindow(Item(kBtn1), TRUE);
  EnableWindow(Item(kChk1), TRUE);
  EnableWindow(Item(kStop), FALSE);
}

void MainWindow::SetStatus(const std::wstring& text) {
  SendMessageW(Item(kStatus), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void MainWindow::ClearPane() { SetWindowTextW(Item(kMmo1), L""); }

void MainWindow::AppendToPane(const std::wstring& text) {
  HWND pane = Item(kMmo1);
  const LRESULT length = SendMessageW(pane, WM_GETTEXTLENGTH, 0, 0);
  std::wstring piece = length > 0 ? L"\r\n" + text : text;
  SendMessageW(pane, EM_SETSEL, static_cast<WPARAM>(length), length);
  SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
}

void MainWindow::PaintSummary(HDC dc, RECT area) {
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
}

// The two captions in their colours, over the system's own button.
void MainWindow::DrawButton(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT area = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  HTHEME theme = OpenThemeData(item.hwndItem, L"BUTTON");
  if (theme != nullptr) {
    const int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : focused ? PBS_DEFAULTED : PBS_NORMAL;
    DrawThemeParentBackground(item.hwndItem, dc, &area);
    DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &area, nullptr);
    CloseThemeData(theme);
  } else {
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    DrawFrameControl(dc, &area, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  }
  wchar_t caption[128] = {};
  GetWindowTextW(item.hwndItem, caption, 128);
  COLORREF colour = GetSysColor(COLOR_BTNTEXT);
  if (item.CtlID == kBtn1) colour = kNavy;
  if (item.CtlID == kBtn2) colour = kRed;
  if (disabled) colour = GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if ((item.itemState & ODS_NOACCEL) != 0) format |= DT_HIDEPREFIX;
  if (pressed) OffsetRect(&area, 1, 1);
  DrawTextW(dc, caption, -1, &area, format);
  if (focused) {
    RECT ring = item.rcItem;
    InflateRect(&ring, -Scale(4), -Scale(4));
    DrawFocusRect(dc, &ring);
  }
}

}  // namespace vorlacim::win
