/*
 * Checks the transition played when markers become a scene break, by command or by a typed
 * shortcut. begin_fade_out picks the group out of the laid out quads; the tests then either set
 * the clock to look at single frames or tick it to the end. All phases share one clock, so after a
 * shortcut the flash and the spreading come 0.3 s later, once the ghost has slid away.
 */
#include <gtest/gtest.h>

#include "fx/animation/break_transition.h"

namespace tessary::fx::animation {
namespace {

using text_layout::GlyphQuad;

constexpr std::array<float, 4> kSettle = {0.2f, 0.3f, 0.4f, 0.5f};
constexpr std::array<float, 3> kFlash = {1.3f, 0.6f, 0.8f};

// Three asterisks of a scene break at byte 40, and one marker of another line.
std::vector<GlyphQuad> markers(float dx = 0, float dy = 0) {
  std::vector<GlyphQuad> quads;
  for (int i = 0; i < 3; ++i) {
    // The group spans x = 300 to 390, and its middle glyph is centred at 345.
    quads.push_back({{1, 1, 1, 1}, {0, 0, 0.01f, 0.01f}, 40, 300 + 40.0f * i + dx, 100 + dy, 10, 12});
  }
  quads.push_back({{1, 1, 1, 1}, {}, 7, 0, 0, 10, 12});
  quads.push_back({{1, 1, 1, 1}, {}, 40, 290, 100, 0, 0});  // no width: not part of the group
  return quads;
}

std::vector<GlyphQuad> frame_at(BreakTransition& transition, float elapsed) {
  // Emitting reads the clock without advancing it, so a frame can be examined without ticking
  // through the earlier ones.
  transition.elapsed = elapsed;
  std::vector<GlyphQuad> out;
  emit_fade_out_quads(transition, out);
  return out;
}

float centre_x(const GlyphQuad& quad) { return quad.x + quad.width / 2; }

TEST(BreakTransition, ByCommandThePopsAndSpreads) {
  BreakTransition transition;
  begin_fade_out(transition, 40, markers(), false, kSettle, kFlash, 2);
  ASSERT_EQ(transition.active, 1);
  ASSERT_EQ(transition.group.size(), 3u);
  EXPECT_FALSE(transition.ghost);
  EXPECT_EQ(transition.ghost_duration, 0);

  // Half-way through the flash only the middle glyph shows, at its own size.
  std::vector<GlyphQuad> quads = frame_at(transition, 0.06f);
  // The flash lasts 0.12 s and grows the middle glyph from nothing to double size, so half-way it
  // has its own width of 10.
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].width, 10);
  EXPECT_FLOAT_EQ(centre_x(quads[0]), 345);
  EXPECT_EQ(quads[0].color, (std::array<float, 4>{1.3f, 0.6f, 0.8f, 1}));

  // At the end of the flash it is twice its size, and the others start
  // spreading from it.
  quads = frame_at(transition, 0.12f);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_FLOAT_EQ(quads[1].width, 20);
  EXPECT_FLOAT_EQ(centre_x(quads[0]), 345);
  EXPECT_FLOAT_EQ(centre_x(quads[2]), 345);

  // Settled: every glyph in its place, at its size, in the settle colour.
  quads = frame_at(transition, 0.92f);
  // 0.12 s of flash and 0.8 s of spreading add up to 0.92 s.
  ASSERT_EQ(quads.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(quads[i].x, 300 + 40.0f * i);
    EXPECT_FLOAT_EQ(quads[i].y, 100);
    EXPECT_FLOAT_EQ(quads[i].width, 10);
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(quads[i].color[c], kSettle[c]);
  }
}

