// The faces of the shaper and of the rasteriser: the file and axis values of
// each face key, read back from the objects themselves, and the agreement of
// their advances (the two draw the same glyph ids at the same places).

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include <hb-ot.h>

#include "text_layout/engine/font_faces.h"
#include "text_layout/engine/shaping_faces.h"

#include FT_MULTIPLE_MASTERS_H

namespace tessary::text_layout {
namespace {

constexpr hb_tag_t kWeight = HB_TAG('w', 'g', 'h', 't');
constexpr hb_tag_t kOpticalSize = HB_TAG('o', 'p', 's', 'z');

// The design value of one axis of a HarfBuzz font, if its face has the axis.
std::optional<float> hb_axis_value(hb_font_t* font, hb_tag_t tag) {
  hb_ot_var_axis_info_t info{};
  hb_face_t* face = hb_font_get_face(font);
  unsigned count = 0;
  const float* coordinates = hb_font_get_var_coords_design(font, &count);
  const unsigned axes = hb_ot_var_get_axis_count(face);
  for (unsigned index = 0; index < axes; ++index) {
    unsigned one = 1;
    hb_ot_var_get_axis_infos(face, index, &one, &info);
    if (info.tag == tag) return index < count ? coordinates[index] : info.default_value;
  }
  return std::nullopt;
}

// The design value of one axis of a FreeType face, if it has the axis.
std::optional<float> ft_axis_value(FT_Face face, FT_ULong tag) {
  FT_MM_Var* axes = nullptr;
  if (FT_Get_MM_Var(face, &axes) != 0) return std::nullopt;
  std::array<FT_Fixed, 8> coordinates{};
  std::optional<float> value;
  if (FT_Get_Var_Design_Coordinates(face, axes->num_axis, coordinates.data()) == 0) {
    for (FT_UInt index = 0; index < axes->num_axis; ++index) {
      if (axes->axis[index].tag == tag) value = static_cast<float>(coordinates[index]) / 65536.0f;
    }
  }
  FT_Done_MM_Var(face->glyph->library, axes);
  return value;
}

const unsigned char* hb_font_bytes(hb_font_t* font) {
  hb_blob_t* blob = hb_face_reference_blob(hb_font_get_face(font));
  const auto* data = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob, nullptr));
  hb_blob_destroy(blob);
  return data;
}

struct FaceRow {
  std::uint8_t key;
  FontFile file;
  float weight;
  bool has_opsz;
};

constexpr std::array<FaceRow, 8> kFaceTable{{
    {0, FontFile::LiterataUpright, 400, true},
    {1, FontFile::LiterataUpright, 700, true},
    {2, FontFile::LiterataItalic, 400, true},
    {3, FontFile::LiterataItalic, 700, true},
    {4, FontFile::SourceCodeUpright, 400, false},
    {5, FontFile::SourceCodeUpright, 700, false},
    {6, FontFile::SourceCodeItalic, 400, false},
    {7, FontFile::SourceCodeItalic, 700, false},
}};

struct SizeRow {
  std::uint32_t pixel_size;
  float optical_size;
};
// Below, inside and above the optical-size axis.
constexpr std::array<SizeRow, 3> kSizes{{{5, 7}, {18, 18}, {100, 72}}};

TEST(Faces, EachKeyHasItsFileWeightAndOpticalSize) {
  ShapingFaces shaping;
  FontFaces faces;
  for (const FaceRow& row : kFaceTable) {
    for (const SizeRow& size : kSizes) {
      SCOPED_TRACE(testing::Message() << "key " << int(row.key) << " at " << size.pixel_size << " px");
      const unsigned char* bytes = embedded_font(row.file).data();

      hb_font_t* font = shaping.font(row.key, size.pixel_size);
      EXPECT_EQ(hb_font_bytes(font), bytes);
      EXPECT_EQ(hb_axis_value(font, kWeight), row.weight);
      if (row.has_opsz) {
        EXPECT_EQ(hb_axis_value(font, kOpticalSize), size.optical_size);
      } else {
        EXPECT_EQ(hb_axis_value(font, kOpticalSize), std::nullopt);
      }
      // One font per key and optical size, kept.
      EXPECT_EQ(shaping.font(row.key, size.pixel_size), font);

      FaceVariant* variant = faces.variant(row.key);
      ASSERT_NE(variant, nullptr);
      FT_Face face = face_for_size(*variant, size.pixel_size).face;
      EXPECT_EQ(face->stream->base, bytes);
      EXPECT_EQ(face->size->metrics.y_ppem, size.pixel_size);
      // FreeType maps the normalised coordinates (2.14 fixed point) back to
      // design values: within one step of that grid.
      EXPECT_NEAR(ft_axis_value(face, kWeight).value_or(0), row.weight, 0.05);
      if (row.has_opsz) {
        EXPECT_NEAR(ft_axis_value(face, kOpticalSize).value_or(0), size.optical_size, 0.05);
      } else {
        EXPECT_EQ(ft_axis_value(face, kOpticalSize), std::nullopt);
      }
      EXPECT_EQ(face_for_size(*variant, size.pixel_size).face, face);
    }
  }
}

TEST(Faces, MetricsAtEighteenPixels) {
  FontFaces faces;
  struct Row {
    std::uint8_t key;
    float line_height;
    float ascent;
  };
  // Pinned from the embedded files: Literata's and Source Code's ascender,
  // descender and gap at their axis values, scaled to 18 px.
  constexpr std::array<Row, 2> rows{{{0, 26.73f, 21.186f}, {4, 22.626f, 17.712f}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.key));
    EXPECT_FLOAT_EQ(face_line_height(faces, row.key, 18), row.line_height);
    EXPECT_FLOAT_EQ(face_ascent(faces, row.key, 18), row.ascent);
  }
  // A key without a variant answers the pixel size.
  EXPECT_EQ(faces.variant(8), nullptr);
  EXPECT_EQ(face_line_height(faces, 8, 18), 18.0f);
  EXPECT_EQ(face_ascent(faces, 200, 25), 25.0f);
}

// The rasteriser places glyphs with FreeType's advances and layout with
// HarfBuzz's: at the same axes they must agree to within a 26.6 unit.
TEST(Faces, FreeTypeAndHarfBuzzAdvancesAgree) {
  ShapingFaces shaping;
  FontFaces faces;
  for (const FaceRow& row : kFaceTable) {
    for (const SizeRow& size : kSizes) {
      SCOPED_TRACE(testing::Message() << "key " << int(row.key) << " at " << size.pixel_size << " px");
      hb_font_t* font = shaping.font(row.key, size.pixel_size);
      FT_Face face = face_for_size(*faces.variant(row.key), size.pixel_size).face;
      int x_scale = 0, y_scale = 0;
      hb_font_get_scale(font, &x_scale, &y_scale);
      const float scale = static_cast<float>(size.pixel_size) / static_cast<float>(x_scale);
      const unsigned glyphs = hb_face_get_glyph_count(hb_font_get_face(font));
      for (unsigned glyph = 1; glyph < glyphs; glyph += 37) {
        ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        const float freetype = static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f;
        const float harfbuzz = static_cast<float>(hb_font_get_glyph_h_advance(font, glyph)) * scale;
        ASSERT_NEAR(freetype, harfbuzz, 1.0f / 64.0f) << "glyph " << glyph;
      }
    }
  }
}

}  // namespace
}  // namespace tessary::text_layout
