#include "window_win.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace vorlacim::win {
namespace {

constexpr UINT kRefocus = WM_APP + 1;  // a date field that refused to let go takes the focus back
constexpr UINT_PTR kPollTimer = 1;
// The progress bar's part of the status line, and the least of it worth showing.
constexpr int kProgressPart = 260;
constexpr int kLeastProgress = 60;

COLORREF Colour(const form::Rgb& rgb) {
  return RGB(static_cast<BYTE>(rgb.red), static_cast<BYTE>(rgb.green), static_cast<BYTE>(rgb.blue));
}

int IdOf(form::Control control) {
  switch (control) {
    case form::Control::FirstDate: return kMedt1;
    case form::Control::LastDate: return kMedt2;
    case form::Control::RestoreButton: return kBtn1;
    case form::Control::PeriodLabel: return kLbl1;
    case form::Control::ToLabel: return kLbl2;
    case form::Control::Pane: return kMmo1;
    case form::Control::ExitButton: return kBtn2;
    case form::Control::StopButton: return kStop;
    case form::Control::PreviewBox: return kChk1;
    case form::Control::Summary: return kSummary;
    case form::Control::HistoryButton: return kHistory;
  }
  return kMedt1;
}

// The table's caption colour of a control, by its identifier.
std::optional<COLORREF> CaptionColour(int id) {
  for (const form::ControlPlace& place : form::kControls) {
    if (IdOf(place.control) == id) return place.colour ? std::optional(Colour(*place.colour)) : std::nullopt;
  }
  return std::nullopt;
}

// An edit control breaks lines at CR LF.
std::wstring PaneText(const std::string& utf8) {
  std::wstring out;
  for (const wchar_t c : Wide(utf8)) {
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

HFONT MakeFont(const wchar_t* face, int pixels, bool bold, bool fixed = false) {
  LOGFONTW font{};
  font.lfHeight = -pixels;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  // Where the face is missing, the mapper is to pick another of fixed pitch.
  if (fixed) font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

// The close question's buttons read "Sim" and "Não" whatever the language
// of Windows: the box is caught as it opens on this thread.
HHOOK question_hook = nullptr;

LRESULT CALLBACK NameQuestionButtons(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wparam);
    SetDlgItemTextW(box, IDYES, Wide(form::kYes).c_str());
    SetDlgItemTextW(box, IDNO, Wide(form::kNo).c_str());
  }
  return CallNextHookEx(question_hook, code, wparam, lparam);
}

bool AskToStop(HWND owner) {
  question_hook = SetWindowsHookExW(WH_CBT, NameQuestionButtons, nullptr, GetCurrentThreadId());
  // A stray Enter lets the run go on.
  const int answer = MessageBoxW(owner, Wide(form::kCloseQuestion).c_str(), Wide(form::kTitle).c_str(),
                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  UnhookWindowsHookEx(question_hook);
  question_hook = nullptr;
  return answer == IDYES;
}

// The preview box and Parar never hold the focus, so that a click on them
// leaves it where the keyboard path has it: it goes straight back.
LRESULT CALLBACK NoFocusProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (message == WM_SETFOCUS && wparam != 0 && IsChild(GetParent(hwnd), reinterpret_cast<HWND>(wparam))) {
    SetFocus(reinterpret_cast<HWND>(wparam));
    return 0;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

bool OfThisProcess(HWND window) {
  DWORD pid = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &pid);
  return pid == GetCurrentProcessId();
}

}  // namespace

MainWindow::MainWindow(form::RunBackend& backend, const RestoreEngine& engine) {
  form_.SetBackend(&backend);
  form_.History().SetFolderOf(engine);
}

MainWindow::~MainWindow() {
  form_.SetBackend(nullptr);  // waits for a run still going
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

  // The layout is in pixels at 96 DPI, scaled once to the system's.
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  // The table's client area, centred on the work area.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT frame{0, 0, Scale(form::kClientWidth), Scale(form::kClientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + std::max(0, static_cast<int>(work.right - work.left) - width) / 2;
  const int y = work.top + std::max(0, static_cast<int>(work.bottom - work.top) - height) / 2;
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, Wide(std::string("  ") + form::kTitle).c_str(),
                          style, x, y, width, height, nullptr, nullptr, instance, this);
  if (hwnd_ == nullptr) return false;
  ShowWindow(hwnd_, show);
  UpdateWindow(hwnd_);
  // The first activation, as every later one, clears the pane and puts the
  // focus in the first date.
  shown_once_ = true;
  Apply(form_.Activate());
  return true;
}

void MainWindow::CreateControls() {
  caption_font_ = MakeFont(L"Arial", Scale(16), true);
  field_font_ = MakeFont(L"MS Sans Serif", Scale(16), false);
  // 11 px: the preview's heading, the run log's longest line of its own,
  // fits the pane's width at the window's first size.
  pane_font_ = MakeFont(L"Courier New", Scale(11), false, true);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  ui_font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  metrics.lfMessageFont.lfWeight = FW_BOLD;
  bold_font_ = CreateFontIndirectW(&metrics.lfMessageFont);

  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
  const auto make = [&](DWORD ex, const wchar_t* cls, const std::wstring& text, DWORD style, const form::Box& box,
                        int id, HFONT font) {
    HWND child = CreateWindowExW(ex, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, Scale(box.left),
                                 Scale(box.top), Scale(box.width), Scale(box.height), hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
  };
  // Made in the table's order, which is the Tab order of the controls that
  // take part in it.
  for (const form::ControlPlace& place : form::kControls) {
    const int id = IdOf(place.control);
    const HFONT font = place.font == form::FontKind::Caption ? caption_font_
                       : place.font == form::FontKind::Field ? field_font_
                       : place.font == form::FontKind::Log   ? pane_font_
                                                              : ui_font_;
    const DWORD tab = place.tab_stop ? WS_TABSTOP : 0;
    const std::wstring caption = Wide(std::string(place.caption));
    switch (place.control) {
      case form::Control::RestoreButton:
      case form::Control::ExitButton:
        make(0, L"BUTTON", caption, tab | BS_OWNERDRAW, place.box, id, font);
        break;
      case form::Control::StopButton:
        SetWindowSubclass(make(0, L"BUTTON", caption, tab | WS_DISABLED | BS_OWNERDRAW, place.box, id, font),
                          NoFocusProc, 0, 0);
        break;
      case form::Control::PreviewBox:
        SetWindowSubclass(make(0, L"BUTTON", caption, tab | BS_AUTOCHECKBOX, place.box, id, font), NoFocusProc, 0,
                          0);
        break;
      case form::Control::HistoryButton:
        SetWindowSubclass(make(0, L"BUTTON", caption, tab | BS_OWNERDRAW, place.box, id, font), NoFocusProc, 0, 0);
        break;
      case form::Control::PeriodLabel:
      case form::Control::ToLabel:
        make(0, L"STATIC", caption, SS_LEFT, place.box, id, font);
        break;
      case form::Control::FirstDate:
      case form::Control::LastDate: {
        // Narrow margins: the eight characters fit whole in the fonts
        // Windows puts for "MS Sans Serif".
        HWND edit = make(WS_EX_CLIENTEDGE, L"EDIT", caption, tab | ES_LEFT, place.box, id, font);
        SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(Scale(2), Scale(1)));
        SetWindowSubclass(edit, &MainWindow::DateProc, static_cast<UINT_PTR>(id), reinterpret_cast<DWORD_PTR>(this));
        break;
      }
      case form::Control::Pane: {
        HWND pane = make(WS_EX_CLIENTEDGE, L"EDIT", caption,
                         tab | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_NOHIDESEL, place.box,
                         id, font);
        // A read-only edit otherwise stops at 32,767 characters; the run log has no limit.
        SendMessageW(pane, EM_SETLIMITTEXT, 0, 0);
        break;
      }
      case form::Control::Summary:
        // SS_NOTIFY: the tooltip with the summary's details needs its mouse messages.
        make(0, L"STATIC", caption, SS_OWNERDRAW | SS_NOTIFY, place.box, id, font);
        break;
    }
  }
  HWND status = make(0, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, {0, 0, 0, 0}, kStatus, ui_font_);
  HWND progress = make(0, PROGRESS_CLASSW, L"", 0, {0, 0, 240, 18}, kProgress, ui_font_);
  SetParent(progress, status);
  SendMessageW(progress, PBM_SETRANGE32, 0, form::kProgressSteps);
  for (const PeriodField field : {PeriodField::First, PeriodField::Last}) ShowDate(field);

  details_tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  TOOLINFOW tool = DetailsTool();
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(details_tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // A width makes the tip break at the details' line feeds; it stays while read.
  SendMessageW(details_tip_, TTM_SETMAXTIPWIDTH, 0, Scale(760));
  SendMessageW(details_tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 32767);
  SendMessageW(details_tip_, TTM_ACTIVATE, FALSE, 0);
}

TOOLINFOW MainWindow::DetailsTool() const {
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(Item(kSummary));
  return tool;
}

void MainWindow::Layout() {
  HWND status = Item(kStatus);
  if (status == nullptr) return;
  SendMessageW(status, WM_SIZE, 0, 0);
  LayOutStatus();
  RECT client{};
  GetClientRect(hwnd_, &client);
  RECT bar{};
  GetWindowRect(status, &bar);
  // The pane and the summary take whatever room the window gives them.
  const form::Stretched boxes =
      form::StretchedBoxes(Unscale(client.right), Unscale(client.bottom - (bar.bottom - bar.top)));
  for (const auto& [id, box] : {std::pair{kMmo1, boxes.pane}, std::pair{kSummary, boxes.summary}}) {
    MoveWindow(Item(id), Scale(box.left), Scale(box.top), Scale(box.width), Scale(box.height), TRUE);
  }
}

// The status text keeps all the width it needs: the progress bar takes what
// is left of its part, and goes out of sight when too little is.
void MainWindow::LayOutStatus() {
  HWND status = Item(kStatus);
  HWND progress = GetDlgItem(status, kProgress);
  RECT client{};
  GetClientRect(status, &client);
  const std::wstring text = Wide(form_.Status());
  SIZE needed{};
  HDC dc = GetDC(status);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(status, WM_GETFONT, 0, 0)));
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &needed);
  SelectObject(dc, old);
  ReleaseDC(status, dc);
  const int text_width = needed.cx + Scale(12);  // the part's borders and padding
  const int width = static_cast<int>(client.right);
  int parts[2] = {std::max({1, width - Scale(kProgressPart), std::min(text_width, width)}), -1};
  SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  RECT part{};
  SendMessageW(status, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
  const int bar_width = part.right - part.left - 4 - Scale(16);
  ShowWindow(progress, bar_width >= Scale(kLeastProgress) ? SW_SHOWNA : SW_HIDE);
  MoveWindow(progress, part.left + 2, part.top + 2, std::max(1, bar_width), part.bottom - part.top - 4, TRUE);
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

// The keys of the keyboard path, handled here rather than by the dialog
// manager: a multi-line edit would keep Tab and turn Esc into closing the
// window, and the dialog manager's mnemonics click their control, which
// takes the focus. Alt+S and Alt+P act and leave the focus where it is.
bool MainWindow::PreTranslate(const MSG& msg) {
  if (hwnd_ == nullptr || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  if (msg.message == WM_KEYDOWN) {
    switch (msg.wParam) {
      case VK_TAB:
        if ((GetKeyState(VK_CONTROL) & 0x8000) != 0) return false;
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
    if (form_.PreviewEnabled()) form_.SetPreview(!form_.Preview());
    ShowForm();
    return true;
  }
  if (key == L'p') {
    Command(kStop);
    return true;
  }
  if (key == L'h') {
    Command(kHistory);
    return true;
  }
  return false;
}

HWND MainWindow::ItemOf(form::Control control) const { return Item(IdOf(control)); }

void MainWindow::MoveFocus(bool backwards) {
  HWND focus = GetFocus();
  const int id = GetDlgCtrlID(focus);
  if ((id == kMedt1 || id == kMedt2) && !form_.MayLeave(id == kMedt1 ? PeriodField::First : PeriodField::Last)) {
    ShowForm();
    return;
  }
  HWND next = GetNextDlgTabItem(hwnd_, IsChild(hwnd_, focus) ? focus : nullptr, backwards);
  if (next == nullptr) return;
  SetFocus(next);
  if (GetDlgCtrlID(next) == kMedt1 || GetDlgCtrlID(next) == kMedt2) SendMessageW(next, EM_SETSEL, 0, -1);
}

void MainWindow::Enter() {
  HWND focus = GetFocus();
  switch (GetDlgCtrlID(focus)) {
    case kMedt1:
      Apply(form_.EnterIn(PeriodField::First));
      break;
    case kMedt2:
      Apply(form_.EnterIn(PeriodField::Last));
      break;
    case kBtn1:
    case kBtn2:
    case kStop:
      // Enter presses a focused button, as in a dialog.
      if (IsWindowEnabled(focus)) Command(GetDlgCtrlID(focus));
      break;
    default:
      break;
  }
}

void MainWindow::Command(int id) {
  switch (id) {
    case kBtn1:
      Apply(form_.Press());
      break;
    case kBtn2:
      Apply(form_.Close());
      break;
    case kStop:
      Apply(form_.Stop());
      break;
    case kHistory:
      Apply(form_.OpenHistory());
      break;
    case kChk1:
      form_.SetPreview(SendMessageW(Item(kChk1), BM_GETCHECK, 0, 0) == BST_CHECKED);
      ShowForm();
      break;
    default:
      break;
  }
}

// The focus moved between the window and `other`: another window of the
// program, or of another program. Only coming back from a window of ours is
// an activation; the two questions of ours are not counted.
void MainWindow::FocusMoved(HWND other, bool active) {
  form::FocusTarget target = form::FocusTarget::Form;
  if (!active) {
    if (!OfThisProcess(other)) {
      target = form::FocusTarget::None;
    } else {
      target = quiet_box_open_ ? form::FocusTarget::Quiet : form::FocusTarget::Other;
    }
  }
  if (activation_.FocusMovedTo(target) && shown_once_) Apply(form_.Activate());
}

void MainWindow::Apply(form::Update update) { form::ApplyUpdate(form_, *this, std::move(update)); }

void MainWindow::ClearPane() {
  SetWindowTextW(Item(kMmo1), L"");
  pane_has_lines_ = false;
}

void MainWindow::AppendToPane(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  HWND pane = Item(kMmo1);
  const LRESULT length = SendMessageW(pane, WM_GETTEXTLENGTH, 0, 0);
  // By a flag, not the length: an empty entry is a line too.
  const std::wstring piece = pane_has_lines_ ? L"\r\n" + PaneText(joined) : PaneText(joined);
  pane_has_lines_ = true;
  SendMessageW(pane, EM_SETSEL, static_cast<WPARAM>(length), length);
  SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
}

// Shows the form's texts and flags as they stand.
void MainWindow::ShowForm() {
  if (!IsWindow(hwnd_)) return;
  const std::wstring status = Wide(form_.Status());
  if (TextOf(Item(kStatus)) != status) {
    SendMessageW(Item(kStatus), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(status.c_str()));
    LayOutStatus();
  }
  SendMessageW(GetDlgItem(Item(kStatus), kProgress), PBM_SETPOS, static_cast<WPARAM>(form_.Progress()), 0);
  const std::wstring summary = Wide(form::PlainText(form_.Summary()));
  if (TextOf(Item(kSummary)) != summary) {
    SetWindowTextW(Item(kSummary), summary.c_str());
    InvalidateRect(Item(kSummary), nullptr, TRUE);
  }
  std::wstring details = Wide(form_.Details());
  if (details != details_shown_) {
    details_shown_ = details;
    TOOLINFOW tool = DetailsTool();
    tool.lpszText = details.data();
    SendMessageW(details_tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(details_tip_, TTM_ACTIVATE, details.empty() ? FALSE : TRUE, 0);
  }
  SendMessageW(Item(kChk1), BM_SETCHECK, form_.Preview() ? BST_CHECKED : BST_UNCHECKED, 0);
  // A disabled control holds no focus: it goes on to the first date first.
  HWND focus = GetFocus();
  for (const auto& [id, enabled] : {std::pair{kBtn1, form_.RestoreEnabled()}, std::pair{kChk1, form_.PreviewEnabled()},
                                    std::pair{kStop, form_.StopEnabled()}}) {
    if (!enabled && focus == Item(id)) SetFocus(Item(kMedt1));
    EnableWindow(Item(id), enabled ? TRUE : FALSE);
  }
  for (const PeriodField field : {PeriodField::First, PeriodField::Last}) ShowDate(field);
  if (form_.Polling() && !polling_) {
    SetTimer(hwnd_, kPollTimer, static_cast<UINT>(form::kPollPeriod.count()), nullptr);
    polling_ = true;
  } else if (!form_.Polling() && polling_) {
    KillTimer(hwnd_, kPollTimer);
    polling_ = false;
  }
}

void MainWindow::Focus(form::Control control, bool) {
  HWND target = ItemOf(control);
  SetFocus(target);
  if (control != form::Control::RestoreButton) SendMessageW(target, EM_SETSEL, 0, -1);
}

void MainWindow::ShowFailureReport(const std::string& text) {
  quiet_box_open_ = true;
  MessageBoxW(hwnd_, Wide(text).c_str(), Wide(form::kTitle).c_str(), MB_OK | MB_ICONERROR);
  quiet_box_open_ = false;
}

bool MainWindow::AskClose() {
  quiet_box_open_ = true;
  const bool stop = AskToStop(hwnd_);
  quiet_box_open_ = false;
  return stop;
}

// An operator who turned to another program meanwhile sees the taskbar
// button flash.
void MainWindow::RunEnded(bool) {
  if (GetForegroundWindow() == hwnd_) return;
  FLASHWINFO flash{sizeof(flash), hwnd_, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
  FlashWindowEx(&flash);
}

void MainWindow::CloseWindow() { DestroyWindow(hwnd_); }

void MainWindow::ShowDate(PeriodField field) {
  HWND edit = Item(field == PeriodField::First ? kMedt1 : kMedt2);
  const form::DateText& date = form_.Date(field);
  const std::wstring shown = Wide(date.Shown(GetFocus() == edit));
  if (TextOf(edit) == shown) return;
  SetWindowTextW(edit, shown.c_str());
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(date.Cursor()), date.Cursor());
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
      // Every control stays in view, and the status line.
      RECT status{};
      GetWindowRect(Item(kStatus), &status);
      RECT least{0, 0, Scale(form::kMinClientWidth), Scale(form::kMinClientHeight) + status.bottom - status.top};
      AdjustWindowRectEx(&least, WS_OVERLAPPEDWINDOW, FALSE, 0);
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {least.right - least.left, least.bottom - least.top};
      return 0;
    }
    case WM_ACTIVATE:
      // The focus comes back to the control that had it, where the window
      // itself would take it; an activation then moves it on.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd_, focus)) last_focus_ = focus;
      } else {
        const bool usable = last_focus_ != nullptr && IsWindowEnabled(last_focus_) != FALSE;
        SetFocus(usable ? last_focus_ : Item(kMedt1));
      }
      FocusMoved(reinterpret_cast<HWND>(lparam), LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_COMMAND:
      // Enter and Esc come in PreTranslate; the dialog manager's IDOK and
      // IDCANCEL are left unanswered.
      if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) != IDOK && LOWORD(wparam) != IDCANCEL) {
        Command(LOWORD(wparam));
      }
      return 0;
    case WM_NEXTDLGCTL:
      if (lparam != 0) {
        SetFocus(reinterpret_cast<HWND>(wparam));
      } else {
        MoveFocus(wparam != 0);
      }
      return 0;
    case kRefocus:
      SetFocus(reinterpret_cast<HWND>(wparam));
      return 0;
    case WM_TIMER:
      if (wparam == kPollTimer) Apply(form_.Poll());
      return 0;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lparam));
      if (const auto colour = CaptionColour(id)) SetTextColor(dc, *colour);
      const int brush = id == kMmo1 ? COLOR_WINDOW : COLOR_BTNFACE;
      SetBkColor(dc, GetSysColor(brush));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(brush));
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
    case WM_CLOSE:
      Apply(form_.Close());
      return 0;
    case WM_ENDSESSION:
      // The session ends the program: as closing answered Sim, then the run's
      // ending waited for, so that its log is saved.
      if (wparam != 0) {
        Apply(form_.Terminate());
        if (IsWindow(hwnd_) && form_.Running()) Apply(form_.AwaitEnding());
      }
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd_, kPollTimer);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

