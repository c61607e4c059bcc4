/*
 * Checks the numbers behind a drawn scrollbar in two steps. scrollbar_thumb_geometry turns scroll
 * state into a track and a thumb rectangle, or into nothing when no bar is due, and
 * push_rounded_rect turns a rectangle into four vertices and six indices. The expected values are
 * exact, so a change to a margin, width or minimum size shows up here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "fx/scrollbar/scrollbar_geometry.h"

namespace tessary::fx {
namespace {

// The limit itself stays hidden: 1000.5 in 1000 shows no bar, 1000.75 does. Both fractions are
// exact in binary, so rounding cannot blur the boundary. An empty or negative viewport hides the
// bar whatever the content.
TEST(ScrollbarGeometry, HiddenUnlessTheContentOverflowsByMoreThanHalfAPixel) {
  struct Row {
    float content, viewport;
    bool visible;
  };
  const std::vector<Row> rows = {
      {1000, 1000, false}, {1000.5f, 1000, false}, {900, 1000, false},
      {1000.75f, 1000, true}, {5000, 0, false},     {5000, -10, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.content << " in " << row.viewport);
    EXPECT_EQ(scrollbar_thumb_geometry(0, row.content, row.viewport, 1200, 1, 0).has_value(), row.visible);
  }
}

TEST(ScrollbarGeometry, TrackAndThumb) {
  struct Row {
    const char* name;
    float offset, content, viewport, width, scale, hover;
    // Both are x, y, width, height. At scale 1 the track is 1000 - 2 * 4 = 992 high and grows from
    // 7 to 11 px wide with hover, while its right edge stays at 1197.
    ScrollbarRect track, thumb;
  };
  // First row: the thumb is 992 * 1000 / 4000 = 248 high, and offset 1500 of 3000 puts it halfway
  // down the free 744 px, at 4 + 372 = 376. Offsets outside the range count as the nearest end, so
  // 3180 acts as 3000 and gives 4 + 744 = 748.
  const std::vector<Row> rows = {
      {"in proportion, half hovered", 1500, 4000, 1000, 1200, 1, 0.5f,
       {1188, 4, 9, 992}, {1188, 376, 9, 248}},
      {"at rest, scale 2", 0, 4000, 1000, 1200, 2, 0, {1180, 8, 14, 984}, {1180, 8, 14, 246}},
      {"hover beyond 1 counts as 1", 0, 4000, 1000, 1200, 1, 3, {1186, 4, 11, 992}, {1186, 4, 11, 248}},
      {"a long document keeps 32 px", 0, 1e7f, 1000, 1200, 1, 0, {1190, 4, 7, 992}, {1190, 4, 7, 32}},
      {"and 64 px at scale 2", 0, 1e7f, 1000, 1200, 2, 0, {1180, 8, 14, 984}, {1180, 8, 14, 64}},
      {"a short viewport gets the whole track", 0, 1e7f, 20, 1200, 1, 0, {1190, 4, 7, 12}, {1190, 4, 7, 12}},
      {"a tiny viewport still has 1 px", 0, 1e7f, 5, 1200, 1, 0, {1190, 4, 7, 1}, {1190, 4, 7, 1}},
      {"overscroll at the top keeps the thumb up", -150, 4000, 1000, 1200, 1, 0,
       {1190, 4, 7, 992}, {1190, 4, 7, 248}},
      {"overscroll at the bottom keeps it down", 3180, 4000, 1000, 1200, 1, 0,
       {1190, 4, 7, 992}, {1190, 748, 7, 248}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<ScrollbarThumbGeometry> geometry =
        scrollbar_thumb_geometry(row.offset, row.content, row.viewport, row.width, row.scale, row.hover);
    // Stops the test before the empty optional would be dereferenced.
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->track, row.track);
    EXPECT_EQ(geometry->thumb, row.thumb);
  }
}

TEST(ScrollbarGeometry, RoundedRectVerticesAndIndices) {
  std::vector<GlyphVertex> vertices;
  std::vector<QuadIndex> indices;
  push_rounded_rect({10, 20, 6, 40}, 100, 0.8f, 0.5f, vertices, indices);
  // The four color floats carry the two values passed in, followed by half the width and half the
  // height.
  const std::array<float, 4> params = {0.8f, 0.5f, 3, 20};
  ASSERT_EQ(vertices.size(), 4u);
  // The second argument shifts y, so 20 becomes 120. Corners run clockwise from the top left, and
  // uv holds each corner's distance from the centre.
  const std::array<std::array<float, 2>, 4> positions = {{{10, 120}, {16, 120}, {16, 160}, {10, 160}}};
  const std::array<std::array<float, 2>, 4> locals = {{{-3, -20}, {3, -20}, {3, 20}, {-3, 20}}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(vertices[i].position, positions[i]) << i;
    EXPECT_EQ(vertices[i].uv, locals[i]) << i;
    EXPECT_EQ(vertices[i].color, params) << i;
  }
  EXPECT_EQ(indices, (std::vector<QuadIndex>{0, 1, 2, 2, 3, 0}));

  push_rounded_rect({0, 0, 2, 2}, 0, 1, 1, vertices, indices);
  ASSERT_EQ(vertices.size(), 8u);
  EXPECT_EQ(vertices[4].position, (std::array<float, 2>{0, 0}));
  EXPECT_EQ(vertices[6].position, (std::array<float, 2>{2, 2}));
  EXPECT_EQ(vertices[7].uv, (std::array<float, 2>{-1, 1}));
  // A second call appends, and its indices start from the four vertices already present.
  EXPECT_EQ(indices, (std::vector<QuadIndex>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
}

}  // namespace
}  // namespace tessary::fx
