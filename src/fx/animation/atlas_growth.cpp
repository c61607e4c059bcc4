/*
 * Scales the copied uv rectangles in place by the ratio of the atlas edges, so it must run exactly
 * once for each change of size.
 */
#include "fx/animation/atlas_growth.h"

namespace tessary::fx::animation {

namespace {

// Growing from 1024 to 2048 gives a factor of 0.5, and a coordinate of 0.5 becomes 0.25.
void rescale(std::array<float, 4>& uv, float factor) {
  for (float& value : uv) value *= factor;
}

}  // namespace

void rescale_atlas_uvs(AnimationSet& set, BreakTransition& transition, std::uint32_t old_edge,
                       std::uint32_t new_edge) {
  // A new edge of zero would divide by zero; equal edges need no change.
  if (new_edge == 0 || old_edge == new_edge) return;
  const float factor = static_cast<float>(old_edge) / static_cast<float>(new_edge);
  if (set.snapshot) {
    for (GlyphInstance& instance : set.snapshot->instances) rescale(instance.uv, factor);
  }
  for (Animation& animation : set.animations) {
    rescale(animation.from.uv, factor);
    rescale(animation.to.uv, factor);
  }
  for (FadeQuad& fade : set.fades) rescale(fade.instance.uv, factor);
  for (text_layout::GlyphQuad& quad : set.quads) rescale(quad.uv, factor);
  for (BreakGroupQuad& member : transition.group) rescale(member.quad.uv, factor);
  if (transition.ghost) {
    for (text_layout::GlyphQuad& quad : *transition.ghost) rescale(quad.uv, factor);
  }
}

}  // namespace tessary::fx::animation
