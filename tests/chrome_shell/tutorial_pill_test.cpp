#include "platform/shell/tutorial_pill.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/shell/window_shell.h"

namespace tessary::platform {
namespace {

using namespace std::chrono_literals;

TEST(TutorialPill, Geometry) {
  struct Case {
    const char* name;
    PhysicalRect owner;
    std::int32_t text_width, text_height;
    double dpi;
    PillGeometry expected;
  };
  const Case cases[] = {
      // Padding 20 × 10, margin 40, slide 8 at 96 dpi.
      {"96 dpi", {100, 50, 800, 600}, 200, 20, 96, {380, 570, 240, 40, 8, 20}},
      // Padding 30 × 15, margin 60, slide 12 at 144 dpi.
      {"144 dpi", {100, 50, 800, 600}, 200, 20, 144, {370, 540, 260, 50, 12, 30}},
      {"no dpi reported counts as 96", {0, 0, 800, 600}, 200, 20, 0, {280, 520, 240, 40, 8, 20}},
      // Wider than the window: still centred, starting left of it.
      {"wider than the window", {100, 50, 300, 600}, 500, 20, 96, {-20, 570, 540, 40, 8, 20}},
      {"odd overhang rounds toward zero", {100, 50, 301, 600}, 500, 20, 96, {-19, 570, 540, 40, 8, 20}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pill_geometry(c.owner, c.text_width, c.text_height, c.dpi), c.expected) << c.name;
  }
  EXPECT_EQ(pill_scaled(7, 120), 8);  // 8.75, truncated
}

TEST(TutorialPill, AnimationSteps) {
  const PillGeometry at_rest{380, 570, 240, 40, 8, 20};
  struct Case {
    PillPhase phase;
    double ms;
    PillFrame expected;
  };
  const Case cases[] = {
      // The entry eases out of an 8 px drop while fading in to 89.
      {PillPhase::Entering, 0, {380, 578, 0, false}},
      {PillPhase::Entering, 100, {380, 571, 77, false}},  // e = 0.875
      {PillPhase::Entering, 200, {380, 570, 89, true}},
      {PillPhase::Entering, 500, {380, 570, 89, true}},
      // The leave fades from 89 to nothing in 150 ms.
      {PillPhase::Leaving, 0, {380, 570, 89, false}},
      {PillPhase::Leaving, 75, {380, 570, 77, false}},  // 1 − ⅛
      {PillPhase::Leaving, 150, {380, 570, 0, true}},
      {PillPhase::Resting, 10, {380, 570, 89, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pill_frame(c.phase, c.ms, at_rest), c.expected) << static_cast<int>(c.phase) << " at " << c.ms;
  }
}

TEST(TutorialPill, LeavingIsNotRestarted) {
  const SteadyInstant t0{std::chrono::hours(1)};
  PillAnimation animation({0, 0, 10, 10, 8, 20}, t0);
  EXPECT_EQ(animation.step(t0 + 200ms).alpha, PILL_ALPHA);
  EXPECT_EQ(animation.phase(), PillPhase::Resting);
  EXPECT_TRUE(animation.begin_leaving(t0 + 1s));
  // A second leave during the fade (another document opened) keeps its clock.
  EXPECT_FALSE(animation.begin_leaving(t0 + 1s + 100ms));
  EXPECT_TRUE(animation.step(t0 + 1s + 150ms).finished);
}

TEST(TutorialPill, ClicksCountOnlyWhenClickable) {
  PillFlags flags;
  pill_pressed(flags);
  EXPECT_FALSE(take_pill_click(flags));
  flags.clickable = true;
  pill_pressed(flags);
  EXPECT_TRUE(take_pill_click(flags));
  EXPECT_FALSE(take_pill_click(flags));
}

}  // namespace
}  // namespace tessary::platform
