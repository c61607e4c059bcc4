#pragma once
// The shaper's fonts: one HarfBuzz font per face key and optical size, each
// set up once with its variation axes and never changed afterwards. Changing
// the axes of one font per call would cost about a third of the shaping time
// and could not be shared between threads; fonts that are never changed can.

#include <array>
#include <atomic>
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

 private:
  static constexpr std::size_t OPTICAL_SIZES = MAX_OPTICAL_SIZE - MIN_OPTICAL_SIZE + 1;
  // Keys 0..3 per optical size, then keys 4..7.
  mutable std::array<std::array<std::atomic<hb_font_t*>, OPTICAL_SIZES>, 4> literata_{};
  std::array<hb_font_t*, 4> source_code_{};
};

}  // namespace tessary::text_layout
