/*
 * Drives the per-turn entry points of the rhythm state with a fake clock and an in-memory store,
 * so that no test waits or touches a disk. Typing goes in through on_keystroke, word counts
 * through refresh_words, and tick_neuro turns the result into a frame. Milestones collect in
 * state.pending_milestones until a frame or the fixture's refresh takes them. Calibration needs
 * both paths: bursts gathered from typing and a word threshold reached afterwards.
 */
#include <gtest/gtest.h>

#include "neuro/frame.h"
#include "neuro_test_support.h"

namespace tessary::neuro {
namespace {

using testing::secs;

// Builds the expected list in the order given. Order matters, because the tests compare whole
// vectors.
std::vector<Milestone> words(std::initializer_list<std::uint32_t> thresholds) {
  std::vector<Milestone> result;
  for (std::uint32_t n : thresholds) result.push_back(Milestone::words(n));
  return result;
}

std::vector<Milestone> plus(std::vector<Milestone> list, Milestone more) {
  list.push_back(more);
  return list;
}

// Members are initialised in declaration order, so clock and store have to stay above state, which
// is created from them. tick_neuro takes no clock argument and still follows this one, so both
// objects must also outlive the state.
class PerTurn : public ::testing::Test {
 protected:
  FakeClock clock{testing::utc_day(20148, 3600)};
  testing::MemoryStore store;
  NeuroState state = create_neuro_state(clock, store);

  // Runs one recount as if the text had just been edited. The pending list is moved out and left
  // empty, so each call returns only what its own count triggered, not leftovers from earlier
  // calls.
  std::vector<Milestone> refresh(std::uint32_t count) {
    state.words_dirty = true;
    refresh_words(state, count);
    EXPECT_FALSE(state.words_dirty);
    return std::exchange(state.pending_milestones, {});
  }

