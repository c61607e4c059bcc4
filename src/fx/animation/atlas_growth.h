#pragma once
// When the glyph atlas doubles its edge, its entries' uv rectangles are
// rescaled to the new texture; every uv the animations copied out of it must
// follow, or the glyphs they draw sample the wrong texels until they end.

#include <cstdint>

#include "fx/animation/animation_set.h"
#include "fx/animation/break_transition.h"

namespace tessary::fx::animation {

// Multiplies every held uv rectangle by old_edge / new_edge, exactly as the
// atlas rescales its entries: the snapshot, the running animations and fades,
// the last composition, and the break line's group and ghost.
void rescale_atlas_uvs(AnimationSet& set, BreakTransition& transition, std::uint32_t old_edge,
                       std::uint32_t new_edge);

}  // namespace tessary::fx::animation
