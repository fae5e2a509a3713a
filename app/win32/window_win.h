#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control_ids.h"
#include "restore_run.h"

namespace vorlacim::win {

// UTF-8, as every message of the engine, to the UTF-16 of the window.
std::wstring Wide(const std::string& utf8);

// The operator's window: the period, the restore button, the run log and
// what the run did.
class MainWindow {
 public:
  explicit MainWindow(RestoreEngine& engine);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  bool Create(HINSTANCE instance, int show);
  // The message loop; returns when the window has closed.
  int Loop();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void CreateControls();
  void Layout();
  bool PreTranslate(MSG& msg);

  void Enter();
  void MoveFocus(bool backwards);
  void Command(int id);
  void StartRun();
  void FlushPending();
  void RunEnded();
  void SetStatus(const std::wstring& text);
  void AppendToPane(const std::wstring& text);
  void ClearPane();
  void PaintSummary(HDC dc, RECT area);
  void DrawButton(const DRAWITEMSTRUCT& item);

  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

  RestoreEngine& engine_;
  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  HFONT caption_font_ = nullptr;
  HFONT field_font_ = nullptr;
  HFONT pane_font_ = nullptr;
  HFONT ui_font_ = nullptr;
  HFONT bold_font_ = nullptr;
  bool activated_once_ = false;

  // What the worker has reported and the window has not shown yet; the
  // window takes it at most every 100 ms, since one append per line keeps a
  // visible edit busy long enough to starve the window of input.
  std::mutex mutex_;
  std::wstring pending_text_;
  bool pane_empty_ = true;
  bool have_progress_ = false;
  RunProgress pending_progress_;
  bool ended_ = false;
  bool completed_ = false;
  RunOutcome outcome_;
  std::string failure_;
  std::thread worker_;
};

}  // namespace vorlacim::win
