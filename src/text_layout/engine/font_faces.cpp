#include "text_layout/engine/font_faces.h"

#include <vector>

#include FT_MULTIPLE_MASTERS_H
#include <span>
#include <hb-ot.h>

#include "text_layout/engine/detail/harfbuzz_fonts.h"

namespace tessary::text_layout {

namespace {

// A HarfBuzz font at the variant's axis values for that pixel size: the
// shaper's view of the face, from which the FreeType face takes its
// coordinates and its metrics.
hb_font_t* shaper_view(const FaceVariant& variant, std::uint32_t pixel_size) {
  std::optional<float> optical_size;
  if (variant.has_opsz) optical_size = static_cast<float>(optical_size_for(pixel_size));
  return detail::make_font(variant.file, variant.weight, optical_size);
}

// The metrics of the face at its axis values, from the same tables HarfBuzz
// shapes with (their variations included), so line heights agree with the
// shaped advances.
void read_metrics(hb_font_t* font, std::uint32_t pixel_size, SizedFace& sized) {
  hb_position_t ascender = 0, descender = 0, line_gap = 0;
  hb_ot_metrics_get_position_with_fallback(font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
  hb_ot_metrics_get_position_with_fallback(font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
  hb_ot_metrics_get_position_with_fallback(font, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &line_gap);
  int x_scale = 0, y_scale = 0;
  hb_font_get_scale(font, &x_scale, &y_scale);
  const float scale = static_cast<float>(pixel_size) / static_cast<float>(y_scale);
  // HarfBuzz reports the descender below the baseline as negative.
  sized.ascent = static_cast<float>(ascender) * scale;
  sized.line_height = static_cast<float>(ascender - descender + line_gap) * scale;
}

// The face at the same normalised axis coordinates as the shaper's font.
// Setting the design values on FreeType instead would normalise them with
// more precision than the font format keeps (HarfBuzz rounds to 2.14, as the
// format says), and near a region boundary of the variations some advances
// would then differ by a font unit from the shaped ones.
FT_Face open_face(const FaceVariant& variant, hb_font_t* font, std::uint32_t pixel_size) {
  const bool italic = variant.file == FontFile::LiterataItalic || variant.file == FontFile::SourceCodeItalic;
  std::span<const unsigned char> bytes = embedded_font(variant.file);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(variant.library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
    detail::font_setup_failed(italic ? "failed to create font file for italic variant"
                                     : "failed to create font file for upright variant");
  }
  const char* axis_failure = variant.has_opsz ? "failed to create FreeType face with axis values"
                                              : "failed to create FreeType face with weight axis";
  unsigned count = 0;
  const int* normalized = hb_font_get_var_coords_normalized(font, &count);
  std::vector<FT_Fixed> coordinates(count);
  // 2.14 fixed point to 16.16.
  for (unsigned index = 0; index < count; ++index) coordinates[index] = static_cast<FT_Fixed>(normalized[index]) * 4;
  if (count == 0 || FT_Set_Var_Blend_Coordinates(face, count, coordinates.data()) != 0) {
    detail::font_setup_failed(axis_failure);
  }
  // FreeType takes no size of 0; such a face draws nothing anyway.
  if (FT_Set_Pixel_Sizes(face, 0, pixel_size == 0 ? 1 : pixel_size) != 0) detail::font_setup_failed(axis_failure);
  return face;
}

}  // namespace

FontFaces::FontFaces() {
  if (FT_Init_FreeType(&library_) != 0) detail::font_setup_failed("failed to initialise the FreeType library");
  for (std::uint8_t key = 0; key < FACE_KEY_COUNT; ++key) {
    const FaceKeyFonts fonts = *face_key_fonts(key);
    variants_[key] = FaceVariant{library_, fonts.file, fonts.weight, fonts.has_opsz, {}};
  }
}

FontFaces::~FontFaces() {
  for (FaceVariant& variant : variants_) {
    for (auto& [size, sized] : variant.by_size) FT_Done_Face(sized.face);
  }
  FT_Done_FreeType(library_);
}

FaceVariant* FontFaces::variant(std::uint8_t face_key) {
  if (face_key >= FACE_KEY_COUNT) return nullptr;
  return &variants_[face_key];
}

const SizedFace& face_for_size(FaceVariant& variant, std::uint32_t pixel_size) {
  auto found = variant.by_size.find(pixel_size);
  if (found != variant.by_size.end()) return found->second;
  SizedFace sized;
  hb_font_t* font = shaper_view(variant, pixel_size);
  sized.face = open_face(variant, font, pixel_size);
  read_metrics(font, pixel_size, sized);
  hb_font_destroy(font);
  return variant.by_size.emplace(pixel_size, sized).first->second;
}

float face_line_height(FontFaces& fonts, std::uint8_t face_key, std::uint32_t pixel_size) {
  FaceVariant* variant = fonts.variant(face_key);
  if (variant == nullptr) return static_cast<float>(pixel_size);
  return face_for_size(*variant, pixel_size).line_height;
}

float face_ascent(FontFaces& fonts, std::uint8_t face_key, std::uint32_t pixel_size) {
  FaceVariant* variant = fonts.variant(face_key);
  if (variant == nullptr) return static_cast<float>(pixel_size);
  return face_for_size(*variant, pixel_size).ascent;
}

}  // namespace tessary::text_layout
