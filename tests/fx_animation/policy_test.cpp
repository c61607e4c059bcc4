/*
 * Runs hand-made before and after lines through the diff and the animation planner, then checks
 * which glyphs move, fade or rise, and with what delay, duration and easing. Most tests go through
 * plan_edit, which passes one hint to both stages, so the plan is checked together with the ops
 * that led to it. The glide stagger test calls its planner directly with index pairs. Times are in
 * seconds; 0.008 per rank and a cap of 0.45 recur throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fx/animation/diff.h"
#include "fx/animation/policy.h"
#include "glyph_fixtures.h"

namespace tessary::fx::animation {
namespace {

using namespace testing;
using Kind = GlyphDiffKind;

// A band far larger than any fixture line, so that no glyph is left out for its position unless a
// test passes its own band.
constexpr float kTop = -1000;
constexpr float kBottom = 100000;

struct Planned {
  std::vector<GlyphDiffOp> ops;
  AnimationPlan plan;
};

// The snapshots are locals and gone when the caller reads the result, so whatever the tests read
// from the plan has to outlive them. The final 1.5f is the overshoot that the typed character test
// finds again in its rise.
Planned plan_edit(const std::vector<GlyphInstance>& old_glyphs, const std::vector<GlyphInstance>& new_glyphs,
                  const editor::EditHint& hint, float top = kTop, float bottom = kBottom) {
  const GlyphSnapshot before = snapshot_of(old_glyphs);
  const GlyphSnapshot after = snapshot_of(new_glyphs);
  Planned planned;
  planned.ops = diff_layout_glyphs(before, after, hint);
  planned.plan = plan_animations(planned.ops, before, after, hint, top, bottom, 1.5f);
  return planned;
}

// Returns pointers into plan.animations, so the plan must outlive the result and stay unchanged;
// don't pass a temporary and keep the pointers. Keys are new offsets: after one byte typed at 3, a
// first_key of 4 skips the typed glyph and leaves those behind it.
std::vector<const Animation*> animations_from(const AnimationPlan& plan, std::uint64_t first_key) {
  std::vector<const Animation*> found;
  for (const Animation& animation : plan.animations) {
    if (animation.key >= first_key) found.push_back(&animation);
  }
  return found;
}

TEST(AnimationPolicy, TypedCharacterRisesAndTheRestOfTheLineSlides) {
  // "abcdef" with X typed at byte 3.
  std::vector<GlyphInstance> after = line_of(0, 3);
  // Id 999 lies outside the 100 to 105 of the old line, so the typed glyph can't be paired with an
  // old one.
  after.push_back(glyph_at(3, 30, 0, 999));
  for (GlyphInstance glyph : shifted(line_of(3, 3), 1, 10)) after.push_back(glyph);
  const Planned typed_in = plan_edit(line_of(0, 6), after, typed(3, 1));
  // One insertion and three moves. Glyphs 0 to 2 stand before the edit, are unchanged and get no
  // op.
  ASSERT_EQ(typed_in.ops.size(), 4u);
  EXPECT_EQ(typed_in.ops[0], (GlyphDiffOp{Kind::Inserted, 3, 0}));
  const Animation& rise = typed_in.plan.animations.front();
  EXPECT_EQ(rise.key, 3u);
  EXPECT_EQ(rise.kind, EASING_BACK_WITH_OVERSHOOT);
  EXPECT_FLOAT_EQ(rise.overshoot, 1.5f);
  EXPECT_EQ(rise.delay, 0);
  EXPECT_FLOAT_EQ(rise.duration, 0.25f);
  // It grows from half size about its own centre, from transparent.
  EXPECT_EQ(rise.from.color[3], 0);
  // The final rect is 8 by 16 at (30, 0). Half of that is 4 by 8, and keeping the centre adds a
  // quarter of the size to each origin: 30 + 2 = 32 and 0 + 4 = 4.
  EXPECT_FLOAT_EQ(rise.from.rect.x, 32);
  EXPECT_FLOAT_EQ(rise.from.rect.width, 4);
  EXPECT_FLOAT_EQ(rise.from.rect.y, 4);
  EXPECT_FLOAT_EQ(rise.from.rect.height, 8);
  const auto moved = animations_from(typed_in.plan, 4);
  ASSERT_EQ(moved.size(), 3u);
  for (const Animation* animation : moved) {
    EXPECT_FLOAT_EQ(animation->duration, 0.05f);
    EXPECT_EQ(animation->delay, 0);
    EXPECT_EQ(animation->easing, &ease_in_out_cubic);
  }

  // The line rewraps: its last glyph drops to the next line.
  after.back().rect = {0, 20, 8, 16};
  // Only the last glyph changes line, yet the longer 0.4 s is expected of all the glyphs behind
  // the edit, so the duration is chosen for the group and not glyph by glyph.
  const Planned rewrapped = plan_edit(line_of(0, 6), after, typed(3, 1));
  for (const Animation* animation : animations_from(rewrapped.plan, 4)) {
    EXPECT_FLOAT_EQ(animation->duration, 0.4f);
  }
}

TEST(AnimationPolicy, InsertedGlyphsAreStaggered) {
  const std::vector<GlyphInstance> inserted = line_of(0, 100);
  struct Row {
    const char* name;
    editor::EditHint hint;
    float middle_delay;  // of rank 50
    float last_delay;
  };
  // Ranks run from 0 to 99, so 8 ms each would end at 0.792 s. The paste squeezes that into 0.45 s
  // and eases the rank's share, here 50/99, while typing keeps rank × 0.008: 50 gives 0.4.
  const Row rows[] = {
      {"pasted: eased over the capped spread", pasted(0, 100), 0.45f * ease_in_out_quad(50.0f / 99), 0.45f},
      {"typed: 8 ms each, not capped", typed(0, 100), 0.4f, 0.792f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Planned planned = plan_edit({}, inserted, row.hint);
    // The count is asserted first because the checks below index the list by rank, which also
    // requires the insertions to be planned in text order.
    ASSERT_EQ(planned.plan.animations.size(), 100u);
    EXPECT_EQ(planned.plan.animations[0].delay, 0);
    EXPECT_FLOAT_EQ(planned.plan.animations[50].delay, row.middle_delay);
    EXPECT_FLOAT_EQ(planned.plan.animations[99].delay, row.last_delay);
  }
}

// Each row deletes from byte 2 of a six glyph line. The flag in the hint sets the direction of the
// fades, and the glyphs behind the gap wait until the last fade starts.
TEST(AnimationPolicy, DeletionFadesThenTheRestFollows) {
  struct Row {
    const char* name;
    editor::EditHint hint;
    std::vector<std::pair<std::uint64_t, float>> fades;  // (old offset, delay) in order
    float move_delay;
  };
  const Row rows[] = {
      {"Backspace over three glyphs: right to left",
       backspace(2, 5),
       {{4, 0.0f}, {3, 0.008f}, {2, 0.016f}},
       0.016f},
      {"Delete over three glyphs: left to right",
       editor::EditHint::deleted(2, 5, 0, 0, false),
       {{2, 0.0f}, {3, 0.008f}, {4, 0.016f}},
       0.016f},
      {"one glyph", backspace(2, 3), {{2, 0.0f}}, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The exclusive end of the deleted range. With end 5, only old glyph 5 survives behind the gap
    // and takes offset 2; with end 3, old glyphs 3 to 5 become 2 to 4.
    const std::uint64_t end = row.hint.words[1];
    std::vector<GlyphInstance> after = line_of(0, 2);
    for (GlyphInstance glyph : shifted(line_of(end, 6 - end), -static_cast<std::int64_t>(end - 2),
                                       -10 * static_cast<float>(end - 2))) {
      after.push_back(glyph);
    }
    const Planned planned = plan_edit(line_of(0, 6), after, row.hint);
    ASSERT_EQ(planned.plan.fades.size(), row.fades.size());
    for (std::size_t i = 0; i < row.fades.size(); ++i) {
      const FadeQuad& fade = planned.plan.fades[i];
      // A fading glyph has no place in the new text, so its key is still the old offset.
      EXPECT_EQ(fade.instance.key, row.fades[i].first);
      EXPECT_FLOAT_EQ(fade.delay, row.fades[i].second);
      EXPECT_FLOAT_EQ(fade.duration, 0.1f);
      EXPECT_FLOAT_EQ(fade.end_scale, 0.5f);
      EXPECT_EQ(fade.easing, &ease_out_cubic);
    }
    ASSERT_FALSE(planned.plan.animations.empty());
    for (const Animation& animation : planned.plan.animations) {
      // One shared delay with no stagger, equal to that of the last fade: three fades give 2 ×
      // 0.008 = 0.016. The move starts with that fade and doesn't wait out its 0.1 s.
      EXPECT_FLOAT_EQ(animation.delay, row.move_delay);
      EXPECT_FLOAT_EQ(animation.duration, 0.4f);
    }
  }
}

TEST(AnimationPolicy, RestyledGlyphFadesToItsNewColour) {
  std::vector<GlyphInstance> after = line_of(0, 3);
  // A change this small in a single channel must still count as a restyle, while glyphs 0 and 2
  // must get no animation.
  after[1].color[0] += 0.002f;
  const Planned planned = plan_edit(line_of(0, 3), after, full_change());
  ASSERT_EQ(planned.plan.animations.size(), 1u);
  const Animation& animation = planned.plan.animations[0];
  EXPECT_EQ(animation.key, 1u);
  EXPECT_EQ(animation.kind, 0u);
  EXPECT_EQ(animation.easing, &ease_out_cubic);
  EXPECT_FLOAT_EQ(animation.duration, 0.4f);
  EXPECT_EQ(animation.delay, 0);
}

// Removed glyphs of hints without an edit position vanish all at once without
// shrinking; a full change fades nothing.
TEST(AnimationPolicy, RemovedGlyphsWithoutAnEditPosition) {
  const std::vector<GlyphInstance> before = line_of(0, 4);
  const std::vector<GlyphInstance> after = line_of(0, 2);
  // The same removal is planned twice, and only the hint differs: none() fades both glyphs at full
  // scale, where a deletion would shrink them to half.
  const Planned unknown = plan_edit(before, after, editor::EditHint::none());
  ASSERT_EQ(unknown.plan.fades.size(), 2u);
  for (const FadeQuad& fade : unknown.plan.fades) {
    EXPECT_EQ(fade.end_scale, 1.0f);
    EXPECT_EQ(fade.delay, 0);
    EXPECT_FLOAT_EQ(fade.duration, 0.1f);
  }
  EXPECT_TRUE(plan_edit(before, after, full_change()).plan.fades.empty());
}

TEST(AnimationPolicy, OnlyGlyphsTouchingTheBandAreAnimated) {
  // Five glyphs of 16 px height at y = 0, 20, ...; band [36, 60].
  std::vector<GlyphInstance> before;
  for (std::uint64_t i = 0; i < 5; ++i) before.push_back(glyph_at(i, 0, 20 * static_cast<float>(i)));
  // All five glyphs move 5 px sideways and keep their offsets and heights, so the band alone
  // decides which are animated. Glyph 0 ends at 16 and glyph 4 starts at 80, both clear of it.
  std::vector<GlyphInstance> after = shifted(before, 0, 5);
  const Planned planned = plan_edit(before, after, full_change(), 36, 60);
  std::vector<std::uint64_t> keys;
  for (const Animation& animation : planned.plan.animations) keys.push_back(animation.key);
  // Sorted so that the check doesn't depend on the order in which the plan lists its animations.
  std::sort(keys.begin(), keys.end());
  // Glyph 1 ends at y = 36 (touches the top), glyph 3 starts at 60 (touches the bottom).
  EXPECT_EQ(keys, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST(AnimationPolicy, GlideStaggerIsCapped) {
  // 57 and 58 lie on either side of the cap: 56 × 0.008 = 0.448 stays below 0.45, while 57 × 0.008
  // = 0.456 exceeds it.
  for (std::size_t pairs : {std::size_t{2}, std::size_t{57}, std::size_t{58}, std::size_t{2500}}) {
    SCOPED_TRACE(pairs);
    std::vector<GlyphInstance> before;
    std::vector<GlyphInstance> after;
    for (std::size_t i = 0; i < pairs; ++i) {
      before.push_back(glyph_at(i, static_cast<float>(i) * 10, 0));
      GlyphInstance bold = before.back();
      bold.atlas_key.face_key = 1;
      bold.rect.height = 18;  // grows: eased with the back curve, ordered by the new x
      after.push_back(bold);
    }
    // Pairs of old and new index. They are equal here because each bold glyph replaces the one at
    // its own place.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> replaced;
    for (std::size_t i = 0; i < pairs; ++i) replaced.emplace_back(i, i);
    std::vector<Animation> animations;
    const GlideResult glide = plan_glide_animations(replaced, before, after, animations);
    EXPECT_FALSE(glide.shrink);
    const float uncapped = 0.008f * static_cast<float>(pairs - 1);
    EXPECT_FLOAT_EQ(glide.stagger, std::min(uncapped, 0.45f));
    float latest = 0;
    for (const Animation& animation : animations) {
      latest = std::max(latest, animation.delay);
      EXPECT_LE(animation.delay, 0.45f);
      EXPECT_FLOAT_EQ(animation.pop, 0.27f);
      EXPECT_FLOAT_EQ(animation.duration, 0.25f);
      EXPECT_EQ(animation.easing, &ease_out_back);
    }
    // Together with the bound inside the loop, this shows that the last glyph lands exactly on the
    // stagger, capped or not.
    EXPECT_FLOAT_EQ(latest, std::min(0.008f * static_cast<float>(pairs - 1), 0.45f));
    if (pairs <= 57) {
      EXPECT_FLOAT_EQ(animations[pairs - 1].delay, 0.008f * static_cast<float>(pairs - 1));
    }
  }
}

TEST(AnimationPolicy, FullChangeMovesUpAfterTheGlideStagger) {
  // Bold over 100 glyphs of the first line, and the second line moved up.
  std::vector<GlyphInstance> before;
  std::vector<GlyphInstance> after;
  for (std::uint64_t i = 0; i < 100; ++i) {
    before.push_back(glyph_at(i, 10 * static_cast<float>(i), 0));
    GlyphInstance bold = before.back();
    // Only the face changes and the rect stays, so these glyphs glide in place. A hundred of them
    // would need 0.792 s, which puts the stagger at its cap of 0.45.
    bold.atlas_key.face_key = 1;
    after.push_back(bold);
  }
  before.push_back(glyph_at(100, 0, 40));
  after.push_back(glyph_at(100, 0, 20));
  const Planned up = plan_edit(before, after, full_change());
  // Relies on the moved glyph being planned after the glides; the assertion on its key catches a
  // change of that order.
  const Animation& moved = up.plan.animations.back();
  ASSERT_EQ(moved.key, 100u);
  EXPECT_FLOAT_EQ(moved.delay, 0.45f);
  EXPECT_FLOAT_EQ(moved.duration, 0.4f);

  // From y 40 to 60. A downward move must not wait for the glides, and it is shorter than the
  // upward one.
  after.back().rect.y = 60;  // moved down instead
  const Planned moved_down = plan_edit(before, after, full_change());
  const Animation& down = moved_down.plan.animations.back();
  EXPECT_EQ(down.delay, 0);
  EXPECT_FLOAT_EQ(down.duration, 0.25f);
}

}  // namespace
}  // namespace tessary::fx::animation
