/*
 * Each test builds a session state from a fake clock and an in-memory store, drives it with
 * keystrokes or by writing fields directly, and then checks the state and what reached the store.
 * The stored history is read when the state is created, so a test fills the store first. Time
 * moves only when a test advances the clock, which makes pauses, session minutes and dates exact.
 * Bursts of typing pass from the rhythm to the calibration, and a finished session passes from the
 * state through its history to the store.
 */
#include <gtest/gtest.h>

#include "neuro/neuro.h"
#include "neuro_test_support.h"

namespace tessary::neuro {
namespace {

using testing::MemoryStore;
using testing::secs;

// The last field sits exactly on the limit for a usable baseline: the validity test below refuses
// the same values with 999 in its place.
const PersonalBaseline GOOD_BASELINE{25.0f, 10.0f, 0.2f, 0.01f, 250.0f, 1000};

class NeuroSession : public ::testing::Test {
 protected:
  // Day 20148 counted from 1 January 1970 is 2025-03-01. The dates in the summary, streak and
  // days-since tests depend on it, so moving this day changes their expected values.
  FakeClock clock{testing::utc_day(20148, 3600)};
  MemoryStore store;

  // Reads whatever the store holds at this moment. The state keeps its link to the store, since
  // later calls save there without being given it again.
  NeuroState create() { return create_neuro_state(clock, store); }

