#pragma once

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <string>

#include "activation_tracker.h"
#include "control_ids.h"
#include "form_layout.h"
#include "form_view.h"
#include "history_win.h"
#include "restore_form.h"
#include "utf16.h"

namespace vorlacim::win {

// The operator's window in plain Win32: a view over the form, which holds the
// behaviour. It passes keys, clicks and timer ticks to the form, does what
// each of the form's updates says, and shows the form's texts and flags.
class MainWindow : private form::FormView {
 public:
  // `engine`: where the runs' records are, for the Histórico list.
  MainWindow(form::RunBackend& backend, const RestoreEngine& engine);
  ~MainWindow() override;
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

  // Does what an update says, in the form's order.
  void Apply(form::Update update);
  // The form's view.
  void ClearPane() override;
  void AppendToPane(const std::vector<std::string>& lines) override;
  void ShowForm() override;
  void Focus(form::Control control, bool along_path) override;
  void ShowFailureReport(const std::string& text) override;
  bool AskClose() override;
  void ShowHistory(const form::HistoryList& list) override;
  void RunEnded(bool completed) override;
  void CloseWindow() override;

  void ShowDate(PeriodField field);
  void LayOutStatus();
  void PaintSummary(HDC dc, RECT area);
  void DrawButton(const DRAWITEMSTRUCT& item);
  // The summary panel as the details tooltip's tool.
  TOOLINFOW DetailsTool() const;

  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  int Unscale(int pixels) const { return MulDiv(pixels, 96, dpi_); }
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
  HWND ItemOf(form::Control control) const;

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
  bool polling_ = false;  // the poll timer runs
  bool pane_has_lines_ = false;  // of the run going on or last shown
  HWND last_focus_ = nullptr;  // the control that had the focus when the window lost it
  HWND details_tip_ = nullptr;  // the summary's details, over the summary panel
  std::wstring details_shown_;
  HistoryWindow history_;
};

}  // namespace vorlacim::win
