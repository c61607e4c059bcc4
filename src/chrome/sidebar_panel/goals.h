#pragma once
// The goals pane: its values when the page is built, the `statsUpdate`
// command that refreshes its labels later, and the label formats.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "chrome/webview/page.h"
#include "i18n/ui_text.h"

namespace tessary::chrome::sidebar_panel {

struct GoalsManuscript {
  std::string name;
  std::filesystem::path config_path;
  // Empty when none is stored.
  std::string deadline;
  // 500 when the file stores none.
  std::uint32_t daily_goal = 500;
  // 0 when the file stores none.
  std::uint32_t word_target = 0;
  bool operator==(const GoalsManuscript&) const = default;
};

// What the pane shows when its page is built.
struct GoalsPaneState {
  // Present when the open document belongs to a manuscript.
  std::optional<GoalsManuscript> manuscript;
  double session_seconds = 0;
  std::uint64_t characters = 0;
  std::uint32_t today_words = 0;
  // Against the session's daily goal, 0..1.
  float today_fraction = 0;
  std::uint32_t document_words = 0;
  std::uint32_t manuscript_words = 0;
  std::uint32_t streak_days = 0;
  float flow = 0;
  bool calibrated = false;
  bool has_path = false;
};

// What a later push refreshes.
struct SidebarStats {
  double session_seconds = 0;
  std::uint64_t characters = 0;
  std::uint32_t today_words = 0;
  float today_fraction = 0;
  std::uint32_t document_words = 0;
  std::uint32_t manuscript_words = 0;
  std::uint32_t daily_goal = 0;
  std::uint32_t word_target = 0;
  float flow = 0;
  bool calibrated = false;
};

// The percentages of the two progress rows: the label's whole number and
// the bar's width (0..100).
struct ProgressPercent {
  std::uint32_t label = 0;
  double bar = 0;
};
ProgressPercent today_percent(float fraction);
ProgressPercent manuscript_percent(std::uint32_t words, std::uint32_t target);
// A float's exact value with one decimal, ties to even: "37.5", "100.0".
std::string one_decimal(double value);
// "N / G (P%)".
std::string progress_label(std::uint32_t count, std::uint32_t goal, std::uint32_t percent);

// "0 min", "59 min", "1 hr", "1 hr 1 min"; negative or NaN counts as 0 and
// too large saturates.
std::string format_session_duration(double seconds, const i18n::UiText& text = i18n::ui_text());
// "12%" once calibrated, else the calibrating text.
std::string format_flow(float flow, bool calibrated, const i18n::UiText& text = i18n::ui_text());
// "1 day", "2 days", in the language's plural forms.
std::string format_streak(std::uint32_t days, const i18n::UiText& text = i18n::ui_text());

// The fill table of the pane's placeholders.
std::vector<webview::FillEntry> goals_pane_entries(const GoalsPaneState& state,
                                                   const i18n::UiText& text = i18n::ui_text());

std::string stats_update_script(const SidebarStats& stats, const i18n::UiText& text = i18n::ui_text());

}  // namespace tessary::chrome::sidebar_panel
