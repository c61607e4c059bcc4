/*
 * Drives the sidebar's fade with made-up times, so no clock or timer runs. A reveal waits until
 * the page is ready, or for 400 ms, and then fades in; closing fades out until tick() says to hide
 * the window.
 */
#include <gtest/gtest.h>

#include "chrome/sidebar_panel/fade.h"

namespace tessary::chrome::sidebar_panel {
namespace {

SteadyInstant at(int ms) { return SteadyInstant{} + std::chrono::milliseconds(ms); }

TEST(SidebarFade, WaitsForThePageThenFadesInAndOut) {
  SidebarFade fade;
  fade.start_reveal(at(0));
  EXPECT_EQ(fade.phase(), RevealPhase::WaitReady);
  EXPECT_EQ(fade.tick(at(399)).opacity, std::nullopt);
  EXPECT_TRUE(fade.ready(at(100)));
  EXPECT_FALSE(fade.ready(at(110)));
  EXPECT_EQ(fade.phase(), RevealPhase::FadingIn);
  // Half way through the ease-in-out the window is half opaque.
  EXPECT_NEAR(*fade.tick(at(270)).opacity, 127.0 / 255.0, 1e-9);
  const FadeStep done = fade.tick(at(440));
  EXPECT_EQ(done.opacity, 1.0);
  EXPECT_FALSE(done.keep_timer);
  EXPECT_EQ(fade.phase(), RevealPhase::Idle);

  EXPECT_TRUE(fade.start_fade_out(at(1000)));
  EXPECT_FALSE(fade.start_fade_out(at(1010)));
  // Half of the 200 ms has passed: 1 - 0.5³ = 0.875, and 0.875 × 255 = 223.1 is cut to 223.
  EXPECT_NEAR(*fade.tick(at(1100)).opacity, 223.0 / 255.0, 1e-9);
  const FadeStep gone = fade.tick(at(1200));
  EXPECT_TRUE(gone.hide);
  EXPECT_FALSE(gone.keep_timer);
  EXPECT_TRUE(fade.hidden());
  EXPECT_FALSE(fade.start_fade_out(at(1300)));
}

TEST(SidebarFade, WithoutReadyTheFadeStartsAfter400MsAndShowingAgainCancelsAFadeOut) {
  SidebarFade fade;
  fade.start_reveal(at(0));
  fade.tick(at(400));
  EXPECT_EQ(fade.phase(), RevealPhase::FadingIn);
  // Closing during the fade-in fades out from there.
  EXPECT_TRUE(fade.start_fade_out(at(450)));
  // Cancelling goes straight to Idle with the window shown; the interrupted fade-in is not taken
  // up again.
  EXPECT_TRUE(fade.cancel_fade_out());
  EXPECT_EQ(fade.phase(), RevealPhase::Idle);
  EXPECT_FALSE(fade.hidden());
  EXPECT_FALSE(fade.cancel_fade_out());
  EXPECT_FALSE(fade.tick(at(500)).keep_timer);
}

}  // namespace
}  // namespace tessary::chrome::sidebar_panel
