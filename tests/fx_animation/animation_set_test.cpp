/*
 * Checks how an AnimationSet turns the differences between glyph layouts into movement,
 * crossfades, fades and afterglow, and composes these into quads. A typical test plants a first
 * layout as the baseline, plans a second one with an edit hint, advances the clock by hand and
 * reads the set's lists or the composed quads. The order matters: a plan compares its snapshot
 * with the one the set already holds. Many expected numbers follow from the fixture's grid, where
 * the glyph of byte n stands at x = 10n and is 8 wide.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fx/animation/animation_set.h"
#include "glyph_fixtures.h"

namespace tessary::fx::animation {
namespace {

using namespace testing;
using text_layout::GlyphQuad;

// A band far taller than the fixture lines, so that culling does not interfere; the culling test
// passes narrow bands of its own.
constexpr float kTop = -1000;
constexpr float kBottom = 100000;

AnimationSet set_with(const std::vector<GlyphInstance>& first) {
  AnimationSet set = new_animation_set();
  set.afterglow_color = {0.5f, 0.25f, 0.125f};
  // This plan only stores the baseline. With nothing to compare against, it starts no animation,
  // and the next plan is the first that can.
  plan_layout_animations(set, snapshot_of(first), editor::EditHint::none(), kTop, kBottom);
  return set;
}

void advance_for(AnimationSet& set, float seconds) {
  // The tolerance absorbs rounding in the summed float: 0.5 s should take 30 steps, and a sum
  // ending just below 0.5 must not add another.
  for (float t = 0; t < seconds - 1e-6f; t += 1.0f / 60) advance_animations(set, 1.0f / 60);
}

// Returns the first match only, although glyphs of one cluster share a key. The pointer leads into
// set.animations, so it must not be kept across a call that changes that list.
const Animation* animation_for(const AnimationSet& set, std::uint64_t key) {
  for (const Animation& animation : set.animations) {
    if (animation.key == key) return &animation;
  }
  return nullptr;
}

// Keeps the drawing order, which the tests rely on when they index the result: in a crossfade the
// old glyph comes before the new one.
std::vector<GlyphQuad> quads_with_key(const ComposedQuads& composed, std::uint64_t key) {
  std::vector<GlyphQuad> found;
  for (const GlyphQuad& quad : composed.quads) {
    if (quad.key == key) found.push_back(quad);
  }
  return found;
}

TEST(AnimationSet, FirstLayoutAndAClearedSetAnimateNothing) {
  AnimationSet set = set_with(line_of(0, 5));
  EXPECT_FALSE(has_running_animations(set));
  EXPECT_EQ(compose_animated_quads(set, kTop, kBottom).quads.size(), 5u);
  clear_animations(set);
  // Clearing drops the baseline too, so even a full change with every glyph 30 px away counts as a
  // first layout. The afterglow colour has to survive.
  plan_layout_animations(set, snapshot_of(shifted(line_of(0, 5), 0, 30)), full_change(), kTop, kBottom);
  EXPECT_FALSE(has_running_animations(set));
  EXPECT_EQ(set.afterglow_color, (std::array<float, 3>{0.5f, 0.25f, 0.125f}));
}

TEST(AnimationSet, ALayoutWithoutDifferencesEndsEverything) {
  AnimationSet set = set_with(line_of(0, 6));
  // Layouts are compared even when no edit is recorded: bytes 3 to 5 vanish here and start the
  // fades still expected after the next plan, which merely moves glyphs.
  plan_layout_animations(set, snapshot_of(line_of(0, 3)), editor::EditHint::none(), kTop, kBottom);
  plan_layout_animations(set, snapshot_of(shifted(line_of(0, 3), 0, 20)), full_change(), kTop, kBottom);
  ASSERT_FALSE(set.animations.empty());
  ASSERT_FALSE(set.fades.empty());
  // Unlike EditHint::none(), this hint yields no differences at all, and running work must then be
  // dropped rather than finished.
  plan_layout_animations(set, snapshot_of(shifted(line_of(0, 3), 0, 50)), no_animation(), kTop, kBottom);
  EXPECT_TRUE(set.animations.empty());
  EXPECT_TRUE(set.fades.empty());
  EXPECT_TRUE(set.animation_map.empty());
  // The new layout is drawn as it is.
  EXPECT_EQ(compose_animated_quads(set, kTop, kBottom).quads[0].x, 50);
}

TEST(AnimationSet, AGlidingGlyphContinuesFromWhereItWasDrawn) {
  struct Row {
    const char* name;
    editor::EditHint first_edit;  // moves byte 5 to the right
    float before_second;          // seconds until the second edit
    bool expect_cubic;
  };
  // A deletion of bytes [0, 3) waits 16 ms before the rest moves.
  const Row rows[] = {
      {"past its delay", full_change(), 0.1f, true},
      {"still waiting", backspace(0, 3), 0.005f, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool deletion = row.first_edit.kind == editor::EditHintKind::Deleted;
    std::vector<GlyphInstance> start = line_of(0, 6);
    AnimationSet set = set_with(start);
    // Byte 5 glides 100 px to the right (and, for the deletion, to byte 2).
    std::vector<GlyphInstance> moved = deletion ? line_of(0, 0) : line_of(0, 5);
    for (GlyphInstance glyph : shifted({start[5]}, deletion ? -3 : 0, 100)) moved.push_back(glyph);
    plan_layout_animations(set, snapshot_of(moved), row.first_edit, kTop, kBottom);
    // With three bytes deleted before it, byte 5 is found under key 2.
    const std::uint64_t key = deletion ? 2 : 5;
    advance_animations(set, row.before_second);
    const GlyphQuad drawn = sample_animation(*animation_for(set, key)).quads[0];

    // Another full change moves it on by 100 px.
    std::vector<GlyphInstance> again = moved;
    again.back().rect.x += 100;
    plan_layout_animations(set, snapshot_of(again), full_change(), kTop, kBottom);
    const Animation* next = animation_for(set, key);
    ASSERT_NE(next, nullptr);
    // The new glide has to start at the drawn x, not at the old target, or the glyph would jump.
    // In the waiting row that is still x = 50, since only 5 of the 16 ms have passed.
    EXPECT_FLOAT_EQ(next->from.rect.x, drawn.x);
    EXPECT_EQ(next->delay, 0);
    // A glyph caught in motion gets the ease-out curve, which sets off at speed; one that has not
    // yet moved gets another curve. Neither waits again.
    EXPECT_EQ(next->easing == &ease_out_cubic, row.expect_cubic);
    EXPECT_EQ(sample_animation(*next).quads[0].x, drawn.x);
  }
}

TEST(AnimationSet, AReplacedGlyphCrossfadesAsTwoQuads) {
  AnimationSet set = set_with(line_of(0, 3));
  std::vector<GlyphInstance> bold = line_of(0, 3);
  // Byte and glyph id stay the same and only the face differs, so the diff reports one replaced
  // glyph instead of a removal and an insertion.
  bold[1].atlas_key.face_key = 1;
  bold[1].uv = {0.5f, 0.5f, 0.6f, 0.6f};
  plan_layout_animations(set, snapshot_of(bold), full_change(), kTop, kBottom);
  advance_animations(set, 0.05f);
  const Animation& animation = *animation_for(set, 1);
  const float e = ease_out_back(animation_progress(animation));
  const std::vector<GlyphQuad> quads = quads_with_key(compose_animated_quads(set, kTop, kBottom), 1);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].uv, line_of(0, 3)[1].uv);
  // ease_out_back overshoots 1 before it settles, and the two opacities add up to 1 only below
  // that point, so the sample must be taken early enough.
  ASSERT_LT(e, 1);
  EXPECT_FLOAT_EQ(quads[0].color[3], 1 - e);
  EXPECT_EQ(quads[1].uv, bold[1].uv);
  EXPECT_FLOAT_EQ(quads[1].color[3], std::min(1.0f, e));
  // Popped about the centre, both in the same rectangle.
  EXPECT_GT(quads[0].width, 8);
  EXPECT_EQ(quads[0].x, quads[1].x);
  EXPECT_FLOAT_EQ(quads[0].x + quads[0].width / 2, 14);
  advance_for(set, 1);
  EXPECT_EQ(quads_with_key(compose_animated_quads(set, kTop, kBottom), 1).size(), 1u);
}

TEST(AnimationSet, AGlyphChangingLineReportsItsDisplacement) {
  std::vector<GlyphInstance> before = line_of(0, 3);
  AnimationSet set = set_with(before);
  std::vector<GlyphInstance> after = before;
  after[2].rect = {0, 40, 8, 16};  // wrapped onto the next line
  after[1].rect.x += 3;            // moved along its line only
  plan_layout_animations(set, snapshot_of(after), full_change(), kTop, kBottom);
  advance_animations(set, 0.1f);
  ComposedQuads composed = compose_animated_quads(set, kTop, kBottom);
  // Byte 1 moves 3 px along x and must not be listed, because only vertical displacement is
  // reported.
  ASSERT_EQ(composed.displaced.size(), 1u);
  EXPECT_EQ(composed.displaced[0].key, 2u);
  // dy is the drawn y minus the y in the layout. The glyph comes down from 0 to 40, so it is
  // negative on the way.
  EXPECT_LT(composed.displaced[0].dy, -0.01f);
  EXPECT_FLOAT_EQ(composed.displaced[0].dy, quads_with_key(composed, 2)[0].y - 40);
  // Eased in and out over 0.25 s: near its end it is within a hundredth of a
  // pixel of its line and no longer reported.
  Animation& animation = set.animations[set.animation_map[1].index];
  // Bytes 1 and 2 are both animated; this confirms that the second map entry leads to byte 2
  // before its clock is set by hand.
  ASSERT_EQ(animation.key, 2u);
  animation.elapsed = 0.9f * animation.duration;
  EXPECT_EQ(compose_animated_quads(set, kTop, kBottom).displaced.size(), 1u);
  animation.elapsed = 0.99f * animation.duration;
  EXPECT_TRUE(compose_animated_quads(set, kTop, kBottom).displaced.empty());
}

TEST(AnimationSet, AnAnimationWhoseGlyphLeftTheLayoutIsDrawnUntilItEnds) {
  AnimationSet set = set_with(line_of(0, 3));
  plan_layout_animations(set, snapshot_of(shifted(line_of(0, 3), 0, 20)), full_change(), kTop, kBottom);
  // The snapshot loses byte 2 while its animation still runs.
  set.snapshot = snapshot_of(shifted(line_of(0, 2), 0, 20));
  advance_animations(set, 0.1f);
  // With byte 2 gone from the snapshot, its quad can come only from the animation.
  EXPECT_EQ(quads_with_key(compose_animated_quads(set, kTop, kBottom), 2).size(), 1u);
  advance_for(set, 0.5f);
  EXPECT_TRUE(quads_with_key(compose_animated_quads(set, kTop, kBottom), 2).empty());
}

TEST(AnimationSet, FadesShrinkAndVanish) {
  AnimationSet set = set_with(line_of(0, 4));
  plan_layout_animations(set, snapshot_of(line_of(0, 3)), backspace(3, 4), kTop, kBottom);
  ASSERT_EQ(set.fades.size(), 1u);
  advance_animations(set, 0.05f);
  const std::vector<GlyphQuad> fading = quads_with_key(compose_animated_quads(set, kTop, kBottom), 3);
  ASSERT_EQ(fading.size(), 1u);
  // 0.05 s is half of the 0.1 s fade, so e = 1 - 0.5^3 = 0.875. That leaves an opacity of 0.125
  // and a width of 8 * (1 - 0.4375) = 4.5, centred at 30 + 4 = 34.
  const float e = ease_out_cubic(0.5f);
  EXPECT_FLOAT_EQ(fading[0].color[3], 1 - e);
  EXPECT_FLOAT_EQ(fading[0].width, 8 * (1 - 0.5f * e));
  EXPECT_FLOAT_EQ(fading[0].x + fading[0].width / 2, 34);
  advance_animations(set, 0.06f);
  EXPECT_TRUE(set.fades.empty());
}

TEST(AnimationSet, AfterglowFollowsItsGlyphs) {
  AnimationSet set = set_with(line_of(0, 6));
  set.afterglow_intensity = 0.5f;
  // Typed "bc" and "e" earlier: bytes 1, 2 and 4 glow.
  set.afterglow_map = {{1, 0, 1, 0}, {2, 0, 1, 0}, {4, 0, 1, 0}};
  struct Row {
    const char* name;
    editor::EditHint hint;
    std::vector<std::uint64_t> glowing;
  };
  // Glows are tied to byte offsets and must follow the text: those before the edit stay, those in
  // the removed range go, and later ones shift by the change in length. Pasting two bytes at 2
  // turns {1, 2, 4} into {1, 4, 6}; typing them adds 2 and 3. A full change leaves the offsets
  // alone, while a missing edit drops them all.
  const Row rows[] = {
      {"deletion of byte 2", backspace(2, 3), {1, 3}},
      {"insertion of two bytes at 2 (glows itself)", typed(2, 2), {1, 2, 3, 4, 6}},
      {"insertion not typed", pasted(2, 2), {1, 4, 6}},
      {"replacement of bytes [3, 5) by one", editor::EditHint::replaced(0, 1, 0, 3, 2, 1), {1, 2}},
      {"full change", full_change(), {1, 2, 4}},
      {"no edit recorded", editor::EditHint::none(), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AnimationSet copy = set;
    plan_layout_animations(copy, snapshot_of(line_of(0, 8)), row.hint, kTop, kBottom);
    std::vector<std::uint64_t> glowing;
    for (const AfterglowEntry& entry : copy.afterglow_map) glowing.push_back(entry.key);
    EXPECT_EQ(glowing, row.glowing);
    for (const AfterglowEntry& entry : copy.afterglow_map) {
      // The planted entries last 1 s, so another duration marks one made by this plan: 0.4 + 0.8 *
      // 0.5 = 0.8 s.
      if (entry.elapsed == 0 && entry.duration != 1) {
        EXPECT_FLOAT_EQ(entry.duration, 0.4f + 0.8f * 0.5f);
      }
    }
  }
}

TEST(AnimationSet, AfterglowWarmsItsGlyphAndFades) {
  AnimationSet set = set_with(line_of(0, 3));
  set.afterglow_intensity = 1;
  std::vector<GlyphInstance> typed_line = line_of(0, 3);
  typed_line.push_back(glyph_at(3, 30));
  plan_layout_animations(set, snapshot_of(typed_line), typed(3, 1), kTop, kBottom);
  ASSERT_EQ(set.afterglow_map.size(), 1u);
  EXPECT_FLOAT_EQ(set.afterglow_map[0].duration, 1.2f);
  advance_animations(set, 0.4f);  // the rise has ended, the glow lasts
  EXPECT_TRUE(set.animations.empty());
  const std::vector<GlyphQuad> glowing = quads_with_key(compose_animated_quads(set, kTop, kBottom), 3);
  ASSERT_EQ(glowing.size(), 1u);
  // A third of the 1.2 s has passed, and sin(30 degrees) = 0.5 leaves half the glow. Red rises by
  // 0.5 * 0.5 to 0.35 and blue by 0.5 * 0.125 to 0.3625, using the colour from set_with.
  const float glow = 1 - std::sin(3.14159265f / 2 * (0.4f / 1.2f));
  EXPECT_NEAR(glowing[0].color[0], 0.1f + glow * 0.5f, 1e-5f);
  EXPECT_NEAR(glowing[0].color[2], 0.3f + glow * 0.125f, 1e-5f);
  EXPECT_EQ(quads_with_key(compose_animated_quads(set, kTop, kBottom), 2)[0].color[0], 0.1f);
  advance_animations(set, 0.8f);
  EXPECT_FALSE(has_running_animations(set));
}

// Two glyphs sharing one offset (a letter and a combining mark without a
// precomposed form) both animate; each is drawn once, as itself.
TEST(AnimationSet, EveryGlyphOfAClusterAnimatesAsItself) {
  std::vector<GlyphInstance> before = {glyph_at(0, 0), glyph_at(1, 10, 0, 500), glyph_at(1, 12, 0, 501)};
  AnimationSet set = set_with(before);
  std::vector<GlyphInstance> after = {glyph_at(0, 0), glyph_at(1, 10, 0, 77)};
  for (GlyphInstance glyph : shifted({before[1], before[2]}, 1, 10)) after.push_back(glyph);
  plan_layout_animations(set, snapshot_of(after), typed(1, 1), kTop, kBottom);
  ASSERT_NE(animation_for(set, 2), nullptr);
  EXPECT_EQ(set.animations.size(), 3u);  // the rise and both glyphs of the cluster
  advance_animations(set, 0.02f);
  const std::vector<GlyphQuad> cluster = quads_with_key(compose_animated_quads(set, kTop, kBottom), 2);
  // Both glyphs now carry byte 2 and head for x = 20 and 22. Matching by key alone would let one
  // animation stand in for both.
  ASSERT_EQ(cluster.size(), 2u);
  EXPECT_EQ(cluster[0].uv, before[1].uv);
  EXPECT_EQ(cluster[1].uv, before[2].uv);
  EXPECT_GT(cluster[0].x, 10);
  EXPECT_LT(cluster[0].x, 20);
  EXPECT_GT(cluster[1].x, 12);
  EXPECT_LT(cluster[1].x, 22);
}

TEST(AnimationSet, CompositionCullsToTheBand) {
  std::vector<GlyphInstance> lines;
  for (std::uint64_t i = 0; i < 10; ++i) lines.push_back(glyph_at(i, 0, 20 * static_cast<float>(i)));
  AnimationSet set = set_with(lines);
  // The rows at y = 20, 40 and 60 count: the first reaches down to the band, and the last starts
  // exactly on its bottom edge, which is still inside.
  EXPECT_EQ(compose_animated_quads(set, 36, 60).quads.size(), 3u);
  EXPECT_TRUE(compose_animated_quads(set, 500, 600).quads.empty());
}

}  // namespace
}  // namespace tessary::fx::animation
