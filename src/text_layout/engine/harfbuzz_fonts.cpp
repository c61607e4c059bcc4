/*
 * Turns the font files embedded in the program into the HarfBuzz objects that shaping needs. The
 * first request for a face parses all the files into one shared table, and later requests only
 * index it; each font built on a face adds its own scale and variation axes. A face that cannot be
 * parsed or a font that cannot be created ends the program, so callers have no error to handle.
 */
#include "text_layout/engine/detail/harfbuzz_fonts.h"

#include <array>
#include <exception>
#include <string>

#include "core/log.h"

namespace tessary::text_layout::detail {

namespace {

constexpr const char* LOG_TARGET = "tessary::text_layout::fonts";

// The four faces, parsed on first use. They are never released: every thread
// may shape until the program ends.
struct SharedFaces {
  std::array<hb_face_t*, FONT_FILE_COUNT> faces{};
  SharedFaces() {
    for (std::size_t index = 0; index < FONT_FILE_COUNT; ++index) {
      std::span<const unsigned char> bytes = embedded_font(static_cast<FontFile>(index));
      hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                       nullptr);
      hb_face_t* face = hb_face_create(blob, 0);
      // The face holds its own reference to the blob, so this drops only the local one.
      hb_blob_destroy(blob);
      // HarfBuzz returns an empty face rather than null for unusable data, so having no glyphs is
      // the sign of failure.
      if (hb_face_get_glyph_count(face) == 0) font_setup_failed("failed to parse font for shaping");
      hb_face_make_immutable(face);
      faces[index] = face;
    }
  }
  ~SharedFaces() {
    for (hb_face_t* face : faces) hb_face_destroy(face);
  }
};

}  // namespace

void font_setup_failed(std::string_view message) {
  log::get(LOG_TARGET)->critical("{}", message);
  std::terminate();
}

hb_face_t* shared_face(FontFile file) {
  static const SharedFaces shared;
  return shared.faces[static_cast<std::size_t>(file)];
}

hb_font_t* make_font(FontFile file, float weight, std::optional<float> optical_size) {
  hb_face_t* face = shared_face(file);
  hb_font_t* font = hb_font_create(face);
  if (font == hb_font_get_empty()) font_setup_failed("failed to parse font for shaping");
  // Positions come out in fractions of a font unit: with 1000 units per em and 64 subdivisions the
  // scale would be 64000.
  const int scale = static_cast<int>(hb_face_get_upem(face)) * FONT_UNIT_SUBDIVISIONS;
  hb_font_set_scale(font, scale, scale);
  std::array<hb_variation_t, 2> variations{};
  unsigned count = 0;
  variations[count++] = {HB_TAG('w', 'g', 'h', 't'), weight};
  if (optical_size) variations[count++] = {HB_TAG('o', 'p', 's', 'z'), *optical_size};
  hb_font_set_variations(font, variations.data(), count);
  hb_font_make_immutable(font);
  return font;
}

}  // namespace tessary::text_layout::detail
