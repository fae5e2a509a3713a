#pragma once

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <vector>

#include "history_list.h"

namespace vorlacim::win {

// The list of past runs beside the main window, not modal: a run may go on
// while it is open. Enter or a double click on a run opens its log and its
// sheet with the system's program for each (ShellExecute).
class HistoryWindow {
 public:
  HistoryWindow() = default;
  ~HistoryWindow();
  HistoryWindow(const HistoryWindow&) = delete;
  HistoryWindow& operator=(const HistoryWindow&) = delete;

  // Shows the list as the form has just read it, made the first time.
  void Show(HWND owner, const form::HistoryList& list, HFONT font, int dpi);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  bool Create(HWND owner, HFONT font);
  void Layout();
  void OpenRow(int row) const;
  LRESULT PaintItem(NMLVCUSTOMDRAW& draw) const;
  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

  HWND hwnd_ = nullptr;
  HWND heading_ = nullptr;
  HWND list_ = nullptr;
  HWND hint_ = nullptr;
  int dpi_ = 96;
  std::vector<std::vector<std::filesystem::path>> files_;  // by row
  std::vector<bool> alarms_;                              // by row: failures in red
};

}  // namespace vorlacim::win