  // Types bursts of ten keys, 0.2 s apart. The 3 s before each first key is above the 2 s limit
  // and ends the burst before it, so burst b is only recorded by the key that follows it. The
  // extra key after the loop does this for the last burst, and itself opens a burst of one key.
  void collect_bursts(int bursts) {
    for (int b = 0; b < bursts; ++b) {
      for (int i = 0; i < 10; ++i) {
        clock.advance(secs(i == 0 ? 3.0 : 0.2));
        on_keystroke(state, clock.steady_now(), TextBeforeCaret("a", 1));
      }
    }
    clock.advance(secs(3.0));
    on_keystroke(state, clock.steady_now(), TextBeforeCaret("a", 1));  // ends the last one
    // Leaves an empty list, so that the next refresh reports nothing from the typing.
    state.pending_milestones.clear();
  }
};

// A recount needs three things: changed words, a known last edit, and strictly more than half a
// second since that edit. 0.5 s is still too early and 0.501 s is enough. A current time before
// the edit counts as not due.
TEST_F(PerTurn, WordsAreRecountedOnlyAfterAPauseInEditing) {
  const SteadyInstant edit = clock.steady_now();
  EXPECT_FALSE(word_refresh_due(state, edit, edit + secs(5.0)));  // nothing changed
  state.words_dirty = true;
  EXPECT_FALSE(word_refresh_due(state, std::nullopt, edit + secs(5.0)));
  EXPECT_FALSE(word_refresh_due(state, edit, edit + secs(0.5)));
  EXPECT_TRUE(word_refresh_due(state, edit, edit + secs(0.501)));
  EXPECT_FALSE(word_refresh_due(state, edit, edit - secs(3.0)));
}

TEST_F(PerTurn, WordMilestonesInOrderThenTheGoal) {
  testing::LogCapture log("tessary::neuro");
  set_session_words(state, 300);
  // 1500 words after a start of 300 is a net of 1200, which passes seven thresholds and the
  // default goal of 500 in one turn. Word milestones come first in ascending order, whatever the
  // goal's own size.
  EXPECT_EQ(refresh(1500), plus(words({50, 100, 200, 300, 500, 750, 1000}), Milestone::goal_complete()));
  EXPECT_EQ(state.current_words, 1500u);
  // An index into the threshold list: entry 7 is 1500, the first one above 1200.
  EXPECT_EQ(state.next_words_milestone, 7u);
  const std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines.front(), "milestone: Words(50)");
  EXPECT_EQ(lines[6], "milestone: Words(1000)");
  EXPECT_EQ(lines.back(), "milestone: GoalComplete (net_words=1200)");
}

// Word thresholds use the size of the net change, the goal uses its signed value. Going from 5000
// to 4940 is a change of 60 and reaches 50, and 3000 is a change of 2000 and reaches everything up
// to 2000 inclusive. The net never rises above +60 here, so the goal stays open.
TEST_F(PerTurn, DeletingCountsForWordsButNeverForTheGoal) {
  set_session_words(state, 5000);
  EXPECT_EQ(refresh(4940), words({50}));
  EXPECT_EQ(refresh(5060), words({}));    // +60: the size is what counts, 50 is done
  EXPECT_EQ(refresh(4900), words({100}));  // -100
  EXPECT_EQ(refresh(3000), words({200, 300, 500, 750, 1000, 1500, 2000}));
  EXPECT_FALSE(state.goal_complete_fired);
}

TEST_F(PerTurn, GoalCompleteFiresOncePerGoal) {
  set_session_words(state, 0);
  // There are twelve thresholds, so index 12 is past the end and no word milestone can fire.
  state.next_words_milestone = 12;  // only the goal is of interest here
  EXPECT_EQ(refresh(499), words({}));
  EXPECT_EQ(refresh(500), std::vector<Milestone>{Milestone::goal_complete()});
  EXPECT_EQ(refresh(400), words({}));
  EXPECT_EQ(refresh(800), words({}));
  set_daily_goal(state, 500);  // the same goal again re-arms it
  EXPECT_EQ(refresh(800), std::vector<Milestone>{Milestone::goal_complete()});
  // A goal of 0 switches the goal milestone off, however large the count.
  set_daily_goal(state, 0);
  EXPECT_EQ(refresh(100000), words({}));
}

TEST_F(PerTurn, AllThresholdsReachedStaysAtTheEnd) {
  set_session_words(state, 0);
  state.daily_goal = 0;
  EXPECT_EQ(refresh(10000), words({50, 100, 200, 300, 500, 750, 1000, 1500, 2000, 3000, 5000, 10000}));
  EXPECT_EQ(state.next_words_milestone, 12u);
  EXPECT_EQ(refresh(50000), words({}));
}

TEST_F(PerTurn, CalibrationCompletesAtTheFirstThresholdThatAllowsIt) {
  testing::LogCapture log("tessary::neuro::calibration");
  set_session_words(state, 0);
  collect_bursts(3);
  ASSERT_EQ(state.calibration.samples->burst_lengths.size(), 3u);

  // The baseline records the threshold that completed it, 1000, and neither the current count of
  // 2500 nor the later thresholds. The same baseline must reach the rhythm, the history and the
  // store, with a single save.
  refresh(2500);  // reaches 1000, 1500 and 2000 in one turn
  ASSERT_TRUE(is_calibrated(state));
  EXPECT_EQ(state.calibration.baseline->calibration_words, 1000u);
  EXPECT_FLOAT_EQ(state.calibration.baseline->mean_burst_length, 10.0f);
  EXPECT_EQ(state.rhythm.baseline, state.calibration.baseline);
  EXPECT_EQ(state.history.baseline, state.calibration.baseline);
  EXPECT_EQ(store.saves, 1);
  EXPECT_EQ(store.stored.baseline, state.calibration.baseline);
  EXPECT_EQ(log.lines().size(), 1u);

  refresh(3000);  // later thresholds do not calibrate again
  EXPECT_EQ(store.saves, 1);
}

// Each threshold gives one chance to calibrate. 1000 is passed while there are no bursts and is
// spent, so the two bursts typed later have to wait for 1500.
TEST_F(PerTurn, ThresholdWithoutBurstsIsUsedUp) {
  set_session_words(state, 0);
  refresh(1200);  // a paste: no bursts yet
  EXPECT_FALSE(is_calibrated(state));
  EXPECT_EQ(store.saves, 0);
  collect_bursts(2);
  refresh(1300);  // 1000 is not tried again
  EXPECT_FALSE(is_calibrated(state));
  refresh(1500);
  ASSERT_TRUE(is_calibrated(state));
  EXPECT_EQ(state.calibration.baseline->calibration_words, 1500u);
}

TEST_F(PerTurn, HeatFloorFromGoalProgressAndPauseContext) {
  struct Case {
    std::int32_t net;  // of the 500 goal
    std::optional<PauseContext> pause;
    float floor;
  };
  // The expected floors fit 0.12 times the goal progress, plus 0.03 after a sentence or paragraph,
  // 0.015 after a word or with no pause known, and nothing in mid-word. For 250 of 500 after a
  // word that is 0.06 + 0.015 = 0.075. A negative net counts as no progress.
  const Case cases[] = {
      {500, PauseContext::MidWord, 0.12f},  {500, PauseContext::Paragraph, 0.15f},
      {500, PauseContext::Sentence, 0.15f}, {0, PauseContext::MidWord, 0.0f},
      {0, PauseContext::Paragraph, 0.03f},  {250, PauseContext::Word, 0.075f},
      {250, std::nullopt, 0.075f},          {-300, PauseContext::Sentence, 0.03f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.net);
    state.words_at_start = 1000;
    // The start of 1000 keeps the count positive for a net of -300, which gives 700. Counting from
    // 0 would wrap around in the unsigned type.
    state.current_words = static_cast<std::uint32_t>(1000 + c.net);
    state.rhythm.pause_context = c.pause;
    tick_neuro(state);
    EXPECT_NEAR(state.rhythm.heat_floor, c.floor, 1e-6);
  }
}

TEST_F(PerTurn, FrameCarriesTheStatisticsAndDrainsMilestones) {
  set_session_words(state, 100);
  clock.advance(secs(1.0));
  on_keystroke(state, clock.steady_now(), TextBeforeCaret("a", 1));
  state.current_words = 225;
  state.pending_milestones.push_back(Milestone::words(100));
  // Sets the step to exactly 0.25 s. Without this it would be 1.25 s, and momentum would hit its
  // cap of 1 instead of 0.75.
  state.last_tick = clock.steady_now();
  clock.advance(secs(0.25));

  const NeuroFrameContent frame = tick_neuro(state);
  EXPECT_EQ(frame.milestones, words({100}));
  EXPECT_TRUE(state.pending_milestones.empty());
  EXPECT_EQ(frame.mask, TechniqueMask{});
  EXPECT_TRUE(frame.mask.warmth && frame.mask.bloom && frame.mask.cursor_glow && frame.mask.afterglow &&
              frame.mask.vignette && frame.mask.celebrations);
  // The second that passed before the first key is not part of the session time.
  EXPECT_DOUBLE_EQ(frame.stats.session_secs, 0.25);
  EXPECT_FLOAT_EQ(frame.stats.goal_progress, 0.25f);
  EXPECT_EQ(frame.stats.burst_keys, 1u);
  EXPECT_EQ(frame.stats.net_words, 125);
  EXPECT_FLOAT_EQ(frame.stats.momentum, 0.75f);  // typing: up 3 per second
  EXPECT_EQ(frame.stats.heat, state.rhythm.heat);
  EXPECT_TRUE(frame.stats.has_milestones);
  EXPECT_FALSE(frame.stats.calibrated);
  EXPECT_EQ(frame.stats.flow_ratio, 0.0f);

  // The next turn still sends a frame, now without milestones.
  clock.advance(secs(0.016));
  const NeuroFrameContent next = tick_neuro(state);
  EXPECT_TRUE(next.milestones.empty());
  EXPECT_FALSE(next.stats.has_milestones);
}

TEST_F(PerTurn, DtComesFromTheLastTickAndNeverGoesBack) {
  state.rhythm.momentum = 0.5f;
  clock.advance(secs(2.0));
  tick_neuro(state);
  EXPECT_NEAR(state.rhythm.momentum, 0.36f, 1e-6);  // no key yet: -0.07 per second
  EXPECT_EQ(state.last_tick, clock.steady_now());
  // The step would be -5 s here. It has to be taken as 0, or the falling rate would raise momentum
  // by 0.35.
  state.last_tick = clock.steady_now() + secs(5.0);  // a clock that stepped back
  tick_neuro(state);
  EXPECT_NEAR(state.rhythm.momentum, 0.36f, 1e-6);
}

TEST_F(PerTurn, FlowTimeOnlyWhileCalibratedAndActive) {
  auto type_and_tick = [&](double tick_after) {
    clock.advance(secs(0.1));
    on_keystroke(state, clock.steady_now(), TextBeforeCaret("a", 1));
    clock.advance(secs(tick_after));
    return tick_neuro(state);
  };
  type_and_tick(0.5);
  EXPECT_EQ(state.calibration.active_secs, 0.0);  // not calibrated

  // Filling in the baseline directly makes the state count as calibrated without crossing a word
  // threshold.
  state.calibration.baseline = PersonalBaseline{25.0f, 10.0f, 0.2f, 0.01f, 250.0f, 1000};
  state.rhythm.heat_target = 0.0f;
  state.rhythm.heat = 0.0f;
  const double active_before = state.calibration.active_secs;
  NeuroFrameContent frame = type_and_tick(0.5);  // 0.6 s since the last tick
  EXPECT_NEAR(state.calibration.active_secs - active_before, 0.6, 1e-6);
  EXPECT_EQ(state.calibration.flow_secs, 0.0);  // heat below 0.5
  EXPECT_TRUE(frame.stats.calibrated);
  EXPECT_EQ(frame.stats.flow_ratio, 0.0f);  // under a second of activity

  // Heat and target are set together so that heat stays at 0.9 through the tick. The second then
  // counts as flow as well as activity: 1.0 s of flow out of 0.6 + 1.0 s active.
  state.rhythm.heat = 0.9f;
  state.rhythm.heat_target = 0.9f;
  state.rhythm.last_key = clock.steady_now();
  clock.advance(secs(1.0));
  frame = tick_neuro(state);
  EXPECT_NEAR(state.calibration.flow_secs, 1.0, 1e-6);
  EXPECT_NEAR(frame.stats.flow_ratio, 1.0 / 1.6, 1e-5);

  // Idle long enough for momentum to run out: no more active time.
  state.rhythm.momentum = 0.0f;
  state.rhythm.last_key = clock.steady_now() - secs(30.0);
  const double active = state.calibration.active_secs;
  clock.advance(secs(1.0));
  tick_neuro(state);
  EXPECT_EQ(state.calibration.active_secs, active);
}

}  // namespace
}  // namespace tessary::neuro
