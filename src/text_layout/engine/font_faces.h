#pragma once
// The rasteriser's faces: FreeType faces over the embedded files, one per
// face key and pixel size, with the variation axes of the key. FreeType faces
// may not be shared between threads, so each thread that needs them (the UI
// thread for metrics, the render thread for metrics and glyph images) owns
// its own FontFaces.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text_layout/engine/face_keys.h"

namespace tessary::text_layout {

// One face at one pixel size, with the metrics layout reads from it.
struct SizedFace {
  FT_Face face = nullptr;
  float ascent = 0;       // px
  float line_height = 0;  // ascent + descent + line gap, px
};

// A face key's file and axis values, and its faces by pixel size (made on
// first need and kept until the FontFaces is dropped).
struct FaceVariant {
  FT_Library library = nullptr;
  FontFile file = FontFile::LiterataUpright;
  float weight = 400;
  bool has_opsz = false;
  std::map<std::uint32_t, SizedFace> by_size;
};

class FontFaces {
 public:
  // Starts FreeType and prepares the eight variants. Fatal when FreeType
  // cannot start or a file cannot be opened.
  FontFaces();
  ~FontFaces();
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;

  // Nothing for a key above 7.
  FaceVariant* variant(std::uint8_t face_key);

 private:
  FT_Library library_ = nullptr;
  std::array<FaceVariant, FACE_KEY_COUNT> variants_{};
};

// The variant's face at a pixel size: weight by the key and, for Literata,
// optical size clamp(pixel size, 7, 72), with the pixel size itself set on
// the face. Made once per size; fatal when FreeType refuses it.
const SizedFace& face_for_size(FaceVariant& variant, std::uint32_t pixel_size);

// (ascent + descent + line gap) of the key's face at that pixel size, in px;
// the pixel size itself for a key without a variant.
float face_line_height(FontFaces& fonts, std::uint8_t face_key, std::uint32_t pixel_size);
// The ascent of the key's face at that pixel size, in px; the pixel size
// itself for a key without a variant.
float face_ascent(FontFaces& fonts, std::uint8_t face_key, std::uint32_t pixel_size);

}  // namespace tessary::text_layout
