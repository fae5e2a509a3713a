#pragma once

#include <windows.h>

#include <string>

#include "activation_tracker.h"
#include "control_ids.h"
#include "restore_form.h"
#include "utf16.h"

namespace vorlacim::win {

// The operator's window in plain Win32: a view over the form, which holds the
// behaviour. It passes keys, clicks and timer ticks to the form, does what
// each of the form's updates says, and shows the form's texts and flags.
class MainWindow {
 public:
  explicit MainWindow(form::RunBackend& backend);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  bool Create(HINSTANCE instance, int show);
  // The message loop; returns when the window has closed.
  int Loop();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK DateProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                   DWORD_PTR self);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleDate(HWND edit, PeriodField field, UINT message, WPARAM wparam, LPARAM lparam);
  void CreateControls();
  void Layout();
  bool PreTranslate(const MSG& msg);
  void MoveFocus(bool backwards);
  void Enter();
  void Command(int id);
  void FocusMoved(HWND other_window, bool active);

  // Does what an update says, then shows the form as it now stands.
  void Apply(const form::Update& update);
  void Refresh();
  void ShowDate(PeriodField field);
  void AppendToPane(const std::wstring& text);
  void PaintSummary(HDC dc, RECT area);
  void DrawButton(const DRAWITEMSTRUCT& item);

  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
  HWND Focusable(form::Control control) const;

  form::RestoreForm form_;
  form::ActivationTracker activation_;
  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  HFONT caption_font_ = nullptr;
  HFONT field_font_ = nullptr;
  HFONT pane_font_ = nullptr;
  HFONT ui_font_ = nullptr;
  HFONT bold_font_ = nullptr;
  bool shown_once_ = false;
  bool quiet_box_open_ = false;  // the close question or the failure report
  bool polling_ = false;  // the 100 ms timer runs
  bool pane_has_lines_ = false;  // of the run going on or last shown
  HWND last_focus_ = nullptr;  // the control that had the focus when the window lost it
};

}  // namespace vorlacim::win
