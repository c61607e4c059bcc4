#pragma once
// The animation policy: which animation each difference between two layouts
// gets, with its timing. Typed letters rise in, deleted ones shrink away,
// glyphs that moved glide, recoloured ones fade to their new colour and
// replaced ones (a bold toggle) pop.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "editor/undo/edit_hint.h"
#include "fx/animation/animation.h"
#include "fx/animation/diff.h"

namespace tessary::fx::animation {

struct AnimationPlan {
  std::vector<Animation> animations;
  std::vector<FadeQuad> fades;
};

// The longest stagger a group of glyphs waits for: a screenful of glyphs
// otherwise stays half-changed for many seconds.
inline constexpr float MAX_STAGGER_S = 0.45f;
inline constexpr float STAGGER_STEP_S = 0.008f;

// Keeps only the ops whose glyphs touch the band [band_top, band_bottom];
// `overshoot` is the back curve's for typed insertions.
AnimationPlan plan_animations(std::span<const GlyphDiffOp> ops, const GlyphSnapshot& old_snapshot,
                              const GlyphSnapshot& new_snapshot, const editor::EditHint& hint, float band_top,
                              float band_bottom, float overshoot);

// Fades the removed old glyphs, staggered left to right or right to left
// (`right_to_left`); returns the stagger's spread in seconds.
float plan_fade_out(std::span<const std::uint64_t> removed, std::span<const GlyphInstance> old_instances,
                    bool right_to_left, std::vector<FadeQuad>& fades);

struct GlideResult {
  bool shrink = false;  // the first pair got smaller
  float stagger = 0;    // the delay of the last pair, in seconds
};

// Glides replaced (old, new) pairs from their old glyph to their new one.
GlideResult plan_glide_animations(std::span<const std::pair<std::uint64_t, std::uint64_t>> pairs,
                                  std::span<const GlyphInstance> old_instances,
                                  std::span<const GlyphInstance> new_instances, std::vector<Animation>& animations);

}  // namespace tessary::fx::animation
