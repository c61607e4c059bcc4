#pragma once
// Colour blending through HSL along the shorter hue arc, used to move the
// paper, caret glow and afterglow colours from their theme values towards
// their flow values. Components above 1 (HDR theme colours) go through the
// same formulas.

#include "fx/tween/tween.h"

namespace tessary::fx {

// a at t <= 0, b at t >= 1. The result is finite whenever a and b are.
Vec3 lerp_color_hsl(const Vec3& a, const Vec3& b, float t);

}  // namespace tessary::fx
