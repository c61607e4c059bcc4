/*
 * Formats the figures of the goals pane, once as entries that fill the page's template and again
 * as a script that updates the page while it is shown. Both ways use the same percent, duration
 * and flow helpers, so an update reads like the page it replaces. A percentage comes in two forms:
 * a whole number for the label and a value from 0 to 100 for the bar.
 */
#include "chrome/sidebar_panel/goals.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "chrome/webview/escape.h"
#include "i18n/plural.h"

namespace tessary::chrome::sidebar_panel {

namespace {

// Truncated toward zero to u32: 0 below 0 (and for NaN), the maximum above
// the largest float below 2^32.
std::uint32_t truncate_percent(float value) {
  // The negated test also catches NaN, which fails every comparison. Both limits matter because
  // casting a float outside the range of the integer is undefined.
  if (!(value > 0.0f)) return 0;
  if (value > 4294967040.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

double clamp_bar(double value) {
  // Negated for the same reason: NaN gives an empty bar, where std::min would not reliably stop
  // it.
  if (!(value > 0.0)) return 0.0;
  return std::min(value, 100.0);
}

using webview::FillContext;
using webview::FillEntry;

// For labels, numbers and fixed words that go in as the program's own markup. Text that may hold
// markup characters, such as the deadline, belongs in escaped_entry.
FillEntry text_entry(std::string_view placeholder, std::string_view value) {
  return FillEntry{placeholder, std::string(value), FillContext::ProgramMarkup};
}

FillEntry escaped_entry(std::string_view placeholder, std::string value) {
  return FillEntry{placeholder, std::move(value), FillContext::Html};
}

}  // namespace

// The label may pass 100 while the bar stops there: a fraction of 1.25 gives the label 125 and the
// bar 100.
ProgressPercent today_percent(float fraction) {
  const float p = fraction * 100.0f;
  return ProgressPercent{truncate_percent(p), clamp_bar(static_cast<double>(p))};
}

// Unlike today's figure, the ratio is capped before the label is made, so 120000 words of 80000
// read 100%. A target of 0 gives 0 instead of a division by zero. 999 of 1000 gives the label 99,
// since it is truncated, and a bar of 99.9.
ProgressPercent manuscript_percent(std::uint32_t words, std::uint32_t target) {
  const double g = target == 0 ? 0.0 : std::min(static_cast<double>(words) / static_cast<double>(target), 1.0);
  return ProgressPercent{truncate_percent(static_cast<float>(g) * 100.0f), clamp_bar(g * 100.0)};
}

// fmt writes a point as the decimal separator whatever the locale, which the script needs for its
// bare numbers.
std::string one_decimal(double value) { return fmt::format("{:.1f}", value); }

// For example "250 / 500 (50%)".
std::string progress_label(std::uint32_t count, std::uint32_t goal, std::uint32_t percent) {
  return fmt::format("{} / {} ({}%)", count, goal, percent);
}

// Whole minutes below an hour, then hours with the minutes left out when they are 0. 59 seconds
// show 0 minutes, 5400 show 1 hour 30 minutes and 7200 show 2 hours.
std::string format_session_duration(double seconds, const i18n::UiText& text) {
  std::uint64_t s = 0;
  // The bound is 2 to the 64th, the first double too large for the cast below. Negative values and
  // NaN fail both tests and leave s at 0.
  if (seconds >= 18446744073709551616.0) {
    s = std::numeric_limits<std::uint64_t>::max();
  } else if (seconds > 0.0) {
    s = static_cast<std::uint64_t>(seconds);
  }
  if (s < 3600) return fmt::format("{} {}", s / 60, text.duration_minutes_unit);
  const std::uint64_t hours = s / 3600;
  const std::uint64_t minutes = (s / 60) % 60;
  if (minutes == 0) return fmt::format("{} {}", hours, text.duration_hours_unit);
  return fmt::format("{} {} {} {}", hours, text.duration_hours_unit, minutes, text.duration_minutes_unit);
}

std::string format_flow(float flow, bool calibrated, const i18n::UiText& text) {
  // Until calibration is done a text stands in place of the figure, whatever flow holds.
  if (!calibrated) return std::string(text.goals_calibrating);
  // Rounded to a whole number with ties to even (the default mode of rint).
  const float percent = std::nearbyint(flow * 100.0f);
  // An infinite or NaN flow shows as 0%, as it has no integer value to cast to. Ties go to the
  // even number: 0.125 gives 12% and 0.375 gives 38%.
  return fmt::format("{}%", static_cast<std::int64_t>(std::isfinite(percent) ? percent : 0.0f));
}

std::string format_streak(std::uint32_t days, const i18n::UiText& text) {
  return i18n::format_plural(days, text.days_count_forms, text.plural_rule);
}

// Builds the values for the pane's placeholders. Without a manuscript the goals read 0, the
// deadline is empty, the DISABLED entry is set and the hint is shown; the word counts, session,
// flow and streak are filled in either way.
std::vector<FillEntry> goals_pane_entries(const GoalsPaneState& state, const i18n::UiText& text) {
  const bool manuscript = state.manuscript.has_value();
  const std::uint32_t daily_goal = manuscript ? state.manuscript->daily_goal : 0;
  const std::uint32_t word_target = manuscript ? state.manuscript->word_target : 0;
  const ProgressPercent today = today_percent(state.today_fraction);
  const ProgressPercent whole = manuscript_percent(state.manuscript_words, word_target);
  std::vector<FillEntry> entries;
  // Matches the 28 entries pushed below. A different count would still work, at the cost of a
  // reallocation or some spare room.
  entries.reserve(28);
  entries.push_back(text_entry("HINT_CLASS", manuscript ? "hidden" : ""));
  // Filled even when the hint is hidden. A document with a path gets the text about the absent
  // manuscript, one without a path the text about being unsaved.
  entries.push_back(escaped_entry(
      "HINT_TEXT", std::string(state.has_path ? text.goals_hint_no_manuscript : text.goals_hint_unsaved)));
  entries.push_back(text_entry("TODAY_HEADER", text.goals_today));
  entries.push_back(text_entry("DAILY_TARGET_LABEL", text.goals_daily_target));
  entries.push_back(text_entry("DAILY_GOAL", std::to_string(daily_goal)));
  entries.push_back(text_entry("WORDS_UNIT", text.goals_words_unit));
  entries.push_back(text_entry("DISABLED", manuscript ? "" : "disabled"));
  entries.push_back(escaped_entry("TODAY_PROGRESS", progress_label(state.today_words, daily_goal, today.label)));
  entries.push_back(text_entry("TODAY_PCT", one_decimal(today.bar)));
  entries.push_back(text_entry("MANUSCRIPT_HEADER", text.goals_manuscript));
  entries.push_back(text_entry("WORD_TARGET_LABEL", text.goals_word_target));
  entries.push_back(text_entry("WORD_TARGET", std::to_string(word_target)));
  entries.push_back(text_entry("DEADLINE_LABEL", text.goals_deadline));
  // This string comes from the manuscript's settings and not from the program, so it has to go in
  // as escaped text.
  entries.push_back(escaped_entry("DEADLINE", manuscript ? state.manuscript->deadline : std::string()));
  entries.push_back(
      escaped_entry("MANUSCRIPT_PROGRESS", progress_label(state.manuscript_words, word_target, whole.label)));
  entries.push_back(text_entry("MANUSCRIPT_PCT", one_decimal(whole.bar)));
  entries.push_back(text_entry("DOC_WORDS_LABEL", text.goals_document_words));
  entries.push_back(text_entry("DOC_WORDS", std::to_string(state.document_words)));
  entries.push_back(text_entry("MANUSCRIPT_WORDS_LABEL", text.goals_manuscript_words));
  entries.push_back(text_entry("MANUSCRIPT_WORDS", std::to_string(state.manuscript_words)));
  entries.push_back(text_entry("CHARS_LABEL", text.goals_characters));
  entries.push_back(text_entry("CHARS", std::to_string(state.characters)));
  entries.push_back(text_entry("SESSION_LABEL", text.goals_session));
  entries.push_back(escaped_entry("SESSION", format_session_duration(state.session_seconds, text)));
  entries.push_back(text_entry("FLOW_LABEL", text.goals_flow));
  entries.push_back(escaped_entry("FLOW", format_flow(state.flow, state.calibrated, text)));
  entries.push_back(text_entry("STREAK_LABEL", text.goals_streak));
  entries.push_back(escaped_entry("STREAK", format_streak(state.streak_days, text)));
  return entries;
}

// Covers the figures that change while writing; the streak, the goal fields and the deadline are
// not part of the message.
std::string stats_update_script(const SidebarStats& stats, const i18n::UiText& text) {
  const ProgressPercent today = today_percent(stats.today_fraction);
  const ProgressPercent whole = manuscript_percent(stats.manuscript_words, stats.word_target);
  using webview::js_string_escape;
  // Doubled braces are fmt's way to write one literal brace. The two percentages go in as bare
  // numbers and the rest as single-quoted strings, so composed text passes through
  // js_string_escape first; the plain counts are digits only and need none.
  return fmt::format(
      "__tessary_dispatch({{type:'statsUpdate',todayLabel:'{}',todayPct:{},manuscriptLabel:'{}',manuscriptPct:{},"
      "docWords:'{}',manuscriptWords:'{}',chars:'{}',session:'{}',flow:'{}'}})",
      js_string_escape(progress_label(stats.today_words, stats.daily_goal, today.label)),
      fmt::format("{:.1f}", static_cast<float>(today.bar)),
      js_string_escape(progress_label(stats.manuscript_words, stats.word_target, whole.label)),
      one_decimal(whole.bar), stats.document_words, stats.manuscript_words, stats.characters,
      js_string_escape(format_session_duration(stats.session_seconds, text)),
      js_string_escape(format_flow(stats.flow, stats.calibrated, text)));
}

}  // namespace tessary::chrome::sidebar_panel