LRESULT CALLBACK MainWindow::DateProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                      DWORD_PTR self) {
  const PeriodField field = id == kMedt1 ? PeriodField::First : PeriodField::Last;
  return reinterpret_cast<MainWindow*>(self)->HandleDate(hwnd, field, message, wparam, lparam);
}

// A date field: every key that edits goes to the form's date text, which
// the field then shows; caret moves and copying stay the edit's own.
LRESULT MainWindow::HandleDate(HWND edit, PeriodField field, UINT message, WPARAM wparam, LPARAM lparam) {
  form::DateText& date = form_.Date(field);
  const auto select = [&] {
    DWORD from = 0;
    DWORD to = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    date.Select(static_cast<int>(from), static_cast<int>(to));
  };
  const auto shown = [&] {
    ShowDate(field);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(date.Cursor()), date.Cursor());
    ShowForm();
    return 0;
  };
  switch (message) {
    case WM_CHAR:
      if (wparam == 1) {  // Ctrl+A
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return 0;
      }
      if (wparam == 3) break;  // Ctrl+C: the edit copies
      if (wparam == 0x16) return SendMessageW(edit, WM_PASTE, 0, 0);
      if (wparam == 0x18) return SendMessageW(edit, WM_CUT, 0, 0);
      select();
      if (wparam == VK_BACK) {
        date.Backspace();
      } else if (wparam >= 0x20) {
        date.Type(static_cast<char32_t>(wparam));
      }
      return shown();
    case WM_KEYDOWN:
      if (wparam != VK_DELETE) break;
      select();
      date.Delete();
      return shown();
    case WM_CUT:
      SendMessageW(edit, WM_COPY, 0, 0);
      [[fallthrough]];
    case WM_CLEAR:
      select();
      date.Delete();
      return shown();
    case WM_PASTE: {
      std::wstring text;
      if (OpenClipboard(edit)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
          if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
          }
        }
        CloseClipboard();
      }
      select();
      date.Paste(Utf8(text));
      return shown();
    }
    case WM_KILLFOCUS: {
      // A changed field keeps the focus until its year is complete; another
      // program may still take it.
      if (OfThisProcess(reinterpret_cast<HWND>(wparam)) && !form_.MayLeave(field)) {
        PostMessageW(hwnd_, kRefocus, reinterpret_cast<WPARAM>(edit), 0);
        ShowForm();
      }
      const LRESULT result = DefSubclassProc(edit, message, wparam, lparam);
      ShowDate(field);  // blanks for the place holders
      return result;
    }
    case WM_SETFOCUS: {
      const LRESULT result = DefSubclassProc(edit, message, wparam, lparam);
      ShowDate(field);
      return result;
    }
    case WM_LBUTTONDOWN: {
      const LRESULT result = DefSubclassProc(edit, message, wparam, lparam);
      DWORD from = 0;
      DWORD to = 0;
      SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
      const int caret = date.CaretForClick(static_cast<int>(to));
      if (from == to && caret != static_cast<int>(to)) SendMessageW(edit, EM_SETSEL, caret, caret);
      return result;
    }
    default:
      break;
  }
  return DefSubclassProc(edit, message, wparam, lparam);
}

