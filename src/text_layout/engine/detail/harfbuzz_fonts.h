#pragma once
// HarfBuzz objects over the embedded files, shared by the shaping faces and
// the metrics of the rasteriser's faces.

#include <cstdint>
#include <optional>
#include <string_view>

#include <hb.h>

#include "text_layout/engine/embedded_fonts.h"

namespace tessary::text_layout::detail {

// Font set-up is a start-up precondition: a failure is logged and ends the
// thread's program through the terminate handler.
[[noreturn]] void font_setup_failed(std::string_view message);

// The parsed face of a file: made once for the process and immutable, so any
// thread may use it. Fatal ("failed to parse font for shaping") when the
// bytes do not parse.
hb_face_t* shared_face(FontFile file);

// HarfBuzz positions are integers in the font's scale: the fonts are scaled
// to this many units per font unit, so that varied advances and offsets keep
// their fractions instead of being rounded to whole font units.
inline constexpr int FONT_UNIT_SUBDIVISIONS = 64;

// A new font of that file with the weight and, when given, the optical size
// set, scaled to FONT_UNIT_SUBDIVISIONS per font unit. The caller owns it
// (hb_font_destroy).
hb_font_t* make_font(FontFile file, float weight, std::optional<float> optical_size);

}  // namespace tessary::text_layout::detail
