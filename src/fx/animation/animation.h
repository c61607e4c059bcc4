#pragma once
// The records of a running glyph animation and of a fading removed glyph, and
// how their progress is eased.

#include <cstdint>

#include "fx/animation/glyph_instance.h"
#include "fx/tween/easing.h"

namespace tessary::fx::animation {

// `kind` 1 eases with the back curve of `overshoot`; any other kind calls
// `easing`.
inline constexpr std::uint32_t EASING_BACK_WITH_OVERSHOOT = 1;

struct Animation {
  std::uint32_t kind = 0;
  float overshoot = 0;
  GlyphInstance from;  // at progress 0
  GlyphInstance to;    // at progress 1
  Easing easing = ease_out_cubic;
  std::uint64_t key = 0;       // the glyph's offset in the newest layout
  std::uint32_t ordinal = 0;   // its rank among that layout's glyphs of the offset
  float delay = 0;             // seconds before it starts
  float duration = 0;          // seconds
  float elapsed = 0;           // seconds since it was created
  float pop = 0;               // while the glyph changes, its size grows by pop × sin(π t)

  GlyphIdentity identity() const { return {key, ordinal}; }
  bool finished() const { return elapsed >= delay + duration; }
};

// A copy of a glyph that left the layout, shrinking to end_scale and fading.
struct FadeQuad {
  Easing easing = ease_out_cubic;
  GlyphInstance instance;
  float end_scale = 1;
  float delay = 0;
  float duration = 0;
  float elapsed = 0;

  bool finished() const { return elapsed >= delay + duration; }
};

// Progress in 0..1: 0 until the delay has passed, then linear over the
// duration.
inline float animation_progress(float elapsed, float delay, float duration) {
  if (elapsed < delay) return 0;
  if (duration <= 0) return 1;
  const float t = (elapsed - delay) / duration;
  return t < 1 ? t : 1;
}

inline float animation_progress(const Animation& animation) {
  return animation_progress(animation.elapsed, animation.delay, animation.duration);
}

// The eased value of a progress; the back curve may overshoot 1.
inline float ease_animation(const Animation& animation, float t) {
  if (animation.kind == EASING_BACK_WITH_OVERSHOOT) {
    const float s = animation.overshoot;
    const float u = t - 1;
    return 1 + (s + 1) * u * u * u + s * u * u;
  }
  return animation.easing(t);
}

}  // namespace tessary::fx::animation