// The summary's pieces word by word, wrapped at the panel's width, each of
// its lines on a line of its own.
void MainWindow::PaintSummary(HDC dc, RECT area) {
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, ui_font_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int line_height = metrics.tmHeight + metrics.tmExternalLeading;
  // The text drawn moves the current position, so the words follow each
  // other by the widths the font really draws.
  const UINT align = SetTextAlign(dc, TA_UPDATECP);
  int y = area.top;
  for (const form::SummaryRow& line : form_.Summary()) {
    MoveToEx(dc, area.left, y, nullptr);
    for (const form::SummaryPiece& piece : line) {
      const bool alarm = piece.look == form::SummaryPiece::Look::Alarm;
      SelectObject(dc, piece.look == form::SummaryPiece::Look::Plain ? ui_font_ : bold_font_);
      SetTextColor(dc, alarm ? Colour(form::kAlarm) : GetSysColor(COLOR_BTNTEXT));
      const std::wstring text = Wide(piece.text);
      std::size_t start = 0;
      while (start < text.size()) {
        // As much of the piece as fits, broken after a blank; a word longer
        // than the line goes on a line of its own.
        POINT at{};
        GetCurrentPositionEx(dc, &at);
        std::size_t end = text.size();
        SIZE size{};
        while (GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(end - start), &size) &&
               at.x + size.cx > area.right) {
          const std::size_t blank = end > start + 1 ? text.rfind(L' ', end - 2) : std::wstring::npos;
          if (blank == std::wstring::npos || blank < start) break;
          end = blank + 1;
        }
        if (at.x + size.cx > area.right && at.x > area.left) {
          y += line_height;
          MoveToEx(dc, area.left, y, nullptr);
          continue;
        }
        TextOutW(dc, 0, 0, text.c_str() + start, static_cast<int>(end - start));
        start = end;
      }
    }
    y += line_height;
  }
  SetTextAlign(dc, align);
  SelectObject(dc, old);
}

