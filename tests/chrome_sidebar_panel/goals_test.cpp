/*
 * Checks the texts and numbers of the goals pane, from the placeholders of the first page to the
 * script that later updates it, and then the page as a whole. Labels and bars come from the same
 * fraction but differ: a label is cut to a whole percent, a bar is capped at 100 and shown with
 * one decimal. Today's fraction is handed in, while the manuscript's is worked out from words and
 * target.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "chrome/sidebar_panel/goals.h"
#include "chrome/sidebar_panel/page.h"
#include "i18n/tables.h"

namespace tessary::chrome::sidebar_panel {
namespace {

const i18n::UiText& english() { return i18n::table_of(i18n::Language::English); }

// Runs the pane's entries through the page's escaping, so the values compared are those that would
// stand in the HTML, by placeholder name.
std::map<std::string, std::string> fill(const GoalsPaneState& state) {
  std::map<std::string, std::string> values;
  for (const webview::FillEntry& entry : goals_pane_entries(state, english())) {
    values[std::string(entry.placeholder)] = webview::escaped_value(entry);
  }
  return values;
}

TEST(GoalsPane, WithoutAManuscriptTheHintShowsAndTheInputsAreDisabled) {
  GoalsPaneState state;
  state.today_words = 120;
  state.today_fraction = 0.24f;
  state.manuscript_words = 3000;
  std::map<std::string, std::string> values = fill(state);
  EXPECT_EQ(values["HINT_CLASS"], "");
  EXPECT_EQ(values["HINT_TEXT"], "Save your document first, then you can set writing goals and track your progress.");
  EXPECT_EQ(values["DISABLED"], "disabled");
  EXPECT_EQ(values["DAILY_GOAL"], "0");
  EXPECT_EQ(values["WORD_TARGET"], "0");
  EXPECT_EQ(values["DEADLINE"], "");
  EXPECT_EQ(values["TODAY_PROGRESS"], "120 / 0 (24%)");
  EXPECT_EQ(values["MANUSCRIPT_PROGRESS"], "3000 / 0 (0%)");
  EXPECT_EQ(values["MANUSCRIPT_PCT"], "0.0");

  state.has_path = true;
  values = fill(state);
  EXPECT_EQ(values["HINT_TEXT"],
            "Create a manuscript to count words across all your documents and set goals.");

  state.manuscript = GoalsManuscript{"Novel", "/n/tessary/manuscript.toml", "2027-01-01\"><b>", 750, 80000};
  values = fill(state);
  EXPECT_EQ(values["HINT_CLASS"], "hidden");
  EXPECT_EQ(values["DISABLED"], "");
  EXPECT_EQ(values["DAILY_GOAL"], "750");
  EXPECT_EQ(values["WORD_TARGET"], "80000");
  EXPECT_EQ(values["DEADLINE"], "2027-01-01&quot;&gt;&lt;b&gt;");
  // The 24% comes from today_fraction as given, not from 120 / 750, which would be 16%. The
  // manuscript's 3000 / 80000 is 3.75%: the label is cut to 3, the bar rounded to 3.8.
  EXPECT_EQ(values["TODAY_PROGRESS"], "120 / 750 (24%)");
  EXPECT_EQ(values["MANUSCRIPT_PROGRESS"], "3000 / 80000 (3%)");
  EXPECT_EQ(values["MANUSCRIPT_PCT"], "3.8");
}

TEST(GoalsPane, PercentagesFollowTheirRounding) {
  struct Case {
    float fraction;
    std::uint32_t label;
    std::string bar;
  };
  // 37.5% gives the label 37. Above 1 the label goes on to 200 while the bar stops at 100.0; a
  // negative fraction and NaN both count as 0.
  const Case today[] = {{0.375f, 37, "37.5"}, {1.0f, 100, "100.0"}, {0.0f, 0, "0.0"},
                        {-0.5f, 0, "0.0"},    {2.0f, 200, "100.0"}, {std::nanf(""), 0, "0.0"}};
  for (const Case& c : today) {
    SCOPED_TRACE(c.fraction);
    const ProgressPercent percent = today_percent(c.fraction);
    EXPECT_EQ(percent.label, c.label);
    EXPECT_EQ(one_decimal(percent.bar), c.bar);
  }
  // 1e30 is far beyond 32 bits, so the label stops at the largest value; converting such a float
  // straight to an integer is undefined in C++.
  EXPECT_EQ(today_percent(1e30f).label, std::numeric_limits<std::uint32_t>::max());
  // The manuscript's fraction is capped at 1, so its label never passes 100.
  EXPECT_EQ(manuscript_percent(150, 100).label, 100u);
  EXPECT_EQ(one_decimal(manuscript_percent(150, 100).bar), "100.0");
  EXPECT_EQ(manuscript_percent(150, 0).label, 0u);
  EXPECT_EQ(one_decimal(manuscript_percent(1, 3).bar), "33.3");
  // Ties go to even on the float's exact value.
  EXPECT_EQ(one_decimal(0.25), "0.2");
  EXPECT_EQ(one_decimal(0.35), "0.3");  // 0.35 is stored a little below
}

TEST(GoalsPane, DurationsFlowAndStreak) {
  // Seconds are cut to whole minutes, so 3599 is 59 min, and a minute part of 0 is left out after
  // the hours. Negative and NaN times count as 0. 1e30 is held at 2^64 - 1 seconds, which is
  // 5124095576030431 hours with 15 seconds left over.
  const std::pair<double, std::string> durations[] = {
      {59, "0 min"},       {3599, "59 min"},   {3600, "1 hr"},       {3660, "1 hr 1 min"},
      {7260, "2 hr 1 min"}, {86399, "23 hr 59 min"}, {-5, "0 min"}, {std::nan(""), "0 min"},
      {1e30, "5124095576030431 hr"}};
  for (const auto& [seconds, text] : durations) EXPECT_EQ(format_session_duration(seconds, english()), text) << seconds;
  EXPECT_EQ(format_flow(0.125f, true, english()), "12%");
  EXPECT_EQ(format_flow(0.9f, false, english()), "Calibrating");
  EXPECT_EQ(format_streak(1, english()), "1 day");
  EXPECT_EQ(format_streak(2, english()), "2 days");
  const i18n::UiText& polish = i18n::table_of(i18n::Language::Polish);
  // Polish has separate forms for 1, for 2 and for 5; 22 takes the form of 2, not that of 5.
  EXPECT_NE(format_streak(1, polish), format_streak(2, polish));
  EXPECT_NE(format_streak(2, polish), format_streak(5, polish));
  EXPECT_EQ(format_streak(22, polish), i18n::format_plural(22, polish.days_count_forms, polish.plural_rule));
}

TEST(GoalsPane, StatsUpdateScriptIsExact) {
  SidebarStats stats;
  stats.session_seconds = 3660;
  stats.characters = 1234;
  stats.today_words = 250;
  stats.today_fraction = 0.5f;
  stats.document_words = 900;
  stats.manuscript_words = 30000;
  stats.daily_goal = 500;
  stats.word_target = 80000;
  stats.flow = 0.125f;
  stats.calibrated = true;
  // Labels and counts go out as quoted strings, the two bar values as bare numbers. 30000 / 80000
  // is 37.5%, so the label says 37 and the bar 37.5.
  EXPECT_EQ(stats_update_script(stats, english()),
            "__tessary_dispatch({type:'statsUpdate',todayLabel:'250 / 500 (50%)',todayPct:50.0,"
            "manuscriptLabel:'30000 / 80000 (37%)',manuscriptPct:37.5,docWords:'900',manuscriptWords:'30000',"
            "chars:'1234',session:'1 hr 1 min',flow:'12%'})");
  stats.word_target = 0;
  stats.daily_goal = 0;
  stats.today_fraction = 0;
  stats.calibrated = false;
  EXPECT_EQ(stats_update_script(stats, english()),
            "__tessary_dispatch({type:'statsUpdate',todayLabel:'250 / 0 (0%)',todayPct:0.0,"
            "manuscriptLabel:'30000 / 0 (0%)',manuscriptPct:0.0,docWords:'900',manuscriptWords:'30000',"
            "chars:'1234',session:'1 hr 1 min',flow:'Calibrating'})");
}

TEST(SidebarPage, ComposesForBothPanesWithTheOutlineInItsScript) {
  const std::vector<OutlineFile> outline{OutlineFile{{}, "{{SHARED_JS}}", {{"</script><b>", true}}, true, true}};
  for (const SidebarPane pane : {SidebarPane::Goals, SidebarPane::Structure}) {
    const auto page = sidebar_page(pane, GoalsPaneState{}, outline);
    ASSERT_TRUE(page.has_value()) << page.error().message;
    EXPECT_EQ(page->find("</script><b>"), std::string::npos);
    EXPECT_NE(page->find("\\u003c/script>\\u003cb>"), std::string::npos);
    EXPECT_NE(page->find("\"name\":\"{{SHARED_JS}}\""), std::string::npos);
    EXPECT_NE(page->find(pane == SidebarPane::Goals ? "id=\"pane-structure\" class=\"pane hidden\""
                                                    : "id=\"pane-goals\" class=\"pane hidden\""),
              std::string::npos);
  }
  EXPECT_EQ(goals_tab_text("Goals\xE2\x80\xA6"), "Goals");
  // The dots are not at the very end here, so just the space is trimmed.
  EXPECT_EQ(goals_tab_text("Ziele ... "), "Ziele ...");
  EXPECT_EQ(goals_tab_text("Objectifs..."), "Objectifs");
}

}  // namespace
}  // namespace tessary::chrome::sidebar_panel
