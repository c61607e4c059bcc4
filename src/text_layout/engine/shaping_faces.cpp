/*
 * Creates the HarfBuzz fonts for every face key and tells which characters each face covers. Faces
 * with an optical size axis get one font per optical size, made on first use and stored in an
 * atomic slot, so that several threads can ask at once without a lock. The other faces have a
 * single font for all sizes. The object owns all of them, and a returned pointer must not outlive
 * it.
 */
#include "text_layout/engine/shaping_faces.h"

#include "text_layout/engine/detail/harfbuzz_fonts.h"

namespace tessary::text_layout {

namespace {
// The optical size the faces are first set up with: the axis default.
constexpr std::uint32_t INITIAL_OPTICAL_SIZE = 12;
}  // namespace

ShapingFaces::ShapingFaces() {
  for (std::uint8_t key = 0; key < FACE_KEY_COUNT; ++key) {
    const FaceKeyFonts fonts = *face_key_fonts(key);
    if (fonts.has_opsz) {
      (void)font(key, INITIAL_OPTICAL_SIZE);
    } else {
      // The keys without the axis start at 4, so key 4 fills slot 0.
      source_code_[key - 4] = detail::make_font(fonts.file, fonts.weight, std::nullopt);
    }
  }
  // A second pass, since font() can serve a key without the axis only once its slot has been
  // filled above.
  for (std::uint8_t key = 0; key < FACE_KEY_COUNT; ++key) {
    hb_font_t* made = font(key, INITIAL_OPTICAL_SIZE);
    for (char32_t code_point = 0; code_point < TABLED_CODE_POINTS; ++code_point) {
      hb_codepoint_t glyph = 0;
      tabled_glyphs_[key][code_point] = hb_font_get_nominal_glyph(made, code_point, &glyph) != 0;
    }
  }
}

bool ShapingFaces::has_glyph(std::uint8_t face_key, char32_t code_point) const {
  if (face_key >= FACE_KEY_COUNT) face_key = 0;
  if (code_point < TABLED_CODE_POINTS) return tabled_glyphs_[face_key][code_point];
  hb_codepoint_t glyph = 0;
  // Coverage is asked of one optical size and taken to hold for all of them.
  return hb_font_get_nominal_glyph(font(face_key, INITIAL_OPTICAL_SIZE), code_point, &glyph) != 0;
}

ShapingFaces::~ShapingFaces() {
  for (auto& sizes : literata_) {
    for (auto& slot : sizes) {
      if (hb_font_t* font = slot.load(std::memory_order_acquire)) hb_font_destroy(font);
    }
  }
  for (hb_font_t* font : source_code_) hb_font_destroy(font);
}

hb_font_t* ShapingFaces::font(std::uint8_t face_key, std::uint32_t pixel_size) const {
  if (face_key >= FACE_KEY_COUNT) face_key = 0;
  if (face_key >= 4) return source_code_[face_key - 4];
  const std::uint32_t optical_size = optical_size_for(pixel_size);
  // Pixel sizes with the same optical size share a font, so the caller has to scale its measures
  // to the pixel size itself.
  std::atomic<hb_font_t*>& slot = literata_[face_key][optical_size - MIN_OPTICAL_SIZE];
  hb_font_t* existing = slot.load(std::memory_order_acquire);
  if (existing != nullptr) return existing;
  const FaceKeyFonts fonts = *face_key_fonts(face_key);
  hb_font_t* made = detail::make_font(fonts.file, fonts.weight, static_cast<float>(optical_size));
  // Two threads may make the same font at once; the first one stored wins.
  if (slot.compare_exchange_strong(existing, made, std::memory_order_acq_rel)) return made;
  hb_font_destroy(made);
  return existing;
}

}  // namespace tessary::text_layout
