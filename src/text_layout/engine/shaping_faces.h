#pragma once
// The shaper's fonts: one HarfBuzz font per face key and optical size, each
// set up once with its variation axes and never changed afterwards. Changing
// the axes of one font per call would cost about a third of the shaping time
// and could not be shared between threads; fonts that are never changed can.

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>

#include <hb.h>

#include "text_layout/engine/face_keys.h"

namespace tessary::text_layout {

class ShapingFaces {
 public:
  // Parses the embedded files and sets up, for each of the eight face keys,
  // its weight (and for Literata the optical size 12). Fatal ("failed to
  // parse font for shaping") when a file does not parse.
  ShapingFaces();
  ~ShapingFaces();
  ShapingFaces(const ShapingFaces&) = delete;
  ShapingFaces& operator=(const ShapingFaces&) = delete;

  // The font for a face key (0..7) at a pixel size: weight 400 or 700 by the
  // key and, for Literata, the optical size clamp(pixel size, 7, 72); Source
  // Code has no optical size, so one font serves every size. Made on first
  // need; safe to call from several threads at once, and the font stays
  // valid and unchanged as long as the faces live. A key above 7 answers the
  // font of key 0.
  hb_font_t* font(std::uint8_t face_key, std::uint32_t pixel_size) const;

  // Whether the face of a key (0..7) has a glyph for a code point, as
  // hb_font_get_nominal_glyph answers for any of its fonts (the character
  // map does not vary with the axes). The code points most text is made of
  // are answered from a table made once, not looked up for every character.
  bool has_glyph(std::uint8_t face_key, char32_t code_point) const;

 private:
  static constexpr std::size_t OPTICAL_SIZES = MAX_OPTICAL_SIZE - MIN_OPTICAL_SIZE + 1;
  // Keys 0..3 per optical size, then keys 4..7.
  mutable std::array<std::array<std::atomic<hb_font_t*>, OPTICAL_SIZES>, 4> literata_{};
  std::array<hb_font_t*, 4> source_code_{};
  // Latin, up to the end of Latin Extended-B.
  static constexpr char32_t TABLED_CODE_POINTS = 0x250;
  std::array<std::bitset<TABLED_CODE_POINTS>, FACE_KEY_COUNT> tabled_glyphs_{};
};

}  // namespace tessary::text_layout