TEST(BreakTransition, TypedAsAShortcutTheGhostSlidesAwayFirst) {
  BreakTransition transition;
  begin_fade_out(transition, 40, markers(), true, kSettle, kFlash, 2);
  ASSERT_TRUE(transition.ghost);
  EXPECT_FLOAT_EQ(transition.ghost_duration, 0.3f);
  EXPECT_EQ(transition.has_anchor, 1u);
  EXPECT_FLOAT_EQ(transition.anchor_x, 45);  // the middle ghost glyph, moved to the column's edge

  std::vector<GlyphQuad> quads = frame_at(transition, 0.15f);
  ASSERT_EQ(quads.size(), 3u);
  // The ghost is the group moved 300 px left, to x = 0, 40 and 80. Half-way through, 0.5^3 = 0.125
  // of a 300 px slide is done, which is 37.5 px.
  EXPECT_FLOAT_EQ(quads[0].x, 0 + 0.125f * 150 * 2);
  EXPECT_FLOAT_EQ(quads[2].x, 80 + 0.125f * 150 * 2);
  EXPECT_FLOAT_EQ(quads[0].color[3], 0.5f);

  // The second phase starts with the middle glyph at the anchor.
  quads = frame_at(transition, 0.3f);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(centre_x(quads[0]), 45);
  EXPECT_EQ(quads[0].width, 0);
  quads = frame_at(transition, 0.3f + 0.12f);
  // During the flash the middle glyph also travels from the anchor at 45 to its own place at 345.
  EXPECT_FLOAT_EQ(centre_x(quads[1]), 345);
}

TEST(BreakTransition, StartsOnlyWithAGroup) {
  BreakTransition transition;
  // No marker carries offset 41, so there is nothing to animate and the transition must stay
  // inactive.
  begin_fade_out(transition, 41, markers(), true, kSettle, kFlash, 1);
  EXPECT_EQ(transition.active, 0);
}

TEST(BreakTransition, EndsWhenItsGlyphsMove) {
  struct Row {
    const char* name;
    std::vector<GlyphQuad> layout;
    bool cancelled;
  };
  // Up to and including 0.5 px on either axis is tolerated. A group missing from the layout counts
  // as moved.
  const Row rows[] = {
      {"unchanged", markers(), false},
      {"moved by 0.5 px", markers(0.5f, -0.5f), false},
      {"moved right by 0.6 px", markers(0.6f, 0), true},
      {"moved down a line", markers(0, 30), true},
      {"gone", {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BreakTransition transition;
    begin_fade_out(transition, 40, markers(), false, kSettle, kFlash, 1);
    EXPECT_EQ(cancel_moved_break_transition(transition, row.layout), row.cancelled);
    EXPECT_EQ(transition.active, row.cancelled ? 0 : 1);
  }
}

TEST(BreakTransition, TickMarksTheSecondPhaseOnceAndEnds) {
  for (bool shortcut : {false, true}) {
    SCOPED_TRACE(shortcut);
    BreakTransition transition;
    begin_fade_out(transition, 40, markers(), shortcut, kSettle, kFlash, 1);
    const float ghost = shortcut ? 0.3f : 0.0f;
    int bursts = 0;
    int frames = 0;
    float elapsed = 0;
    // The frame limit keeps a transition that fails to end from hanging the test.
    while (transition.active != 0 && frames < 1000) {
      const BreakTick tick = tick_break_transition(transition, 1.0f / 60);
      elapsed += 1.0f / 60;
      ++frames;
      if (tick.burst) {
        ++bursts;
        // The burst comes with the first tick at or past the end of the flash, so less than a
        // frame late. 0.12 s is 7.2 frames, which makes it the 8th tick, or the 26th after a ghost
        // of 0.3 s.
        EXPECT_GE(transition.elapsed - ghost, 0.12f);
        EXPECT_LT(transition.elapsed - ghost, 0.12f + 1.0f / 60);
        // The bounds enclose the group at rest, from 300 to 380 + 10. The quad without width at
        // 290 must not widen them.
        EXPECT_EQ(*tick.burst, (BreakBounds{300, 100, 90, 12}));
        EXPECT_EQ(transition.second_phase_begun, 1);
      }
      // The tick that ends the transition already reports that there is nothing to draw.
      EXPECT_EQ(tick.draw, transition.active != 0);
    }
    EXPECT_EQ(bursts, 1);
    EXPECT_GE(transition.elapsed, ghost + 0.92f);
    EXPECT_LT(transition.elapsed, ghost + 0.92f + 1.0f / 60);
    EXPECT_FALSE(tick_break_transition(transition, 1.0f / 60).draw);
  }
}

}  // namespace
}  // namespace tessary::fx::animation
