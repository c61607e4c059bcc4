/*
 * Drives a ScrollController through wheel, tick, follow and extent calls and checks where the view
 * ends up. Tests build a fresh controller from a content height and a viewport height, push it
 * into one state, then step time with tick, since motion such as easing, spring return and jump
 * advances by frames. The settle helper runs such motion to its end, and snapshot freezes the
 * public state so that a call can be shown to change nothing. The last test mixes the calls at
 * random and checks bounds rather than exact positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "fx/scroll/scroll_controller.h"

namespace tessary::fx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kInf = std::numeric_limits<float>::infinity();

// Ticks at 60 frames a second until the controller is still, at most `secs`.
void settle(ScrollController& scroll, float secs = 5.0f) {
  // Five seconds is about 300 ticks. Running out of time is not reported here, so callers check
  // the resting state themselves afterwards.
  for (float t = 0; t < secs; t += kFrame) {
    scroll.tick(kFrame);
    // Both conditions are needed: easing to a near target runs with the phase at Idle, so the
    // phase alone would stop the loop after its first tick.
    if (scroll.phase() == ScrollPhase::Idle && !scroll.target_active()) return;
  }
}

// The defaulted comparison uses plain float equality, so a NaN in a field makes a snapshot unequal
// even to itself, and a NaN that slips into the state fails the test.
struct Snapshot {
  float offset, velocity, target;
  ScrollPhase phase;
  bool target_active;
  float jump_to;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const ScrollController& s) {
  return {s.offset(), s.velocity(), s.target(), s.phase(), s.target_active(), s.jump_to()};
}

TEST(ScrollWheel, IgnoredDeltas) {
  struct Row {
    const char* name;
    std::function<void(ScrollController&)> setup;
    float delta;
  };
  // Leaves the view at 1000 with an active target of 1500, so a delta that wrongly counted as
  // input would show as a moved offset or a cancelled target.
  auto easing = [](ScrollController& s) {
    s.scroll_to(1000);
    s.ease_to(1500);
  };
  auto jumping = [](ScrollController& s) { s.follow(40000); };
  const std::vector<Row> rows = {
      {"during a jump", jumping, 120.0f},
      {"zero", easing, 0.0f},
      {"NaN", easing, std::numeric_limits<float>::quiet_NaN()},
      {"+inf", easing, kInf},
      {"-inf", easing, -kInf},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScrollController scroll(50000, 1000);
    row.setup(scroll);
    Snapshot before = snapshot(scroll);
    scroll.wheel(row.delta, 0);
    EXPECT_EQ(snapshot(scroll), before);
    // One more frame brings out a bad value held in state that the snapshot does not cover.
    scroll.tick(kFrame);
    EXPECT_TRUE(std::isfinite(scroll.offset()));
  }
}

TEST(ScrollWheel, MovesInRangeAndStopsEasing) {
  ScrollController scroll(5000, 1000);
  scroll.scroll_to(2000);
  scroll.ease_to(3000);
  scroll.wheel(-120, 0);  // negative scrolls down
  // A delta moves the view one for one with its sign reversed: 2000 - (-120) = 2120, and then 2120
  // - 40 = 2080.
  EXPECT_FLOAT_EQ(scroll.offset(), 2120);
  EXPECT_FALSE(scroll.target_active());
  EXPECT_EQ(scroll.phase(), ScrollPhase::Idle);
  scroll.wheel(40, 1);  // the touch phase changes nothing
  EXPECT_FLOAT_EQ(scroll.offset(), 2080);
}

TEST(ScrollRubberBand, HugeOverscrollStaysUnder200AndSpringsBackExactly) {
  struct Row {
    const char* name;
    // Two deltas of 3e38 add up to 6e38, past the largest float of about 3.4e38, so a plain
    // running sum would become infinite.
    float delta;  // applied twice
    float edge;
  };
  const std::vector<Row> rows = {
      {"past the top", 3e38f, 0.0f},
      {"past the bottom", -3e38f, 4000.0f},
      {"a little past the top", 30.0f, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScrollController scroll(5000, 1000);
    scroll.scroll_to(row.edge);
    scroll.wheel(row.delta, 0);
    scroll.wheel(row.delta, 0);
    ASSERT_TRUE(std::isfinite(scroll.offset()));
    float shown = std::fabs(scroll.offset() - row.edge);
    EXPECT_GT(shown, 0.0f);
    // Equality is allowed because float rounding can bring a huge overscroll onto the limit
    // itself.
    EXPECT_LE(shown, MAX_OVERSCROLL);
    EXPECT_EQ(scroll.phase(), ScrollPhase::RubberBandReturn);
    settle(scroll);
    // Compared exactly: the spring has to finish on the edge, not merely close to it.
    EXPECT_EQ(scroll.offset(), row.edge);
    EXPECT_EQ(scroll.velocity(), 0.0f);
    EXPECT_EQ(scroll.phase(), ScrollPhase::Idle);
  }
  // The band itself: below 200 for finite overscroll, however large.
  EXPECT_LT(rubber_band(1e6f), MAX_OVERSCROLL);
  EXPECT_LE(rubber_band(3.4e38f), MAX_OVERSCROLL);
  // The two functions are inverses within rounding, so a shown overscroll can be turned back into
  // the distance that was scrolled.
  EXPECT_NEAR(rubber_unband(rubber_band(350.0f)), 350.0f, 0.01f);
}

TEST(ScrollRubberBand, ScrollingBackIntoRangeEndsTheReturnAtOnce) {
  ScrollController scroll(5000, 1000);
  scroll.wheel(150, 0);
  scroll.tick(kFrame);
  ASSERT_EQ(scroll.phase(), ScrollPhase::RubberBandReturn);
  // The spring must already be moving here, or the zero velocity expected below would prove
  // nothing.
  ASSERT_NE(scroll.velocity(), 0.0f);
  // The 400 px down outweigh the 150 px pushed past the top, which puts the view inside the range
  // of 0 to 4000.
  scroll.wheel(-400, 0);
  EXPECT_TRUE(scroll.in_range());
  EXPECT_EQ(scroll.phase(), ScrollPhase::Idle);
  EXPECT_EQ(scroll.velocity(), 0.0f);
}

TEST(ScrollRubberBand, ContentShorterThanTheViewportAlwaysSpringsBackToZero) {
  for (float delta : {-60.0f, 60.0f, -5000.0f}) {
    SCOPED_TRACE(delta);
    ScrollController scroll(400, 1000);
    // 400 - 1000 would be -600; the range is held at zero length, so either direction is
    // overscroll and has the same edge to return to.
    EXPECT_EQ(scroll.max_offset(), 0.0f);
    scroll.wheel(delta, 0);
    EXPECT_NE(scroll.offset(), 0.0f);
    settle(scroll);
    EXPECT_EQ(scroll.offset(), 0.0f);
    EXPECT_EQ(scroll.phase(), ScrollPhase::Idle);
  }
}

// Two identical controllers get 0.5 s and 0.1 s, and must match in every field of the snapshot
// because a tick counts at most 0.1 s.
TEST(ScrollTick, LongFrameGapsAdvanceATenthOfASecond) {
  ScrollController stalled(50000, 1000);
  ScrollController steady(50000, 1000);
  for (ScrollController* s : {&stalled, &steady}) s->ease_to(1000);
  stalled.tick(0.5f);
  steady.tick(0.1f);
  EXPECT_EQ(snapshot(stalled), snapshot(steady));
  // Easing closes the gap by a factor of exp(-6t), so 0.1 s covers about 451 of the 1000 px.
  // Without the cap, 0.5 s would cover about 950.
  EXPECT_NEAR(stalled.offset(), 1000.0f * (1.0f - std::exp(-0.6f)), 1e-3f);
  // No time, or time backwards, moves nothing.
  Snapshot before = snapshot(stalled);
  stalled.tick(0.0f);
  stalled.tick(-1.0f);
  EXPECT_EQ(snapshot(stalled), before);
}

TEST(ScrollEasing, EndsWithinHalfAPixelOfTheTarget) {
  ScrollController scroll(50000, 1000);
  scroll.follow(2000);  // near enough to ease
  EXPECT_TRUE(scroll.target_active());
  EXPECT_EQ(scroll.phase(), ScrollPhase::Idle);
  // The remaining distance is 2000 * exp(-6t), which falls to half a pixel after about 1.4 s, well
  // within the time settle allows.
  settle(scroll);
  EXPECT_EQ(scroll.offset(), 2000.0f);
  EXPECT_FALSE(scroll.target_active());
}

TEST(ScrollJump, TwoStagesOverThreeQuartersOfASecond) {
  ScrollController scroll(100000, 1000);
  scroll.scroll_to(1000);
  scroll.follow(11000);
  ASSERT_EQ(scroll.phase(), ScrollPhase::Jump);
  EXPECT_FALSE(scroll.target_active());
  EXPECT_TRUE(scroll.take_jump_started());
  // Taking the flag clears it, so one jump is announced once.
  EXPECT_FALSE(scroll.take_jump_started());
  const float quarter = std::sin(std::numbers::pi_v<float> / 4.0f);
  struct Sample {
    float until;  // seconds since the jump began
    // Kept at or below 0.1 s, since a longer tick would be cut short and the controller would lag
    // behind the test's clock.
    float step;
    float offset;
    std::uint8_t stage;
    ScrollPhase phase;
  };
  // Stage 0 runs 0.35 s of a sine over 500 px, then the view cuts to 500 px
  // short of the destination and eases onto it over 0.4 s.
  const std::vector<Sample> samples = {
      {0.175f, 0.0875f, 1000 + 500 * quarter, 0, ScrollPhase::Jump},
      {0.35f, 0.0875f, 10500, 1, ScrollPhase::Jump},
      {0.55f, 0.1f, 10500 + 500 * quarter, 1, ScrollPhase::Jump},
      {0.75f, 0.1f, 11000, 1, ScrollPhase::Idle},
  };
  float clock = 0;
  for (const Sample& sample : samples) {
    // The small margin absorbs rounding in the summed clock, which could otherwise add one tick
    // too many and overshoot the sample.
    while (clock < sample.until - 1e-4f) {
      scroll.tick(sample.step);
      clock += sample.step;
    }
    SCOPED_TRACE(sample.until);
    EXPECT_NEAR(scroll.offset(), sample.offset, 0.01f);
    EXPECT_EQ(scroll.jump_stage(), sample.stage);
    EXPECT_EQ(scroll.phase(), sample.phase);
  }
  EXPECT_EQ(scroll.velocity(), 0.0f);
}

TEST(ScrollJump, ASecondFarTargetOnlyMovesTheDestination) {
  ScrollController scroll(100000, 1000);
  scroll.follow(20000);
  // Clears the flag of the first jump, so the check further down tells whether the second follow
  // raised it again.
  scroll.take_jump_started();
  scroll.tick(0.1f);
  float offset = scroll.offset();
  scroll.follow(60000);
  EXPECT_EQ(scroll.phase(), ScrollPhase::Jump);
  // The start and the current offset stay as they were, so retargeting in mid-jump causes no
  // visible break.
  EXPECT_EQ(scroll.jump_from(), 0.0f);
  EXPECT_EQ(scroll.jump_to(), 60000.0f);
  EXPECT_EQ(scroll.offset(), offset);
  EXPECT_FALSE(scroll.take_jump_started());
  EXPECT_FALSE(scroll.target_active());
  settle(scroll);
  EXPECT_EQ(scroll.offset(), 60000.0f);
}

TEST(ScrollJump, FollowEndsARubberBandReturnFirst) {
  ScrollController scroll(100000, 1000);
  scroll.wheel(100, 0);
  ASSERT_EQ(scroll.phase(), ScrollPhase::RubberBandReturn);
  // 500 is near enough to ease, which takes over from the spring: the phase drops to Idle while
  // the target is active.
  scroll.follow(500);
  EXPECT_EQ(scroll.phase(), ScrollPhase::Idle);
  EXPECT_TRUE(scroll.target_active());
  scroll.wheel(100, 0);
  scroll.follow(9000);
  EXPECT_EQ(scroll.phase(), ScrollPhase::Jump);
  // No frame has run since the wheel, so the view is still above the top, and the jump starts from
  // that overscrolled place instead of from 0.
  EXPECT_LT(scroll.jump_from(), 0.0f);
}

TEST(ScrollExtent, ShrinkingTextPullsTheViewBack) {
  // Resting beyond the new end: snaps to it at once.
  ScrollController scroll(5000, 1000);
  // The ends move with the content: 5000 - 1000 = 4000 first, then 3000 - 1000 = 2000.
  scroll.scroll_to(4000);
  scroll.set_extent(3000, 1000);
  EXPECT_EQ(scroll.offset(), 2000.0f);
  // An easing target follows the new range.
  scroll.ease_to(1900);
  // The new end is 1500, below both the target of 1900 and the offset of 2000, so both are brought
  // down to it.
  scroll.set_extent(2500, 1000);
  EXPECT_EQ(scroll.target(), 1500.0f);
  EXPECT_EQ(scroll.offset(), 1500.0f);
  // A spring still moving fast is left to finish.
  scroll.scroll_to(1500);
  scroll.wheel(-100, 0);
  scroll.tick(kFrame);
  float moving = scroll.offset();
  // Guards the case under test: a slower spring could be snapped to the new end like a resting
  // view.
  ASSERT_GE(std::fabs(scroll.velocity()), 0.5f);
  scroll.set_extent(2400, 1000);
  EXPECT_EQ(scroll.offset(), moving);
  // The spring was left running but now aims at the new end, 2400 - 1000 = 1400, rather than the
  // old 1500.
  settle(scroll);
  EXPECT_EQ(scroll.offset(), 1400.0f);
}

TEST(ScrollExtent, AJumpLandsInsideTextThatShrankMeanwhile) {
  ScrollController scroll(100000, 1000);
  scroll.follow(50000);
  scroll.tick(0.2f);
  scroll.set_extent(8000, 1000);
  EXPECT_EQ(scroll.jump_to(), 7000.0f);
  settle(scroll);
  EXPECT_EQ(scroll.offset(), 7000.0f);
  EXPECT_TRUE(scroll.in_range());
}

TEST(ScrollController, ResetStopsEverything) {
  ScrollController scroll(100000, 1000);
  scroll.follow(50000);
  scroll.tick(0.1f);
  scroll.reset();
  // The target and the jump destination are compared with themselves, so the test leaves open what
  // reset does to them.
  EXPECT_EQ(snapshot(scroll), (Snapshot{0, 0, scroll.target(), ScrollPhase::Idle, false, scroll.jump_to()}));
  // The jump's flag was not taken before the reset, so reset has to drop it too.
  EXPECT_FALSE(scroll.take_jump_started());
  scroll.tick(0.1f);
  EXPECT_EQ(scroll.offset(), 0.0f);
}

// Random wheel, tick, extent and caret requests: the offset never leaves
// [-200, max + 200] after a frame, and left alone, the view always comes to
// rest in range.
TEST(ScrollController, RandomSequencesStayBoundedAndSettle) {
  // A fixed seed repeats the same sequence on a given standard library, so a failing round and
  // step can be reached again.
  std::mt19937 random(20261217);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Shared by all rounds, so each starts from the extent and resting place the previous one left.
  ScrollController scroll(20000, 900);
  const float specials[] = {0.0f, kInf, -kInf, std::numeric_limits<float>::quiet_NaN(), 3e38f, -3e38f};
  for (int round = 0; round < 400; ++round) {
    for (int op = 0; op < 60; ++op) {
      float pick = unit(random);
      if (pick < 0.35f) {
        float delta = unit(random) < 0.05f ? specials[random() % 6] : (unit(random) - 0.5f) * 4000.0f;
        scroll.wheel(delta, 0);
      } else if (pick < 0.75f) {
        // Spans -0.02 to 0.28 s, which covers negative steps as well as gaps beyond the 0.1 s cap.
        scroll.tick(unit(random) * 0.3f - 0.02f);
        float max = scroll.max_offset();
        // Checked after ticks and not after other calls, because a shrinking extent may leave a
        // moving view far outside until the next frame.
        ASSERT_GE(scroll.offset(), -MAX_OVERSCROLL) << round << "/" << op;
        ASSERT_LE(scroll.offset(), max + MAX_OVERSCROLL) << round << "/" << op;
      } else if (pick < 0.85f) {
        scroll.set_extent(unit(random) * 60000.0f, unit(random) * 1500.0f);
      } else if (pick < 0.97f) {
        // Runs from -5000 to 65000, so some targets lie outside the range at either end.
        scroll.follow(unit(random) * 70000.0f - 5000.0f);
      } else {
        scroll.scroll_to(unit(random) * 70000.0f);
      }
      ASSERT_TRUE(std::isfinite(scroll.offset())) << round << "/" << op;
    }
    settle(scroll);
    ASSERT_TRUE(scroll.in_range()) << round << ": " << scroll.offset() << " of " << scroll.max_offset();
    ASSERT_EQ(scroll.phase(), ScrollPhase::Idle) << round;
    ASSERT_FALSE(scroll.target_active()) << round;
  }
}

}  // namespace
}  // namespace tessary::fx
