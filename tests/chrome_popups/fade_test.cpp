/*
 * Checks the arithmetic and the texts behind the popups with tables of inputs and results: the
 * fade curves, the step from one phase to the next, the placement over the owner, and the find
 * counter with its page scripts. No window or clock takes part, since elapsed time, owner
 * rectangle and DPI are plain arguments. The frame functions say how a moment of a fade looks;
 * overlay_tick and reveal_tick put such a frame together with the phase that follows.
 */
#include <gtest/gtest.h>

#include "chrome/popups/fade.h"
#include "chrome/popups/find_bar_model.h"
#include "chrome/popups/geometry.h"

namespace tessary::chrome::popups {
namespace {

// Values are cut, not rounded: at 50 ms the fade-in has alpha .578 × 255 = 147.4, so 147, and
// offset 8 × .422 = 3.4, so 3, while the fade-out has 245.6 and gives 245. The first flag marks
// the end of either fade, the second is set only once a fade-out is over. A negative time counts
// as 0.
TEST(Fades, FramesFollowTheCurves) {
  struct Case {
    double elapsed;
    FadeFrame in;
    FadeFrame out;
  };
  // Fade-in: e = 1 - (1 - t)^3 over 200 ms, offset = 8 (1 - e); fade-out:
  // alpha = (1 - t^3) 255 over 150 ms.
  const Case cases[] = {
      {0.0, {0, 8, false, false}, {255, 0, false, false}},
      {50.0, {147, 3, false, false}, {245, 0, false, false}},     // t .25: e .578; t 1/3: .963
      {100.0, {223, 1, false, false}, {179, 0, false, false}},    // t .5: e .875; t 2/3: .704
      {149.0, {250, 0, false, false}, {5, 0, false, false}},
      {150.0, {251, 0, false, false}, {0, 0, true, true}},
      {200.0, {255, 0, true, false}, {0, 0, true, true}},
      {-5.0, {0, 8, false, false}, {255, 0, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fade_in_frame(c.elapsed, 8), c.in) << c.elapsed;
    EXPECT_EQ(fade_out_frame(c.elapsed), c.out) << c.elapsed;
  }
}

TEST(Fades, PhasesStepToTheirNextPhaseAndIdleStopsTheTimer) {
  EXPECT_EQ(overlay_tick(FadePhase::FadingIn, 100, 8).next, FadePhase::FadingIn);
  EXPECT_EQ(overlay_tick(FadePhase::FadingIn, 200, 8).next, FadePhase::Idle);
  const OverlayTick out = overlay_tick(FadePhase::FadingOut, 150, 8);
  EXPECT_EQ(out.next, FadePhase::Idle);
  EXPECT_TRUE(out.frame.remove);
  // An idle tick carries no frame to apply, so a late tick can't move or fade a resting window.
  EXPECT_FALSE(overlay_tick(FadePhase::Idle, 10, 8).apply);

  struct Case {
    RevealPhase phase;
    double elapsed;
    RevealPhase next;
    bool restart;
    bool stop;
  };
  // The wait ends at 400 ms and asks for a restart of the time. Without it the fade-in would begin
  // with 400 ms elapsed, past its 200, and be over at its first tick.
  const Case cases[] = {
      {RevealPhase::WaitReady, 399, RevealPhase::WaitReady, false, false},
      {RevealPhase::WaitReady, 400, RevealPhase::FadingIn, true, false},
      {RevealPhase::FadingIn, 100, RevealPhase::FadingIn, false, false},
      {RevealPhase::FadingIn, 200, RevealPhase::Idle, false, true},
      {RevealPhase::FadingOut, 100, RevealPhase::FadingOut, false, false},
      {RevealPhase::FadingOut, 150, RevealPhase::Idle, false, true},
      {RevealPhase::Idle, 0, RevealPhase::Idle, false, true},
  };
  for (const Case& c : cases) {
    const RevealTick tick = reveal_tick(c.phase, c.elapsed, 8);
    EXPECT_EQ(tick.next, c.next) << static_cast<int>(c.phase) << " at " << c.elapsed;
    EXPECT_EQ(tick.restart, c.restart) << static_cast<int>(c.phase) << " at " << c.elapsed;
    EXPECT_EQ(tick.stop_timer, c.stop) << static_cast<int>(c.phase) << " at " << c.elapsed;
  }
  EXPECT_TRUE(reveal_tick(RevealPhase::FadingOut, 150, 8).frame.remove);
}

TEST(Geometry, OverlaysAreCentredBelowTheOwnersTopWithRoomForTheirRows) {
  const platform::PhysicalRect owner{100, 50, 1000, 700};
  struct Case {
    OverlayMetrics metrics;
    std::size_t entries;
    double dpi;
    platform::PhysicalRect expected;
  };
  // In the first row x = 100 + (1000 - 440) / 2 = 380 and y = 50 + 80. No entries still get one
  // row, quick open stops growing at 10 rows and recover at 8, and a DPI of 0 counts as 96. At 144
  // the sizes grow by 1.5: width 660, x = 100 + 170, y = 50 + 120.
  const Case cases[] = {
      {QUICK_OPEN_METRICS, 1, 96, {380, 130, 440, 28 + 6 + 24 + 16}},
      {QUICK_OPEN_METRICS, 25, 96, {380, 130, 440, 28 + 6 + 240 + 16}},
      {QUICK_OPEN_METRICS, 0, 0, {380, 130, 440, 28 + 6 + 24 + 16}},
      {QUICK_OPEN_METRICS, 3, 144, {270, 170, 660, 42 + 9 + 3 * 36 + 24}},
      {RECOVER_METRICS, 1, 96, {340, 130, 520, 28 + 6 + 44 + 16}},
      {RECOVER_METRICS, 12, 96, {340, 130, 520, 28 + 6 + 8 * 44 + 16}},
  };
  for (const Case& c : cases) {
    const OverlayPlacement placement = overlay_placement(c.metrics, c.entries, owner, c.dpi);
    EXPECT_EQ(placement.rect, c.expected) << c.entries << " at " << c.dpi;
    EXPECT_EQ(placement.slide, scaled(8, c.dpi));
  }
  // Odd widths cut toward zero, also left of the screen's origin.
  EXPECT_EQ(overlay_placement(QUICK_OPEN_METRICS, 1, {-101, 0, 1, 1}, 96).rect.x, -101 + (1 - 440) / 2);
}

TEST(Geometry, TheFindBarSitsAtTheOwnersTopRight) {
  const OverlayPlacement placement = find_bar_placement({100, 50, 1000, 700}, 96);
  // The bar is placed from the owner's right edge, 100 + 1000 = 1100, less its width and a margin
  // of 12, which gives x = 708.
  EXPECT_EQ(placement.rect, (platform::PhysicalRect{1100 - 380 - 12, 50 + 12, 380, 40}));
  EXPECT_EQ(placement.slide, 8);
}

TEST(FindCounter, TextsAndScripts) {
  EXPECT_EQ(find_counter_text(std::nullopt, 0, "{} of {}", "No matches"), "No matches");
  // A total of 0 wins over a position, so a position left from an earlier search is not shown.
  EXPECT_EQ(find_counter_text(4, 0, "{} of {}", "No matches"), "No matches");
  EXPECT_EQ(find_counter_text(std::nullopt, 12, "{} of {}", "No matches"), "12");
  // Positions count from 0 and are shown from 1, hence 2 gives "3". With no position, only the
  // total appears.
  EXPECT_EQ(find_counter_text(2, 12, "{} of {}", "No matches"), "3 of 12");
  // The first "{}" takes the position, then the first one left the total.
  EXPECT_EQ(find_counter_text(2, 12, "{}/{} ({})", "-"), "3/12 ({})");
  EXPECT_EQ(find_counter_text(2, 12, "{}", "-"), "3");

  EXPECT_EQ(counter_script("3 of 12"), "__tessary_dispatch({type:'counterUpdate',text:'3 of 12'})");
  // The query lands inside a single-quoted script string, so the single quote and the backslash
  // need a backslash before them; the double quotes can stay.
  EXPECT_EQ(set_query_script("it's \\ \"x\""),
            "var i=document.getElementById('query');if(i){i.value='it\\'s \\\\ \"x\"';}");
  EXPECT_EQ(CLEAR_SCRIPT,
            "var i=document.getElementById('query');if(i){i.value='';}var "
            "c=document.getElementById('counter');if(c){c.textContent='';}");
  EXPECT_EQ(FOCUS_SCRIPT, "document.getElementById('query').focus();document.getElementById('query').select();");
}

}  // namespace
}  // namespace tessary::chrome::popups
