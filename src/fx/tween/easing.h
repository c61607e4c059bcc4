#pragma once
// Easing curves: each maps progress t in 0..1 to an eased value. They are
// passed and stored as plain function pointers so that a tween stays a plain,
// copyable value.

namespace tessary::fx {

using Easing = float (*)(float);

// Overshoots above 1 (to about 1.1 near t = 0.58) before settling at 1.
float ease_out_back(float t);
float ease_in_out_cubic(float t);
float ease_out_cubic(float t);
// Used to spread stagger delays over a group of glyphs.
float ease_in_out_quad(float t);

}  // namespace tessary::fx