void MainWindow::ShowHistory(const form::HistoryList& list) { history_.Show(hwnd_, list, ui_font_, dpi_); }

// The captions in their colours (restore navy, Sair red) over the system's
// own button.
void MainWindow::DrawButton(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT area = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  if (HTHEME theme = OpenThemeData(item.hwndItem, L"BUTTON")) {
    const int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : focused ? PBS_DEFAULTED : PBS_NORMAL;
    DrawThemeParentBackground(item.hwndItem, dc, &area);
    DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &area, nullptr);
    CloseThemeData(theme);
  } else {
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    DrawFrameControl(dc, &area, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  }
  COLORREF colour = CaptionColour(static_cast<int>(item.CtlID)).value_or(GetSysColor(COLOR_BTNTEXT));
  if (disabled) colour = GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if ((item.itemState & ODS_NOACCEL) != 0) format |= DT_HIDEPREFIX;
  if (pressed) OffsetRect(&area, 1, 1);
  const std::wstring caption = TextOf(item.hwndItem);
  DrawTextW(dc, caption.c_str(), -1, &area, format);
  if (focused) {
    RECT ring = item.rcItem;
    InflateRect(&ring, -Scale(4), -Scale(4));
    DrawFocusRect(dc, &ring);
  }
}

}  // namespace vorlacim::win
