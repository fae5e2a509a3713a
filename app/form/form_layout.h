#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

#include "restore_form.h"

// Where the window's controls stand and how they look, for any toolkit to
// draw. Pixels are at 96 DPI; a view scales them once to its screen's.
namespace vorlacim::form {

struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool operator==(const Box&) const = default;
};

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

inline constexpr Rgb kNavy{0, 0, 128};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kAlarm{0xc0, 0, 0};  // a summary's alarm and a refused period

enum class FontKind {
  Caption,  // Arial, 16 px, bold
  Field,    // the date fields' text
  Log,      // the run log: 11 px of fixed pitch
  Plain,    // the system's message font
};

// One control of the window: its object name (what tests and the window
// driver look it up by), caption, box, font and caption colour.
struct ControlPlace {
  Control control;
  std::string_view name;
  std::string_view caption;
  Box box;
  FontKind font;
  std::optional<Rgb> colour;  // nullopt: the system's
  bool tab_stop;              // on the keyboard path, in the table's order
};

// The run log's 11 px: the preview's heading, the run log's longest line of
// its own, fits the pane's width at the window's first size.
inline constexpr int kLogFontPixels = 11;
inline constexpr int kCaptionFontPixels = 16;

// The client area at the window's first size, without the status line.
inline constexpr int kClientWidth = 948;
inline constexpr int kClientHeight = 574;
// The log pane starts below the preview box; the summary (three lines: many
// failures wrap the first) sits under the pane.
inline constexpr int kPaneTop = 92;
inline constexpr int kSummaryHeight = 56;
inline constexpr int kSummaryGap = 4;
inline constexpr int kBottomMargin = 8;
inline constexpr int kRightMargin = 43;

// In the Tab order where tab_stop is set. Labels end a few pixels before
// their field, whatever font stands in for Arial.
inline constexpr std::array<ControlPlace, 11> kControls{{
    {Control::RestoreButton, "btn1", "Restaurar os pedidos deste período", {315, 19, 384, 41}, FontKind::Caption,
     kNavy, true},
    {Control::PeriodLabel, "lbl1", "Período", {33, 26, 74, 22}, FontKind::Caption, kNavy, false},
    {Control::FirstDate, "medt1", "", {114, 25, 84, 28}, FontKind::Field, std::nullopt, true},
    {Control::ToLabel, "lbl2", "a", {205, 26, 14, 22}, FontKind::Caption, kNavy, false},
    {Control::LastDate, "medt2", "", {224, 25, 84, 28}, FontKind::Field, std::nullopt, true},
    {Control::Pane, "mmo1", "mmo1", {33, kPaneTop, 872, 369}, FontKind::Log, std::nullopt, true},
    {Control::ExitButton, "btn2", "Sair", {736, 19, 167, 41}, FontKind::Caption, kRed, true},
    // Out of the Tab order: the keyboard path of a run stays as it was, and a
    // disabled Parar never holds the focus. Alt+P or Esc.
    {Control::StopButton, "btn3", "&Parar", {736, 64, 167, 24}, FontKind::Caption, std::nullopt, false},
    // Alt+S ticks it.
    {Control::PreviewBox, "chk1", "&Somente simular (não grava nada)", {315, 64, 384, 22}, FontKind::Plain,
     std::nullopt, false},
    {Control::Summary, "summary", "", {33, kPaneTop + 369 + 5, 872, kSummaryHeight}, FontKind::Plain, std::nullopt,
     false},
    // Alt+H, out of the Tab order as Parar; enabled during a run too.
    {Control::HistoryButton, "btnHistorico", "&Histórico", {33, 64, 150, 24}, FontKind::Caption, std::nullopt,
     false},
}};

const ControlPlace& PlaceOf(Control control);

// The least client area (without the status line) that keeps every control
// in view: Sair's right edge and a margin, a hundred pixels of the pane, the
// summary.
inline constexpr int kMinClientWidth = 903 + 12;
inline constexpr int kMinClientHeight = kPaneTop + 100 + kSummaryGap + kSummaryHeight + kBottomMargin;

// The pane and the summary take whatever room the window gives: `width` and
// `height` are the client area without the status line, at 96 DPI.
struct Stretched {
  Box pane;
  Box summary;
};
Stretched StretchedBoxes(int width, int height);

// The close question's buttons, whatever the system's language.
inline constexpr const char* kYes = "&Sim";
inline constexpr const char* kNo = "&Não";

// How often a view polls the form while Polling(): the status of a statement
// that waits counts its seconds, and the pane takes the run's lines at most
// this often, so that a line at a time never starves the window of input.
inline constexpr std::chrono::milliseconds kPollPeriod{100};

}  // namespace vorlacim::form
