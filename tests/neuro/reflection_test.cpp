/*
 * Checks how build_reflection chooses the one remark that closes a session. Each table row sets up
 * word counts, a goal, stored history and flow time, and names the kind that must win. The kinds
 * compete by score, so many rows place two candidates close together to pin their order. The
 * function is also held to leaving the stored history unchanged.
 */
#include <gtest/gtest.h>

#include "neuro/neuro.h"
#include "neuro_test_support.h"

namespace tessary::neuro {
namespace {

// Stored dates in the rows are offsets back from this day, which is also the day the fake clock
// shows.
const std::int64_t TODAY = 20148;  // 2025-03-01

// One row of inputs and the expected result. An empty optional leaves that part of the state as it
// was created. value is the streak length including today or the days away, and 0 for the other
// kinds.
struct ReflectionCase {
  const char* name;
  std::int32_t net;
  std::uint32_t goal;
  std::optional<std::int64_t> days_away;  // days since the stored last session
  std::optional<std::uint32_t> streak_until_yesterday;
  std::optional<double> flow_secs;  // calibrated with this much flow out of active_secs
  double active_secs;
  ReflectionKind kind;
  std::uint32_t value;
  std::uint32_t flow_minutes;
};

TEST(BuildReflection, ScoresAndTies) {
  // The scores named in the rows fit simple lines. A streak of n days gives 0.68 + 0.03 n, so 4
  // days make 0.80 and 8 make 0.92, up to 0.95. Flow gives 0.6 at a ratio of 0.55 and 0.8 more per
  // unit: 150 of 200 s is 0.75 and scores 0.76, and full flow would reach 0.96 but stops at 0.92.
  // The mark scores 0.75 and a strong day 0.9. Flow minutes are rounded to the nearest: 110 s is 2
  // and 150 s is 3.
  const ReflectionCase cases[] = {
      {"49 words is never enough", 49, 0, 10, 8, 100.0, 100.0, ReflectionKind::None, 0, 0},
      {"50 words, goal 0 counts as 1", 50, 0, std::nullopt, std::nullopt, std::nullopt, 0.0,
       ReflectionKind::StrongDay, 0, 0},
      {"goal met", 600, 500, std::nullopt, std::nullopt, std::nullopt, 0.0, ReflectionKind::MarkHit, 0, 0},
      {"goal missed, nothing else", 400, 500, 1, std::nullopt, std::nullopt, 0.0, ReflectionKind::None, 0, 0},
      {"streak 4 (0.80) beats the mark (0.75)", 700, 500, 1, 3, std::nullopt, 0.0,
       ReflectionKind::StreakRunning, 4, 0},
      {"strong day (0.9) beats streak 7 (0.89)", 1000, 500, 1, 6, std::nullopt, 0.0,
       ReflectionKind::StrongDay, 0, 0},
      {"streak 8 (0.92) beats a strong day", 1000, 500, 1, 7, std::nullopt, 0.0,
       ReflectionKind::StreakRunning, 8, 0},
      {"streak score stops at 0.95", 1000, 500, 1, 40, 1000.0, 1000.0, ReflectionKind::StreakRunning, 41, 17},
      {"streak of 1 is not offered", 1000, 500, 2, std::nullopt, std::nullopt, 0.0, ReflectionKind::StrongDay, 0, 0},
      {"3 days away is no welcome", 600, 500, 3, std::nullopt, std::nullopt, 0.0, ReflectionKind::MarkHit, 0, 0},
      {"4 days away scores below the mark", 600, 500, 4, std::nullopt, std::nullopt, 0.0,
       ReflectionKind::MarkHit, 0, 0},
      {"10 days away beats the mark", 600, 500, 10, std::nullopt, std::nullopt, 0.0,
       ReflectionKind::WelcomeBack, 10, 0},
      {"30 days away ties a strong day, which came first", 1000, 500, 30, std::nullopt, std::nullopt,
       0.0, ReflectionKind::StrongDay, 0, 0},
      {"welcome back needs the goal", 400, 500, 20, std::nullopt, std::nullopt, 0.0, ReflectionKind::None, 0, 0},
      {"flow at 0.55 scores 0.6", 100, 5000, std::nullopt, std::nullopt, 110.0, 200.0,
       ReflectionKind::WordsMoving, 0, 2},
      {"flow 0.75 (0.76) beats the mark and a welcome back", 6000, 5000, 4, std::nullopt, 150.0, 200.0,
       ReflectionKind::WordsMoving, 0, 3},
      {"flow below 0.55 is not offered", 100, 5000, std::nullopt, std::nullopt, 100.0, 200.0,
       ReflectionKind::None, 0, 0},
      {"full flow caps at 0.92, above a strong day", 1000, 500, std::nullopt, std::nullopt, 600.0,
       600.0, ReflectionKind::WordsMoving, 0, 10},
  };
  for (const ReflectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock(testing::utc_day(TODAY, 7200));
    testing::MemoryStore store;
    NeuroState state = create_neuro_state(clock, store);
    // With a start of 1000, the net words of the row are simply added on top.
    state.words_at_start = 1000;
    state.current_words = static_cast<std::uint32_t>(1000 + c.net);
    set_daily_goal(state, c.goal);
    if (c.days_away) state.history.last_session = PreviousSession{.date = iso_date_from_day_number(TODAY - *c.days_away)};
    if (c.streak_until_yesterday) {
      // The streak ends yesterday, so today's session extends it by one: 3 stored days are
      // reported as 4.
      state.history.streak = {*c.streak_until_yesterday, iso_date_from_day_number(TODAY - 1), 0};
    }
    if (c.flow_secs) {
      // Flow only counts with a baseline present, so it is set together with the two times.
      state.calibration.baseline = PersonalBaseline{25.0f, 10.0f, 0.2f, 0.01f, 250.0f, 1000};
      state.calibration.flow_secs = *c.flow_secs;
      state.calibration.active_secs = c.active_secs;
    }
    // The reflection works out a longer streak but must not store it. This copy shows that the
    // history stays as it was.
    const SessionHistory history_before = state.history;
    const SessionReflection reflection = build_reflection(state, 3, 2);
    EXPECT_EQ(reflection.kind, static_cast<std::uint32_t>(c.kind));
    if (c.kind == ReflectionKind::None) {
      // With nothing to say the whole record is at its defaults; even the arguments 3 and 2 are
      // not carried over.
      EXPECT_EQ(reflection, SessionReflection{});
    } else {
      EXPECT_EQ(reflection, (SessionReflection{static_cast<std::uint32_t>(c.kind), c.value, 3, 2, c.net,
                                               c.flow_minutes}));
    }
    EXPECT_EQ(state.history, history_before);
  }
}

// Counted as flow, 600 of 600 s would score 0.92 and beat the strong day at 0.9. So the expected
// kind, and not just the zero minutes, shows that flow is ignored without a baseline.
TEST(BuildReflection, FlowMinutesOnlyWhenCalibrated) {
  FakeClock clock(testing::utc_day(TODAY));
  testing::MemoryStore store;
  NeuroState state = create_neuro_state(clock, store);
  // 1200 words are well over twice the default goal of 500, which makes a strong day.
  state.current_words = 1200;
  state.calibration.flow_secs = 600.0;  // left over, but no baseline
  state.calibration.active_secs = 600.0;
  const SessionReflection reflection = build_reflection(state, 0, 0);
  EXPECT_EQ(reflection.kind, static_cast<std::uint32_t>(ReflectionKind::StrongDay));
  EXPECT_EQ(reflection.flow_minutes, 0u);
}

}  // namespace
}  // namespace tessary::neuro