  // A keystroke `after` seconds from the previous clock reading; the clock
  // is moved there first, as the shell reads it.
  void key(NeuroState& state, double after, std::string_view text = "word") {
    // The order matters: the keystroke must carry the time after the move, or the gap measured
    // from the previous key would be one call behind.
    clock.advance(secs(after));
    on_keystroke(state, clock.steady_now(), TextBeforeCaret(text, text.size()));
  }
};

TEST_F(NeuroSession, FreshStateWithoutStoredHistory) {
  NeuroState state = create();
  EXPECT_EQ(state.history, SessionHistory{});
  // Samples and baseline are alternatives: samples are collected only until a baseline is there,
  // so a fresh state has the first and not the second.
  EXPECT_TRUE(state.calibration.samples);
  EXPECT_FALSE(state.calibration.baseline);
  EXPECT_FALSE(state.rhythm.baseline);
  EXPECT_EQ(state.rhythm.momentum, 0.0f);
  EXPECT_EQ(state.daily_goal, 500u);
  EXPECT_EQ(state.last_tick, clock.steady_now());
  EXPECT_FALSE(is_calibrated(state));
  EXPECT_EQ(session_seconds(state), 0.0);
}

// The expected values fit words / 1000 capped at 0.3, plus 0.04 for each streak day capped at
// 0.28, with the sum capped at 0.5. So 450 words and 3 days give 0.3 + 0.12 = 0.42, 9 days alone
// give 0.28 rather than 0.36, and 2000 words with 10 days give 0.58, cut to 0.5.
TEST_F(NeuroSession, StartUpMomentumFromLastSessionAndStreak) {
  struct Case {
    std::optional<std::uint32_t> words_written;
    std::uint32_t streak;
    float expected;
  };
  const Case cases[] = {
      {450, 3, 0.42f}, {400, 3, 0.42f}, {2000, 10, 0.5f}, {100, 0, 0.1f},
      {std::nullopt, 0, 0.0f}, {std::nullopt, 9, 0.28f}, {0, 2, 0.08f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.words_written.value_or(0) << " words, streak " << c.streak);
    // The store is shared by all cases, so it is emptied first. Otherwise a case without a last
    // session would inherit the words of the one before.
    store.stored = {};
    if (c.words_written) store.stored.last_session = PreviousSession{.date = "2025-01-01", .words_written = *c.words_written};
    store.stored.streak.current_streak = c.streak;
    EXPECT_NEAR(create().rhythm.momentum, c.expected, 1e-6);
  }
}

TEST_F(NeuroSession, StoredBaselineIsAdoptedOnlyWhenValid) {
  struct Case {
    const char* name;
    PersonalBaseline baseline;
    bool adopted;
  };
  const Case cases[] = {
      {"valid", GOOD_BASELINE, true},
      {"too few words", {25.0f, 10.0f, 0.2f, 0.01f, 250.0f, 999}, false},
      {"no burst length", {0.0f, 10.0f, 0.2f, 0.01f, 250.0f, 1000}, false},
      {"no speed", {25.0f, 10.0f, 0.2f, 0.01f, -1.0f, 1000}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.stored = {};
    store.stored.baseline = c.baseline;
    // Phase 0 checks the state as created, phase 1 the state after a restart. Both must apply the
    // same validity rule to the stored baseline.
    for (int phase = 0; phase < 2; ++phase) {
      NeuroState state = create();
      // The second phase checks the same rule for a new session.
      if (phase == 1) start_new_session(state, 10);
      EXPECT_EQ(is_calibrated(state), c.adopted);
      EXPECT_EQ(state.rhythm.baseline.has_value(), c.adopted);
      EXPECT_EQ(state.calibration.baseline.has_value(), c.adopted);
      EXPECT_EQ(state.calibration.samples.has_value(), !c.adopted);
      // A refused baseline is merely not copied into the rhythm and the calibration; the history
      // keeps it, so a later save does not erase it.
      EXPECT_EQ(state.history.baseline, c.baseline);  // the stored one stays as it was
    }
  }
}

TEST_F(NeuroSession, KeystrokeMilestones) {
  testing::LogCapture log("tessary::neuro");
  NeuroState state = create();
  key(state, 0.0);
  EXPECT_EQ(state.session_start, clock.steady_now());
  EXPECT_TRUE(state.pending_milestones.empty());  // no pause before the first key

  // The pause limit is exclusive: 4.0 s raises nothing, while the 4.5 s gap that follows does.
  key(state, 4.0);  // exactly 4 s: no resume
  EXPECT_TRUE(state.pending_milestones.empty());
  key(state, 4.5);
  EXPECT_EQ(state.pending_milestones, (std::vector<Milestone>{Milestone::resume_after_pause()}));
  state.pending_milestones.clear();

  // The key after the 4.5 s pause was the first of a new burst, so 19 more bring it to exactly 20,
  // the length at which the first-burst milestone fires.
  for (int i = 0; i < 19; ++i) key(state, 0.1);
  EXPECT_EQ(state.rhythm.burst_keys, 20u);
  EXPECT_EQ(state.pending_milestones, (std::vector<Milestone>{Milestone::first_burst()}));
  state.pending_milestones.clear();

  // A later burst of twenty does not fire it again.
  key(state, 3.0);
  for (int i = 0; i < 25; ++i) key(state, 0.1);
  EXPECT_TRUE(state.pending_milestones.empty());

  EXPECT_EQ(log.lines(), (std::vector<std::string>{"milestone: ResumeAfterPause",
                                                   "milestone: FirstBurst (burst_length=20)"}));
}

TEST_F(NeuroSession, SessionMinutesOnlyAtKeystrokesOnMultiplesOfFive) {
  NeuroState state = create();
  key(state, 0.0);
  const SteadyInstant start = clock.steady_now();
  std::vector<Milestone> seen;
  // Places a keystroke at an absolute minute counted from the first key, not from the previous
  // one. The clock moves by the difference, so calls must come in rising order.
  auto key_at_minute = [&](double minutes) {
    const SteadyInstant at = start + secs(minutes * 60.0);
    clock.advance(at - clock.steady_now());
    on_keystroke(state, at, TextBeforeCaret("x", 1));
    for (const Milestone& m : state.pending_milestones) {
      // Gaps of minutes also count as pauses and raise resume milestones, so only the kind under
      // test is kept.
      if (m.kind == MilestoneKind::SessionMinutes) seen.push_back(m);
    }
    state.pending_milestones.clear();
  };
  key_at_minute(4.0);
  EXPECT_TRUE(seen.empty());
  key_at_minute(4.99);
  EXPECT_TRUE(seen.empty());
  // Elapsed time is cut to whole minutes, and each multiple of five fires once: 5.0 fires, 5.5 is
  // still minute 5 and stays silent, and 20.5 counts as 20. Minute 15 is not made up for at minute
  // 16.
  key_at_minute(5.0);
  key_at_minute(5.5);
  key_at_minute(7.0);
  key_at_minute(10.0);
  key_at_minute(16.0);  // minute 15 passed without a keystroke
  key_at_minute(20.5);
  EXPECT_EQ(seen, (std::vector<Milestone>{Milestone::session_minutes(5), Milestone::session_minutes(10),
                                          Milestone::session_minutes(20)}));
  EXPECT_EQ(state.last_minutes_milestone, 20u);
}

TEST_F(NeuroSession, FinishedBurstsAreSampledOnlyWhileUncalibrated) {
  NeuroState state = create();
  key(state, 0.0);
  key(state, 0.2);
  key(state, 0.2);
  // The key that ends a burst is not part of it: three keys came before the pause, so the sample
  // is 3 and this fourth key opens the next burst.
  key(state, 5.0);  // ends a burst of 3
  ASSERT_TRUE(state.calibration.samples);
  EXPECT_EQ(state.calibration.samples->burst_lengths, (std::vector<std::uint32_t>{3}));
  EXPECT_FALSE(state.rhythm.last_burst);  // taken

  // Only the state created after this line sees the baseline. There the finished burst is still
  // taken out of the rhythm, although no samples exist to receive it.
  store.stored.baseline = GOOD_BASELINE;
  NeuroState calibrated = create();
  key(calibrated, 0.0);
  key(calibrated, 0.2);
  key(calibrated, 5.0);
  EXPECT_FALSE(calibrated.calibration.samples);
  EXPECT_FALSE(calibrated.rhythm.last_burst);
}

TEST_F(NeuroSession, SummaryRecordsTheSessionAndSaves) {
  NeuroState state = create();
  set_session_words(state, 1000);
  key(state, 0.0);
  clock.advance(std::chrono::seconds(90));
  // The net count is 940 - 1000 = -60. The record keeps that signed value but stores 0 as the
  // words written, which does not go below zero.
  state.current_words = 940;  // the writer cut 60 words
  state.rhythm.heat = 0.375f;
  summarize_session(state);
  EXPECT_EQ(store.saves, 1);
  ASSERT_TRUE(store.stored.last_session);
  EXPECT_EQ(*store.stored.last_session, (PreviousSession{"2025-03-01", 0, -60, 90.0, 0.375f, 0.0f}));
  EXPECT_EQ(store.stored.streak, StreakState{});
}

TEST_F(NeuroSession, NewSessionResetsTheSessionButNotTheHistory) {
  // The last streak day is the day before the clock's date, so reaching the goal extends the run
  // from 3 to 4. The best run of 5 stays, as 4 does not beat it.
  store.stored.streak = {3, "2025-02-28", 5};
  NeuroState state = create();
  key(state, 0.0);
  // With the key before the loop this makes 26 keys, enough to set the first-burst flag and leave
  // a milestone pending, so the reset has something to clear.
  for (int i = 0; i < 25; ++i) key(state, 0.1);
  state.current_words = 700;
  state.calibration.flow_secs = 5.0;
  state.calibration.active_secs = 9.0;
  state.words_dirty = true;
  // The goal of 300 must still hold when the session is summarised, yet the restart puts back 500.
  // The checks below therefore also pin the order: summarise first, reset afterwards.
  set_daily_goal(state, 300);
  const SteadyInstant last_tick = state.last_tick;

  restart_writing_session(state, 42);
  EXPECT_EQ(store.saves, 1);
  EXPECT_EQ(store.stored.streak, (StreakState{4, "2025-03-01", 5}));  // 700 net met the goal of 300
  EXPECT_EQ(state.history, store.stored);

  EXPECT_FALSE(state.rhythm.last_key);
  EXPECT_EQ(state.rhythm.burst_keys, 0u);
  // A restart begins at zero even though the history now holds a 700-word session and a 4-day
  // streak, from which a newly created state would start at 0.3 + 0.16 = 0.46.
  EXPECT_EQ(state.rhythm.momentum, 0.0f);
  EXPECT_FALSE(state.session_start);
  EXPECT_TRUE(state.pending_milestones.empty());
  EXPECT_EQ(state.words_at_start, 42u);
  EXPECT_EQ(state.current_words, 42u);
  EXPECT_EQ(state.daily_goal, 500u);
  EXPECT_FALSE(state.first_burst_fired);
  EXPECT_FALSE(state.goal_complete_fired);
  EXPECT_EQ(state.calibration.flow_secs, 0.0);
  EXPECT_EQ(state.calibration.active_secs, 0.0);
  ASSERT_TRUE(state.calibration.samples);
  EXPECT_TRUE(state.calibration.samples->burst_lengths.empty());
  // The tick time and the dirty flag belong to the running program rather than to the session, so
  // a restart leaves both alone.
  EXPECT_EQ(state.last_tick, last_tick);
  EXPECT_TRUE(state.words_dirty);
}

TEST_F(NeuroSession, NewSessionAfterCalibrationKeepsTheBaseline) {
  NeuroState state = create();
  // Only the history in memory is changed, not the store: a new session takes its baseline from
  // there without loading again.
  state.history.baseline = GOOD_BASELINE;  // as the calibration leaves it
  start_new_session(state, 0);
  EXPECT_TRUE(is_calibrated(state));
  EXPECT_EQ(state.rhythm.baseline, GOOD_BASELINE);
  EXPECT_FALSE(state.calibration.samples);
}

TEST_F(NeuroSession, FirstDocumentSetsTheCountersOnly) {
  store.stored.last_session = PreviousSession{.date = "2025-02-20", .words_written = 450};
  store.stored.streak = {3, "2025-02-20", 3};
  NeuroState state = create();
  // A leftover non-zero value shows that setting the words also restarts the word milestones.
  state.next_words_milestone = 4;
  set_session_words(state, 1234);
  EXPECT_EQ(state.words_at_start, 1234u);
  EXPECT_EQ(state.current_words, 1234u);
  EXPECT_EQ(state.next_words_milestone, 0u);
  // This is still the value from creation, 0.3 + 3 * 0.04. Opening a document must not count as a
  // new session, so nothing is recomputed or saved.
  EXPECT_NEAR(state.rhythm.momentum, 0.42f, 1e-6);
  // From 20 to 28 February is 8 days, and 1 March makes 9.
  EXPECT_EQ(days_since_last_session(state.history, clock), 9u);
  EXPECT_EQ(store.saves, 0);
}

TEST_F(NeuroSession, RebaseMovesBothCountersAndSaturates) {
  NeuroState state = create();
  set_session_words(state, 100);
  state.current_words = 160;
  // Both counters move by the same amount, so the net stays 160 - 100 = 60 across the shift. Once
  // a counter hits a limit that no longer holds: -1000 takes both to 0.
  rebase_session_words(state, -7);
  EXPECT_EQ(state.words_at_start, 93u);
  EXPECT_EQ(state.current_words, 153u);
  EXPECT_EQ(net_words(state), 60);
  rebase_session_words(state, -1000);
  EXPECT_EQ(state.words_at_start, 0u);
  EXPECT_EQ(state.current_words, 0u);
  // 2^40 does not fit the 32-bit counter, so the result stops at the largest value instead of
  // wrapping.
  rebase_session_words(state, std::int64_t{1} << 40);
  EXPECT_EQ(state.words_at_start, 4294967295u);
}

TEST_F(NeuroSession, DerivedValues) {
  NeuroState state = create();
  state.words_at_start = 4294967295u;
  state.current_words = 0;
  // The lowest 32-bit value is written as a subtraction because 2147483648 alone does not fit an
  // int, so negating it would give a wider type.
  EXPECT_EQ(net_words(state), -2147483647 - 1);  // saturates instead of wrapping

  state.words_at_start = 0;
  state.current_words = 250;
  EXPECT_FLOAT_EQ(goal_progress(state), 0.5f);
  // A goal of zero gives progress 0 instead of a division by zero. With a goal of 100, the 250
  // words would be 2.5 and are capped at 1.
  set_daily_goal(state, 0);
  EXPECT_EQ(goal_progress(state), 0.0f);
  set_daily_goal(state, 100);
  EXPECT_EQ(goal_progress(state), 1.0f);

  state.calibration.flow_secs = 3.0;
  state.calibration.active_secs = 4.0;
  EXPECT_EQ(flow_ratio(state), 0.0f);  // not calibrated
  state.calibration.baseline = GOOD_BASELINE;
  EXPECT_FLOAT_EQ(flow_ratio(state), 0.75f);
  // Below one second of activity the ratio is reported as 0; 3.0 / 0.9 would otherwise come out
  // above 1.
  state.calibration.active_secs = 0.9;
  EXPECT_EQ(flow_ratio(state), 0.0f);  // less than a second of activity
}

}  // namespace
}  // namespace tessary::neuro
