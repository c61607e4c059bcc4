// The caret's motion, trails, blink, glow, rate and damage, step by step as
// the frame tick drives them, on a fake clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "core/clock.h"
#include "rendering/caret_state.h"

namespace tessary::rendering {
namespace {

using namespace std::chrono_literals;

constexpr float FRAME = 1.0f / 60;
// Half of this, 12, leads from the caret's top at y 300 to the centre at 312, which the trails run
// between.
constexpr float HEIGHT = 24;
// Scroll offset first, then the height of the viewport.
const CaretView VIEW{0, 800};

// A plain struct and not a gtest fixture, so that each row of a table can start with a caret of
// its own.
struct CaretFixture {
  FakeClock clock;
  CaretState caret;

  CaretFixture() {
    restart_caret_blink(caret, clock.steady_now());
    // The x of 100 is relative to the column, whose left edge is at 200, so the caret stands at
    // 300. Being the first position, it is taken at once.
    set_caret_target(caret, 100, 300, HEIGHT, 200, false, false, VIEW);
  }

  // One tick of the caret's own steps with a frame's time step.
  void tick(float dt = FRAME, bool drag = false, bool inactive = false) {
    // The clock moves first, because the blink compares the time now with the last restart.
    clock.advance(std::chrono::duration<float>(dt));
    // Motion and blink take at most 0.1 s from a long step, while the trails below take all of it.
    step_caret_motion(caret, std::min(dt, 0.1f), drag);
    step_caret_blink(caret, clock.steady_now(), std::min(dt, 0.1f), inactive);
    step_caret_trails(caret, dt);
  }
  std::uint32_t rate(bool inactive = false) const { return caret_rate(caret, clock.steady_now(), inactive); }
};

TEST(CaretStateTest, TheFirstPositionIsShownAtOnceWithoutATrail) {
  CaretFixture f;
  EXPECT_TRUE(f.caret.initialised);
  EXPECT_EQ(f.caret.display, (Point{300, 300}));
  EXPECT_EQ(f.caret.display_height, HEIGHT);
  EXPECT_FALSE(f.caret.trail.active);
  EXPECT_FALSE(caret_moving(f.caret));
}

TEST(CaretStateTest, ShortMovesAnimateLongOnesJumpAndTheLongestLeaveATrail) {
  struct Case {
    std::string what;
    float dy;
    bool jumps;
    bool trail;
  };
  for (const Case& c : std::vector<Case>{{"40 px animates", 40, false, false},
                                         {"60 px jumps, too short for a trail", 60, true, false},
                                         {"200 px jumps with a trail", 200, true, true}}) {
    SCOPED_TRACE(c.what);
    CaretFixture f;
    set_caret_target(f.caret, 100, 300 + c.dy, HEIGHT, 200, false, false, VIEW);
    // No step has run since the target was set, so equality here means a jump.
    EXPECT_EQ(f.caret.display == f.caret.target, c.jumps);
    EXPECT_EQ(f.caret.trail.active, c.trail);
    if (c.trail) {
      // The trail joins the centres of the bar: from 300 + 12 to 300 + 200 + 12, so 512 for the
      // row of 200 px.
      const CaretTrail& trail = f.caret.trail;
      EXPECT_EQ(trail.start, (Point{301, 312}));
      EXPECT_EQ(trail.end, (Point{301, 312 + c.dy}));
      EXPECT_FLOAT_EQ(trail.length, c.dy);
      EXPECT_EQ(trail.samples, 19u) << "round(0.096 × 200)";
      // Bent by 0.15 L towards the top of the page: a vertical move bends left.
      EXPECT_FLOAT_EQ(trail.control.x, 301 - 0.15f * c.dy);
    }
    if (!c.jumps) {
      EXPECT_TRUE(caret_moving(f.caret));
      EXPECT_EQ(f.rate(), 60u);
      // The limit of 120 ticks, two seconds, makes a caret that never settles fail the test
      // instead of hanging it.
      int ticks = 0;
      while (caret_moving(f.caret) && ticks < 120) {
        const float before = f.caret.display.y;
        f.tick();
        EXPECT_GE(f.caret.display.y, before) << "never moves back";
        EXPECT_LE(f.caret.display.y, f.caret.target.y) << "never overshoots";
        ++ticks;
      }
      EXPECT_LT(ticks, 30) << "settles in well under half a second";
      // Exact equality: the motion has to finish on its target and not merely come close, or the
      // caret would count as moving for ever.
      EXPECT_EQ(f.caret.display, f.caret.target);
    }
  }
}

TEST(CaretStateTest, ASnappedMoveJumpsWithoutATrailAndTheTrailEndsAfterAQuarterSecond) {
  CaretFixture f;
  // The move is 400 px, far beyond the 200 px that leave a trail in the test above; only the snap
  // flag holds the trail back.
  set_caret_target(f.caret, 100, 700, HEIGHT, 200, true, false, VIEW);
  EXPECT_EQ(f.caret.display, f.caret.target);
  EXPECT_FALSE(f.caret.trail.active);

  set_caret_target(f.caret, 100, 300, HEIGHT, 200, false, false, VIEW);
  ASSERT_TRUE(f.caret.trail.active);
  // The steps add up without the clock: 0.2 s leaves the trail running, and 0.05 s more brings it
  // to its end at 0.25 s.
  step_caret_trails(f.caret, 0.2f);
  EXPECT_TRUE(f.caret.trail.active);
  step_caret_trails(f.caret, 0.05f);
  EXPECT_FALSE(f.caret.trail.active);
}

TEST(CaretStateTest, ATrailFromAboveTheViewportStartsAtItsTopEdge) {
  CaretFixture f;
  // The view has scrolled on: the old caret (at y 300) lies above it.
  set_caret_target(f.caret, 100, 1000, HEIGHT, 200, false, false, CaretView{600, 800});
  ASSERT_TRUE(f.caret.trail.active);
  // The old centre at 312 is above the view's top at 600, so the start moves down to that edge.
  // The length is then 1012 − 600 = 412.
  EXPECT_EQ(f.caret.trail.start, (Point{301, 600}));
  EXPECT_FLOAT_EQ(f.caret.trail.length, 1012 - 600);
}

TEST(CaretStateTest, AMoveWithAScrollJumpDrawsTwoArcsPastOppositeEdges) {
  CaretFixture f;
  set_caret_target(f.caret, 100, 5300, HEIGHT, 200, false, false, CaretView{0, 800, true, 5000});
  EXPECT_FALSE(f.caret.trail.active);
  // A reference, so the checks after the steps below see the live state.
  const JumpTrail& jump = f.caret.jump_trail;
  ASSERT_TRUE(jump.active);
  EXPECT_EQ(jump.leave, (Point{301, 312}));
  // Both outer points lie 90 px beyond the viewport: 800 + 90 below it and −90 above it.
  EXPECT_EQ(jump.exit, (Point{301, 890}));
  EXPECT_EQ(jump.entry, (Point{301, -90}));
  // Measured in the new view: 5300 − 5000 + 12 = 312, the same height the caret left from.
  EXPECT_EQ(jump.arrive, (Point{301, 312}));
  // The way out is 890 − 312 = 578 px long, and 0.13 of that is about 75, still under the cap of
  // 80.
  EXPECT_FLOAT_EQ(jump.control_out.x, 301 - std::min(0.13f * 578, 80.0f));
  step_caret_trails(f.caret, 0.5f);
  EXPECT_TRUE(jump.active);
  step_caret_trails(f.caret, 0.25f);
  EXPECT_FALSE(jump.active) << "out 0.35 s and in 0.4 s";
}

TEST(CaretStateTest, DragSelectingFollowsStifflyWithoutJumpsOrTrails) {
  CaretFixture f;
  // The same 200 px would jump and leave a trail outside a drag; the last flag before the view
  // turns that off.
  set_caret_target(f.caret, 100, 500, HEIGHT, 200, false, true, VIEW);
  EXPECT_EQ(f.caret.display, (Point{300, 300})) << "no jump";
  EXPECT_FALSE(f.caret.trail.active);
  for (int i = 0; i < 12; ++i) {
    f.tick(FRAME, true);
    EXPECT_LE(f.caret.display.y, 500.0f);
  }
  EXPECT_NEAR(f.caret.display.y, 500, 0.5f) << "within a fifth of a second";
  // With no time passing there is nothing to ease over, so what is left of the way is closed in
  // one go.
  f.tick(0, true);
  EXPECT_EQ(f.caret.display, f.caret.target) << "a zero step snaps";
}

TEST(CaretStateTest, AMovedColumnCarriesTheCaretWithoutAnimating) {
  CaretFixture f;
  // Only the column's edge changes, from 200 to 340; the caret goes along to 100 + 340 = 440.
  set_caret_target(f.caret, 100, 300, HEIGHT, 340, false, false, VIEW);
  EXPECT_EQ(f.caret.display, (Point{440, 300}));
  EXPECT_FALSE(caret_moving(f.caret));
  EXPECT_FALSE(f.caret.trail.active);
}

// Typing, then stopping: the caret stays lit and asks for nothing while
// typing, glows up at 30 frames a second, then blinks and needs 60 only
// while a blink fades.
TEST(CaretStateTest, BlinkGlowAndTheRatesTheyNeed) {
  CaretFixture f;
  // Twenty keys, each followed by six ticks or 0.1 s, so the restart always comes well before the
  // glow starts to rise at about 0.5 s.
  for (int key = 0; key < 20; ++key) {
    for (int i = 0; i < 6; ++i) {
      f.tick();
      EXPECT_EQ(f.caret.alpha, 1.0f);
      EXPECT_EQ(f.rate(), 0u);
      EXPECT_FLOAT_EQ(f.caret.glow_factor, 0.3f);
    }
    restart_caret_blink(f.caret, f.clock.steady_now());
  }
  // The keys stopped. Sample the rate every 10 ms for 2 s.
  struct Span {
    float from, to;
    std::uint32_t rate;
  };
  // Edges are left a step's room either side.
  const std::vector<Span> spans{{0.00f, 0.49f, 0}, {0.51f, 0.74f, 30}, {0.76f, 1.09f, 0},
                                {1.12f, 1.15f, 60}, {1.19f, 1.65f, 0}, {1.68f, 1.75f, 60},
                                {1.79f, 1.98f, 0}};
  // Counts from the last restart, which came after the last key's ticks.
  float t = 0;
  while (t < 2.0f) {
    f.tick(0.01f);
    t += 0.01f;
    for (const Span& span : spans) {
      // Times between two spans, such as 0.50 s, are left unchecked: summed floats can fall on
      // either side of an edge.
      if (t >= span.from && t <= span.to) {
        EXPECT_EQ(f.rate(), span.rate) << "at " << t << " s";
      }
    }
    if (t > 0.8f && t < 1.09f) {
      EXPECT_EQ(f.caret.alpha, 0.0f) << "hidden after the fade-out, at " << t;
    }
    if (t > 1.2f && t < 1.6f) {
      EXPECT_EQ(f.caret.alpha, 1.0f) << "visible after the fade-in, at " << t;
    }
    if (t > 0.75f) {
      EXPECT_FLOAT_EQ(f.caret.glow_factor, 1.0f);
    }
  }
  f.tick(0.01f);
  // Asked about an inactive window, the rate is zero at once; hiding the caret itself takes the
  // tick below.
  EXPECT_EQ(f.rate(true), 0u);
  f.tick(0.01f, false, true);
  EXPECT_EQ(f.caret.alpha, 0.0f) << "an inactive window shows no caret";
  EXPECT_EQ(f.caret.glow, 0.0f);
}

TEST(CaretStateTest, TheCaretIsDamagedWhenItChangesAndOnlyThen) {
  CaretFixture f;
  FramePacer pacer;
  // Clears what is pending in a new pacer; under a full frame it would keep no rectangles.
  pacer.frame_presented();
  f.tick();
  damage_caret(f.caret, pacer, 0);
  ASSERT_EQ(pacer.damage.size(), 1u) << "first drawn";
  const DamageRect first = pacer.damage[0];
  EXPECT_EQ(first, (DamageRect{301 - 150, 312 - 150, 300, 300})) << "the glow square around the bar";
  pacer.frame_presented();
  f.tick();
  damage_caret(f.caret, pacer, 0);
  EXPECT_TRUE(pacer.damage.empty()) << "nothing changed";

  set_caret_target(f.caret, 100, 330, HEIGHT, 200, false, false, VIEW);
  f.tick();
  damage_caret(f.caret, pacer, 3.0f);
  // A moved caret damages two places: the old one to wipe it and the new one to draw it.
  ASSERT_EQ(pacer.damage.size(), 2u);
  EXPECT_EQ(pacer.damage[0], first) << "where it was";
  EXPECT_GT(pacer.damage[1].y + pacer.damage[1].height / 2, first.y + first.height / 2) << "where it is";
  EXPECT_FLOAT_EQ(pacer.damage[1].width, 320) << "the pulse ring outgrows the glow";

  // A trail: damaged while it runs and once more when it has ended.
  pacer.frame_presented();
  set_caret_target(f.caret, 100, 900, HEIGHT, 200, false, false, VIEW);
  ASSERT_TRUE(damage_caret_trail(f.caret, pacer));
  const DamageRect trail = pacer.damage.back();
  // The old centre is 312 + 30 = 342 and half the bar is 12, so the damage must reach up to 330,
  // and down to 924 at the other end.
  EXPECT_LE(trail.y, 312 + 30 - 12);
  EXPECT_GE(trail.y + trail.height, 912 + 12);
  // Past the quarter second a trail lasts, so the next call finds it ended.
  step_caret_trails(f.caret, 0.3f);
  pacer.frame_presented();
  // False says that no trail is running, yet the last rectangle is damaged once more, or the
  // trail's final picture would stay on the screen.
  EXPECT_FALSE(damage_caret_trail(f.caret, pacer));
  ASSERT_EQ(pacer.damage.size(), 1u);
  EXPECT_EQ(pacer.damage[0], trail);
  pacer.frame_presented();
  EXPECT_FALSE(damage_caret_trail(f.caret, pacer));
  EXPECT_TRUE(pacer.damage.empty());
}

}  // namespace
}  // namespace tessary::rendering
