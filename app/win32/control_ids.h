#pragma once

// The window's controls, as the window and its test program know them.
namespace vorlacim::win {

inline constexpr wchar_t kWindowClass[] = L"VorlacimForm1";
inline constexpr wchar_t kHistoryClass[] = L"VorlacimHistorico";

// Control identifiers. None is IDOK or IDCANCEL: those two stand for Enter
// and Esc, which the dialog manager sends to the window.
enum ControlId : int {
  kBtn1 = 101,  // restore
  kMedt1,
  kMedt2,
  kMmo1,
  kBtn2,  // Sair
  kStop,  // Parar
  kChk1,  // the preview box
  kLbl1,
  kLbl2,
  kSummary,
  kProgress,
  kStatus,  // the progress bar sits inside it
  kHistory,  // the Histórico button
  // The list of past runs, in a window of its own.
  kHistoryHeading,
  kHistoryList,
  kHistoryHint,
};

}  // namespace vorlacim::win
