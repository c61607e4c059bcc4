// Composition of a frame's glyph quads from the snapshot, the running
// animations, the afterglow and the fades.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fx/animation/animation_set.h"

namespace tessary::fx::animation {

namespace {

using text_layout::GlyphQuad;

// Differences below this are treated as no displacement.
constexpr float DISPLACEMENT_THRESHOLD_PX = 0.01f;

float lerp(float a, float b, float e) { return a + e * (b - a); }

// Touching the edge counts as inside: with a band starting at 100, a glyph at y 80 and 20 high is
// still drawn.
bool outside_band(float y, float height, float band_top, float band_bottom) {
  return band_bottom < y || y + height < band_top;
}

GlyphRect lerp_rect(const GlyphRect& a, const GlyphRect& b, float e) {
  return {lerp(a.x, b.x, e), lerp(a.y, b.y, e), lerp(a.width, b.width, e), lerp(a.height, b.height, e)};
}

GlyphRect scale_about_centre(const GlyphRect& rect, float scale) {
  const float cx = rect.x + rect.width / 2;
  const float cy = rect.y + rect.height / 2;
  const float width = rect.width * scale;
  const float height = rect.height * scale;
  return {cx - width / 2, cy - height / 2, width, height};
}

GlyphQuad quad_at(const std::array<float, 4>& color, const std::array<float, 4>& uv, std::uint64_t key,
                  const GlyphRect& rect) {
  return {color, uv, key, rect.x, rect.y, rect.width, rect.height};
}

// An afterglow entry warms its glyph, most at first, easing off to nothing.
void apply_afterglow(const AnimationSet& set, const AfterglowEntry& entry, GlyphQuad& quad) {
  // A duration of zero counts as fully elapsed, which also avoids the division.
  const float progress = entry.duration > 0 ? std::min(entry.elapsed / entry.duration, 1.0f) : 1.0f;
  // Falls steeply at first: halfway through, about 0.29 of the glow is left.
  const float glow = 1 - std::sin(std::numbers::pi_v<float> / 2 * progress);
  // The glow is added to the glyph's own colour, and alpha is left alone.
  for (std::size_t c = 0; c < 3; ++c) quad.color[c] += glow * set.afterglow_color[c];
}

// Until its delay has passed, the glyph is drawn unchanged at full size.
void append_fade(const FadeQuad& fade, float band_top, float band_bottom, std::vector<GlyphQuad>& out) {
  if (fade.finished()) return;
  GlyphRect rect = fade.instance.rect;
  std::array<float, 4> color = fade.instance.color;
  const float t = animation_progress(fade.elapsed, fade.delay, fade.duration);
  if (t > 0) {
    const float e = fade.easing(t);
    // With an end scale of 0.5, half the eased progress draws it at 0.75 of its size.
    rect = scale_about_centre(rect, 1 + (fade.end_scale - 1) * e);
    color[3] = (1 - e) * fade.instance.color[3];
  }
  // Tested after scaling, against the rectangle that is really drawn.
  if (outside_band(rect.y, rect.height, band_top, band_bottom)) return;
  out.push_back(quad_at(color, fade.instance.uv, fade.instance.key, rect));
}

}  // namespace

SampledQuads sample_animation(const Animation& animation) {
  SampledQuads sampled;
  const float t = animation_progress(animation);
  // Both ends return the stored instance itself rather than a blend; this one also covers the
  // delay.
  if (t <= 0) {
    sampled.quads[0] = quad_from_instance(animation.from);
    sampled.count = 1;
    return sampled;
  }
  if (t >= 1) {
    sampled.quads[0] = quad_from_instance(animation.to);
    sampled.count = 1;
    return sampled;
  }
  const float e = ease_animation(animation, t);
  const GlyphInstance& from = animation.from;
  const GlyphInstance& to = animation.to;
  GlyphRect rect = lerp_rect(from.rect, to.rect, e);
  // A glyph that only moves or changes colour needs one quad, as both ends show the same shape.
  if (from.same_glyph(to)) {
    std::array<float, 4> color{};
    for (std::size_t c = 0; c < 3; ++c) color[c] = lerp(from.color[c], to.color[c], e);
    // The back curve can exceed 1: an overshoot of 2 at half time gives 1.125, which would push a
    // glyph fading in from 0 to 1 past full opacity.
    color[3] = std::clamp(lerp(from.color[3], to.color[3], e), 0.0f, 1.0f);
    sampled.quads[0] = quad_at(color, from.uv, animation.key, rect);
    sampled.count = 1;
    return sampled;
  }
  // A replaced glyph: the old one fades out while the new one fades in, both
  // in the same growing and settling rectangle.
  if (animation.pop != 0) rect = scale_about_centre(rect, 1 + animation.pop * std::sin(std::numbers::pi_v<float> * t));
  std::array<float, 4> old_color = from.color;
  // With an eased value of 1.125 the old glyph's factor is -0.125, so its alpha is held at 0, and
  // the new one's is held at 1 below.
  old_color[3] = std::max(0.0f, (1 - e) * from.color[3]);
  std::array<float, 4> new_color = to.color;
  new_color[3] = std::min(1.0f, e * to.color[3]);
  sampled.quads[0] = quad_at(old_color, from.uv, animation.key, rect);
  sampled.quads[1] = quad_at(new_color, to.uv, animation.key, rect);
  sampled.count = 2;
  return sampled;
}

// The returned spans point into set.quads and set.displaced and are valid only until those vectors
// change, for instance in the next composition. Clearing the vectors keeps their memory for reuse.
ComposedQuads compose_animated_quads(AnimationSet& set, float band_top, float band_bottom) {
  set.quads.clear();
  set.displaced.clear();
  set.unmatched_animations.clear();
  if (!set.snapshot) return {set.quads, set.displaced};
  const GlyphSnapshot& snapshot = *set.snapshot;

  // The snapshot, the animation map and the afterglow map are all sorted by
  // glyph identity, so one pass walks the three together.
  const auto& animation_map = set.animation_map;
  const auto& afterglow = set.afterglow_map;
  std::size_t next_animation = 0;
  std::size_t next_glow = 0;
  // Each cursor moves only forward, so the pass is linear. With animations for glyphs 2, 5 and 9
  // and a snapshot of 2 and 9, glyph 5 is passed over on the way to 9 and collected as unmatched.
  for (const KeyedIndex& entry : snapshot.key_map) {
    const GlyphInstance& instance = snapshot.instances[entry.index];
    const AfterglowEntry* glow = nullptr;
    if (next_glow < afterglow.size()) {
      while (next_glow < afterglow.size() && afterglow[next_glow].identity() < entry.identity) ++next_glow;
      if (next_glow < afterglow.size() && afterglow[next_glow].identity() == entry.identity) glow = &afterglow[next_glow];
    }
    const Animation* animation = nullptr;
    while (next_animation < animation_map.size() && animation_map[next_animation].identity < entry.identity) {
      set.unmatched_animations.push_back(animation_map[next_animation++].index);
    }
    if (next_animation < animation_map.size() && animation_map[next_animation].identity == entry.identity) {
      animation = &set.animations[animation_map[next_animation++].index];
    }

    if (animation == nullptr) {
      // Glyphs at rest are tested by their final place, animated ones further down by their
      // current eased place, so a glyph moving into or out of the band is drawn while it is
      // inside.
      if (outside_band(instance.rect.y, instance.rect.height, band_top, band_bottom)) continue;
      GlyphQuad quad = quad_from_instance(instance);
      if (glow != nullptr) apply_afterglow(set, *glow, quad);
      set.quads.push_back(quad);
      continue;
    }
    const float e = ease_animation(*animation, animation_progress(*animation));
    const float y = lerp(animation->from.rect.y, animation->to.rect.y, e);
    const float height = lerp(animation->from.rect.height, animation->to.rect.height, e);
    // Leaving here also reports no displacement for a glyph that is not drawn.
    if (outside_band(y, height, band_top, band_bottom)) continue;
    // A vertical move larger than the glyph's final height counts as a change of line: from y 100
    // to 130 at height 20 does, a shift of 4 does not.
    const bool changes_line = std::fabs(animation->from.rect.y - animation->to.rect.y) > animation->to.rect.height;
    if (changes_line && std::fabs(y - instance.rect.y) > DISPLACEMENT_THRESHOLD_PX) {
      // Measured from the snapshot's position: halfway from 100 to 130 the glyph is at 115, so dy
      // is -15.
      set.displaced.push_back({animation->key, y - instance.rect.y});
    }
    const SampledQuads sampled = sample_animation(*animation);
    for (GlyphQuad quad : sampled.view()) {
      // In a crossfade both quads get the glow, so it does not jump between the glyphs.
      if (glow != nullptr) apply_afterglow(set, *glow, quad);
      set.quads.push_back(quad);
    }
  }
  while (next_animation < animation_map.size()) set.unmatched_animations.push_back(animation_map[next_animation++].index);

  // Animations of glyphs that left the layout are drawn until they end.
  std::sort(set.unmatched_animations.begin(), set.unmatched_animations.end());
  // Sorted by index, these are drawn in the order of set.animations rather than by identity. They
  // take no afterglow and report no displacement.
  for (std::uint32_t index : set.unmatched_animations) {
    const Animation& animation = set.animations[index];
    const float e = ease_animation(animation, animation_progress(animation));
    if (outside_band(lerp(animation.from.rect.y, animation.to.rect.y, e),
                     lerp(animation.from.rect.height, animation.to.rect.height, e), band_top, band_bottom)) {
      continue;
    }
    // Kept in a variable because view() points into its array.
    const SampledQuads sampled = sample_animation(animation);
    set.quads.insert(set.quads.end(), sampled.view().begin(), sampled.view().end());
  }

  // Fades are appended after everything else, and append_fade does its own band test.
  for (const FadeQuad& fade : set.fades) append_fade(fade, band_top, band_bottom, set.quads);
  return {set.quads, set.displaced};
}

}  // namespace tessary::fx::animation
