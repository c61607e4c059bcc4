#pragma once
// The render thread's running glyph animations: each new layout is captured
// and compared with the previous one, the differences start animations, every
// frame ages them and composes the quads to draw, and freshly typed glyphs
// glow for a moment afterwards.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "editor/undo/edit_hint.h"
#include "fx/animation/animation.h"
#include "fx/animation/glyph_instance.h"
#include "text_layout/glyph/glyph_records.h"

namespace tessary::fx::animation {

// A freshly typed glyph's glow, fading over its duration.
struct AfterglowEntry {
  std::uint64_t key = 0;
  std::uint32_t ordinal = 0;
  float duration = 0;
  float elapsed = 0;

  GlyphIdentity identity() const { return {key, ordinal}; }
};

// How far an animated glyph that changes line is drawn from its final y; the
// decorations under it follow.
struct DisplacedGlyph {
  std::uint64_t key = 0;
  float dy = 0;

  bool operator==(const DisplacedGlyph&) const = default;
};

struct AnimationSet {
  std::vector<Animation> animations;
  std::vector<FadeQuad> fades;
  std::vector<text_layout::GlyphQuad> quads;  // the last composition, reused from frame to frame
  std::vector<DisplacedGlyph> displaced;      // its second output
  std::optional<GlyphSnapshot> snapshot;
  // Identity of each animation's glyph to its index, sorted by identity.
  std::vector<KeyedIndex> animation_map;
  // Sorted by identity.
  std::vector<AfterglowEntry> afterglow_map;
  std::array<float, 3> afterglow_color{};
  float afterglow_intensity = 0;
  float momentum = 0;  // 0..1
  // Working space of the composition, kept to avoid allocating every frame.
  std::vector<std::uint32_t> unmatched_animations;
};

// Everything empty; the afterglow colour is the current theme's.
AnimationSet new_animation_set();

// Starts the animations from the previous layout's glyphs to `new_snapshot`'s
// and keeps the new snapshot. The band is [scroll offset, scroll offset +
// viewport height]; `hint` is the edit between the two layouts.
void plan_layout_animations(AnimationSet& set, GlyphSnapshot new_snapshot, const editor::EditHint& hint,
                            float band_top, float band_bottom);

// Ages everything by dt seconds and drops what has ended.
void advance_animations(AnimationSet& set, float dt);

struct ComposedQuads {
  std::span<const text_layout::GlyphQuad> quads;
  std::span<const DisplacedGlyph> displaced;
};

// The glyph quads of this frame in the band: the snapshot's glyphs, animated
// where an animation runs and glowing where an afterglow lasts, then the
// animations of glyphs that left the layout, then the fades.
ComposedQuads compose_animated_quads(AnimationSet& set, float band_top, float band_bottom);

// One quad, or two while a replaced glyph crossfades (the old one first).
struct SampledQuads {
  std::array<text_layout::GlyphQuad, 2> quads{};
  std::uint8_t count = 0;

  std::span<const text_layout::GlyphQuad> view() const { return {quads.data(), count}; }
};
SampledQuads sample_animation(const Animation& animation);

// Back to the state of a new set, keeping the afterglow colour, intensity and
// momentum.
void clear_animations(AnimationSet& set);

// Whether composition has anything to do.
bool has_running_animations(const AnimationSet& set);

}  // namespace tessary::fx::animation
