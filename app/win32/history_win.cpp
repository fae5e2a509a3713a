/*
 * Shows the past runs in a native list window and opens the files of the run the operator picks.
 * Show makes the window on first use, then refills the list view together with files_ and alarms_;
 * the row number is what ties the three together, so they must keep the same order. Proc finds the
 * object behind the window handle and passes messages to Handle, which sends a double click or
 * Enter to OpenRow and the list's drawing to PaintItem. Closing hides the window, and the next
 * Show fills it again.
 */
#include "history_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "control_ids.h"
#include "form_layout.h"
#include "form_texts.h"
#include "utf16.h"

namespace vorlacim::win {

// DestroyWindow sends its messages through Proc to this object before it returns, while the
// members are still alive. It has to be called on the thread that made the window.
HistoryWindow::~HistoryWindow() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

// Needs dpi_ set beforehand, since the sizes go through Scale. The font is only lent: the controls
// use it and nothing here deletes it, so it must outlive them.
bool HistoryWindow::Create(HWND owner, HFONT font) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &HistoryWindow::Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kHistoryClass;
  RegisterClassExW(&wc);  // fails harmlessly when already registered
  // The owner keeps this window above its own and takes it along when minimised or destroyed.
  // `this` travels to WM_NCCREATE, where Proc stores it. Without WS_VISIBLE the window stays
  // hidden until Show.
  hwnd_ = CreateWindowExW(0, kHistoryClass, Wide(form::kHistoryTitle).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                          CW_USEDEFAULT, Scale(form::kHistoryWidth), Scale(form::kHistoryHeight), owner, nullptr,
                          instance, this);
  if (hwnd_ == nullptr) return false;
  // The children start with no size; Layout gives them their places. For a child window the menu
  // argument carries its identifier.
  const auto make = [&](DWORD ex, const wchar_t* cls, const std::wstring& text, DWORD style, int id) {
    HWND child = CreateWindowExW(ex, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
  };
  heading_ = make(0, L"STATIC", L"", SS_LEFT, kHistoryHeading);
  list_ = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
               kHistoryList);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (std::size_t c = 0; c < form::kHistoryColumns; ++c) {
    std::wstring heading = Wide(std::string(form::kHistoryHeadings[c]));
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    // The last two columns are aligned right: were there six, those would be c = 4 and 5.
    column.fmt = c + 2 >= form::kHistoryColumns ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = Scale(form::kHistoryWidths[c]);
    column.pszText = heading.data();
    ListView_InsertColumn(list_, static_cast<int>(c), &column);
  }
  hint_ = make(0, L"STATIC", Wide(form::kHistoryHint), SS_LEFT, kHistoryHint);
  Layout();
  return true;
}

// A failed Create leaves hwnd_ null, so the list is not shown this time and the next call tries
// again.
void HistoryWindow::Show(HWND owner, const form::HistoryList& list, HFONT font, int dpi) {
  dpi_ = dpi;
  if (hwnd_ == nullptr && !Create(owner, font)) return;
  SetWindowTextW(heading_, Wide(list.Heading()).c_str());
  ListView_DeleteAllItems(list_);
  files_.clear();
  alarms_.clear();
  for (std::size_t r = 0; r < list.Rows().size(); ++r) {
    const form::HistoryRow& row = list.Rows()[r];
    for (std::size_t c = 0; c < form::kHistoryColumns; ++c) {
      std::wstring text = Wide(row.cells[c]);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(r);
      item.iSubItem = static_cast<int>(c);
      item.pszText = text.data();
      // Inserting makes the row and fills its first cell; ListView_SetItem can only fill cells of
      // a row that exists, so column 0 has to come first.
      if (c == 0) {
        ListView_InsertItem(list_, &item);
      } else {
        ListView_SetItem(list_, &item);
      }
    }
    files_.push_back(list.FilesToOpen(r));
    alarms_.push_back(row.failures_alarm);
  }
  // With a row focused from the start, Enter opens the first run at once. An empty list has no row
  // to select.
  if (!files_.empty()) ListView_SetItemState(list_, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
  SetFocus(list_);
}

// At 96 DPI and a client height of 300, the heading ends at 28, the list runs from 32 to 268 and
// the hint from 272 to 292, which leaves gaps of 4 and a margin of 8.
void HistoryWindow::Layout() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int margin = Scale(8);
  const int line = Scale(20);
  const int width = client.right - 2 * margin;
  MoveWindow(heading_, margin, margin, width, line, TRUE);
  MoveWindow(list_, margin, margin + line + Scale(4), width, client.bottom - 2 * margin - 2 * (line + Scale(4)), TRUE);
  MoveWindow(hint_, margin, client.bottom - margin - line, width, line, TRUE);
}

// A row of -1, from a double click beside the rows or a list without a focused row, is ignored
// here, so callers need not check.
void HistoryWindow::OpenRow(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= files_.size()) return;
  for (const auto& file : files_[static_cast<std::size_t>(row)]) {
    const auto started = reinterpret_cast<INT_PTR>(ShellExecuteW(hwnd_, L"open", file.c_str(), nullptr, nullptr,
                                                                 SW_SHOWNORMAL));
    // ShellExecuteW returns a number dressed as a handle; values up to 32 are errors.
    if (started <= 32) {
      // The next file would fail the same way: told once.
      MessageBoxW(hwnd_, Wide(form::OpenFailedText(file)).c_str(), Wide(form::kTitle).c_str(),
                  MB_OK | MB_ICONWARNING);
      return;
    }
  }
}

// The list asks in stages, and each answer requests the next finer one: whole list, row, cell.
// Without the first two answers the cell stage would not come.
LRESULT HistoryWindow::PaintItem(NMLVCUSTOMDRAW& draw) const {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
      const bool alarm = static_cast<std::size_t>(draw.iSubItem) == form::kFailuresColumn && row < alarms_.size() &&
                         alarms_[row];
      // The colour is set for the plain cells too, because one set for a cell stays in force for
      // those drawn after it in the row.
      draw.clrText = alarm ? RGB(form::kAlarm.red, form::kAlarm.green, form::kAlarm.blue) : GetSysColor(COLOR_WINDOWTEXT);
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

LRESULT CALLBACK HistoryWindow::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Binds object and window before Handle first runs, since Handle relies on hwnd_. Messages that
  // come earlier find no object and get the default treatment below.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<HistoryWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<HistoryWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->Handle(message, wparam, lparam);
}

LRESULT HistoryWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // Sizes can arrive while the window is still being made, before there is a list to place.
      if (list_ != nullptr) Layout();
      return 0;
    case WM_SETFOCUS:
      if (list_ != nullptr) SetFocus(list_);
      return 0;
    case WM_CLOSE:
      // Hidden, not destroyed: the next Histórico shows it again, read anew.
      ShowWindow(hwnd_, SW_HIDE);
      return 0;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
      if (header.hwndFrom != list_) break;
      if (header.code == NM_DBLCLK) {
        OpenRow(reinterpret_cast<const NMITEMACTIVATE*>(lparam)->iItem);
        return 0;
      }
      if (header.code == NM_RETURN) {
        // NM_RETURN names no row, so the focused one is looked up; -1 means there is none.
        OpenRow(ListView_GetNextItem(list_, -1, LVNI_FOCUSED));
        return 0;
      }
      if (header.code == NM_CUSTOMDRAW) return PaintItem(*reinterpret_cast<NMLVCUSTOMDRAW*>(lparam));
      break;
    }
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) ShowWindow(hwnd_, SW_HIDE);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace vorlacim::win
