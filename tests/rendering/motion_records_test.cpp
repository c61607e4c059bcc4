// The records commands start and the tick advances with its full time step:
// the cross-fade, the column's slide, the selection flash and the
// scrollbar's fade (which advances by the capped step).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rendering/motion_records.h"
#include "rendering/scrollbar_fade.h"

namespace tessary::rendering {
namespace {

TEST(MotionRecordsTest, AScrollJumpsCrossFadeSwapsAtThreeHundredFiftyMilliseconds) {
  DocTransition fade;
  EXPECT_FALSE(step_doc_transition(fade, false, 0.1f)) << "idle stays idle";
  EXPECT_TRUE(fade.idle());

  EXPECT_FALSE(step_doc_transition(fade, true, 0.02f));
  EXPECT_EQ(fade.phase, TransitionPhase::FadingOut);
  EXPECT_FLOAT_EQ(fade.elapsed, 0.02f) << "the first tick's step counts";
  EXPECT_EQ(fade.fade_out, 0.35f);
  EXPECT_EQ(fade.fade_in, 0.4f);
  int swaps = 0;
  float t = 0.02f;
  while (!fade.idle()) {
    t += 0.01f;
    if (step_doc_transition(fade, false, 0.01f)) {
      ++swaps;
      EXPECT_NEAR(t, 0.35f, 0.011f);
    }
  }
  EXPECT_EQ(swaps, 1);
  EXPECT_NEAR(t, 0.75f, 0.031f);

  // A stall as long as the fade-out swaps on the jump's first tick.
  DocTransition stalled;
  EXPECT_TRUE(step_doc_transition(stalled, true, 0.5f));
  EXPECT_EQ(stalled.phase, TransitionPhase::FadingIn);
  EXPECT_EQ(stalled.elapsed, 0.0f);
}

TEST(MotionRecordsTest, APendingSidebarSlideIsTakenOnce) {
  SidebarSlide pending{1, 320, SLIDE_OPEN_SECS};
  const auto slide = take_sidebar_slide(pending, 460);
  ASSERT_TRUE(slide.has_value());
  EXPECT_EQ(slide->from, -140.0f) << "drawn where the column was";
  EXPECT_EQ(slide->to, 0.0f);
  EXPECT_EQ(slide->duration, 0.28f);
  EXPECT_FALSE(take_sidebar_slide(pending, 460).has_value());
  SidebarSlide still{1, 460, SLIDE_CLOSE_SECS};
  EXPECT_FALSE(take_sidebar_slide(still, 460).has_value()) << "a column that did not move";
  EXPECT_EQ(still.active, 0u);
}

TEST(MotionRecordsTest, TheSlideAndTheFlashTakeTheFullStep) {
  std::optional<ContentSlide> slide = ContentSlide{fx::ease_out_cubic, -140, 0, 0.28f, 0};
  EXPECT_FLOAT_EQ(step_content_slide(slide, 0.14f), -140 * (1 - fx::ease_out_cubic(0.5f)));
  EXPECT_EQ(step_content_slide(slide, 0.5f), 0.0f);
  EXPECT_FALSE(slide.has_value());

  SelectionFlash flash{true, 0};
  step_selection_flash(flash, 0.2f);
  EXPECT_TRUE(flash.active);
  step_selection_flash(flash, 0.5f);
  EXPECT_FALSE(flash.active);
  EXPECT_EQ(flash.elapsed, 0.0f);
}

// Scroll for a second at 60 frames a second, then stop: the scrollbar shows
// 0.05 s after the scroll began, is opaque 0.1 s later, stays 0.9 s after
// the last movement and fades out over 0.45 s.
TEST(MotionRecordsTest, TheScrollbarFadesInLingersAndFadesOut) {
  ScrollbarFade fade;
  const float dt = 0.01f;
  float offset = 0;
  float t = 0;
  std::optional<float> first_visible, opaque, fading_out, hidden;
  while (t < 3.0f) {
    t += dt;
    if (t <= 1.0f) offset += 5;
    const bool animating = step_scrollbar_fade(fade, offset, false, dt);
    if (!first_visible && fade.opacity > 0) first_visible = t;
    if (!opaque && fade.opacity == 1) opaque = t;
    if (opaque && !fading_out && fade.state == FadeState::FadingOut) fading_out = t;
    if (fading_out && !hidden && fade.state == FadeState::Hidden) hidden = t;
    EXPECT_EQ(animating, fade.state != FadeState::Hidden && fade.state != FadeState::Visible) << t;
  }
  ASSERT_TRUE(first_visible && opaque && fading_out && hidden);
  EXPECT_NEAR(*first_visible, 0.06f, 0.011f);
  EXPECT_NEAR(*opaque, 0.15f, 0.031f);
  EXPECT_NEAR(*fading_out, 1.9f, 0.031f);
  EXPECT_NEAR(*hidden, 2.35f, 0.031f);
}

TEST(MotionRecordsTest, AHoveredScrollbarStaysUntilThePointerLeaves) {
  ScrollbarFade fade;
  step_scrollbar_fade(fade, 0, true, 0.01f);
  EXPECT_EQ(fade.state, FadeState::ShowDelay);
  for (int i = 0; i < 300; ++i) step_scrollbar_fade(fade, 0, true, 0.01f);
  EXPECT_EQ(fade.state, FadeState::Visible) << "three seconds hovered";
  EXPECT_EQ(fade.hover, 1.0f);
  // Unhovered: 0.9 s, then out.
  for (int i = 0; i < 85; ++i) step_scrollbar_fade(fade, 0, false, 0.01f);
  EXPECT_EQ(fade.state, FadeState::Visible);
  for (int i = 0; i < 10; ++i) step_scrollbar_fade(fade, 0, false, 0.01f);
  EXPECT_EQ(fade.state, FadeState::FadingOut);
}

}  // namespace
}  // namespace tessary::rendering
