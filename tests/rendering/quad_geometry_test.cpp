// Quad vertices and indices on the CPU, and the layer buffers they are
// uploaded into, checked on the recording GPU.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "rendering/quad_geometry.h"
#include "support/fake_gpu.h"

namespace tessary::rendering {
namespace {

using testing::FakeGpu;
using testing::FakeObjectKind;
using text_layout::GlyphQuad;
using text_layout::LayoutRect;

GlyphQuad glyph(std::uint64_t key, float x) {
  return {{1, 0.5f, 0.25f, 1}, {0.1f, 0.2f, 0.3f, 0.4f}, key, x, 20, 6, 8};
}

TEST(QuadGeometry, CornersAndIndicesOfConsecutiveQuads) {
  QuadVertices vertices;
  QuadIndices indices;
  push_quad(0, 0, 1, 1, {}, {1, 1, 1, 1}, vertices, indices);
  EXPECT_EQ(vertices.size(), 4u);
  EXPECT_EQ(indices, (QuadIndices{0, 1, 2, 2, 3, 0}));
  push_quad(2, 2, 3, 3, {}, {1, 1, 1, 1}, vertices, indices);
  EXPECT_EQ(indices, (QuadIndices{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
}

TEST(QuadGeometry, GlyphQuadPlacesCornersAndUvsInCornerOrder) {
  QuadVertices vertices;
  QuadIndices indices;
  const GlyphQuad quad = glyph(7, 10);
  push_glyph_quad(std::span(&quad, 1), 100, vertices, indices);
  ASSERT_EQ(vertices.size(), 4u);
  using P = std::array<float, 2>;
  EXPECT_EQ(vertices[0].position, (P{110, 20}));
  EXPECT_EQ(vertices[1].position, (P{116, 20}));
  EXPECT_EQ(vertices[2].position, (P{116, 28}));
  EXPECT_EQ(vertices[3].position, (P{110, 28}));
  EXPECT_EQ(vertices[0].uv, (P{0.1f, 0.2f}));
  EXPECT_EQ(vertices[1].uv, (P{0.3f, 0.2f}));
  EXPECT_EQ(vertices[2].uv, (P{0.3f, 0.4f}));
  EXPECT_EQ(vertices[3].uv, (P{0.1f, 0.4f}));
  for (const auto& vertex : vertices) EXPECT_EQ(vertex.color, quad.color);
}

TEST(QuadGeometry, RectQuadsTakeUnitUvsOnlyWhenAsked) {
  QuadVertices vertices;
  QuadIndices indices;
  const LayoutRect rect{{0, 0, 1, 1}, 5, 6, 10, 2};
  push_rect_quads(std::span(&rect, 1), 3, true, vertices, indices);
  using P = std::array<float, 2>;
  EXPECT_EQ(vertices[0].position, (P{8, 6}));
  EXPECT_EQ(vertices[2].position, (P{18, 8}));
  EXPECT_EQ(vertices[2].uv, (P{1, 1}));
  EXPECT_EQ(vertices[3].uv, (P{0, 1}));
  push_rect_quads(std::span(&rect, 1), 3, false, vertices, indices);
  ASSERT_EQ(vertices.size(), 4u) << "the list is replaced, not appended to";
  for (const auto& vertex : vertices) EXPECT_EQ(vertex.uv, (P{0, 0}));
}

TEST(QuadGeometry, SolidQuadsSkipTheKeyOnlyWhenTheFlagIsSet) {
  const std::vector<GlyphQuad> quads{glyph(1, 0), glyph(2, 10), glyph(2, 20), glyph(3, 30)};
  struct Row {
    bool skip;
    std::size_t quads;
  };
  for (Row row : {Row{false, 4}, Row{true, 2}}) {
    QuadVertices vertices;
    QuadIndices indices;
    push_quad(0, 0, 1, 1, {}, {}, vertices, indices);  // appended after what is there
    push_solid_quad(quads, row.skip, 2, 0, vertices, indices);
    EXPECT_EQ(vertices.size(), 4 * (1 + row.quads)) << "skip " << row.skip;
    EXPECT_EQ(indices.back(), 4 * row.quads) << "indices continue after the earlier quad";
  }
}

TEST(QuadGeometry, ListsFarLargerThanNeededShrink) {
  struct Row {
    std::size_t vertex_capacity, index_capacity, quads;
    std::size_t vertex_after, index_after;  // exact capacity after sizing
  };
  for (Row row : {Row{1000, 1000, 10, 80, 120},    // both far too large: halved to twice the need
                  Row{160, 240, 10, 160, 240},     // exactly four times: kept
                  Row{4, 6, 10, 40, 60}}) {        // too small: grown to the need
    QuadVertices vertices;
    QuadIndices indices;
    vertices.reserve(row.vertex_capacity);
    indices.reserve(row.index_capacity);
    std::vector<GlyphQuad> quads(row.quads, glyph(1, 0));
    push_glyph_quad(quads, 0, vertices, indices);
    EXPECT_EQ(vertices.capacity(), row.vertex_after) << row.vertex_capacity;
    EXPECT_EQ(indices.capacity(), row.index_after) << row.index_capacity;
    EXPECT_EQ(vertices.size(), 4 * row.quads);
  }
}

TEST(QuadLayerBands, ALayerDrawsOnlyTheTrianglesThatCanReachABand) {
  // Quads in document order (rows going down), one of them reaching far
  // below the next ones, as a tall glyph or a glow would.
  QuadVertices vertices;
  QuadIndices indices;
  for (const auto& [top, bottom] : std::vector<std::pair<float, float>>{{0, 20}, {30, 50}, {60, 80}, {90, 200}, {120, 140}})
    push_quad(0, top, 10, bottom, {}, {1, 1, 1, 1}, vertices, indices);
  QuadLayer layer;
  layer.index_count = static_cast<std::uint32_t>(indices.size());
  measure_triangles(vertices, indices, layer.extents);

  struct Row {
    float top, bottom;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> quads;  // first quad, how many
  };
  const Row rows[] = {
      {-50, -10, std::nullopt},  // above everything
      {25, 28, std::nullopt},    // between two rows
      {35, 40, std::pair{1u, 1u}},
      {15, 65, std::pair{0u, 3u}},
      {150, 160, std::pair{3u, 2u}},  // the tall quad reaches it; the next one is drawn with it
      {300, 400, std::nullopt},       // below everything
      {-1000, 1000, std::pair{0u, 5u}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.top << ".." << row.bottom);
    const std::optional<gpu::IndexedDraw> drawn = layer.draw_within(row.top, row.bottom);
    ASSERT_EQ(drawn.has_value(), row.quads.has_value());
    if (!drawn) continue;
    EXPECT_EQ(drawn->first_index, 6 * row.quads->first);
    EXPECT_EQ(drawn->index_count, 6 * row.quads->second);
  }

  // A layer written without its extents (the caret's one quad) is drawn
  // whole, as is one whose extents belong to other lists.
  layer.extents = {};
  ASSERT_TRUE(layer.draw_within(300, 400).has_value());
  EXPECT_EQ(layer.draw_within(300, 400)->index_count, 30u);
  measure_triangles(vertices, QuadIndices(indices.begin(), indices.begin() + 6), layer.extents);
  EXPECT_EQ(layer.draw_within(300, 400)->index_count, 30u);
}

TEST(QuadLayerBuffers, InstanceBuffersAreSizedPerQuad) {
  FakeGpu gpu;
  QuadLayer layer = create_instance_buffer(gpu, "particle", 512);
  EXPECT_EQ(layer.vertices->label(), "particle vertices");
  EXPECT_EQ(layer.vertices->size(), 512u * 128);
  EXPECT_EQ(layer.vertices->usage(), gpu::BUFFER_VERTEX | gpu::BUFFER_COPY_DST);
  EXPECT_EQ(layer.indices->label(), "particle indices");
  EXPECT_EQ(layer.indices->size(), 512u * 24);
  EXPECT_EQ(layer.indices->usage(), gpu::BUFFER_INDEX | gpu::BUFFER_COPY_DST);
  EXPECT_EQ(layer.index_count, 0u);
}

TEST(QuadLayerBuffers, UploadsReplaceOnlyBuffersThatAreTooSmall) {
  struct Row {
    std::uint32_t capacity;  // quads the layer was made for
    std::size_t quads;       // quads uploaded
    std::uint64_t vertex_bytes, index_bytes;
    const char* vertex_label;
    const char* index_label;
  };
  for (Row row : {Row{1, 0, 128, 24, "glyph vertices", "glyph indices"},      // empty: one quad's worth kept
                  Row{1, 5, 640, 120, "glyph vertices", "glyph indices"},     // replaced, exact size
                  Row{8, 5, 1024, 192, "selection vertices", "selection indices"}}) {  // large enough: kept
    FakeGpu gpu;
    const std::string label = row.capacity == 1 ? "glyph" : "selection";
    QuadLayer layer = create_instance_buffer(gpu, label, row.capacity);
    layer.index_count = 99;
    QuadVertices vertices;
    QuadIndices indices;
    std::vector<GlyphQuad> quads(row.quads, glyph(1, 0));
    push_glyph_quad(quads, 0, vertices, indices);
    ensure_glyph_buffers(layer, gpu, vertices, indices);

    EXPECT_EQ(layer.vertices->size(), row.vertex_bytes) << row.quads;
    EXPECT_EQ(layer.indices->size(), row.index_bytes) << row.quads;
    EXPECT_EQ(layer.vertices->label(), row.vertex_label);
    EXPECT_EQ(layer.indices->label(), row.index_label);
    EXPECT_EQ(layer.index_count, 6 * row.quads);
    // Exactly one live buffer of each: a replaced one was released.
    std::size_t live_buffers = 0;
    for (const auto& object : gpu.objects)
      if (object.kind == FakeObjectKind::Buffer && !object.released) ++live_buffers;
    EXPECT_EQ(live_buffers, 2u);
    // One write per buffer at offset 0, of exactly the list's bytes.
    ASSERT_EQ(gpu.writes.size(), 2u);
    EXPECT_EQ(gpu.writes[0].target, row.vertex_label);
    EXPECT_EQ(gpu.writes[0].offset, 0u);
    EXPECT_EQ(gpu.writes[0].bytes.size(), 128 * row.quads);
    EXPECT_EQ(gpu.writes[1].target, row.index_label);
    EXPECT_EQ(gpu.writes[1].bytes.size(), 24 * row.quads);
    if (row.quads > 0) {
      std::uint32_t last_index = 0;
      std::memcpy(&last_index, FakeGpu::contents(*layer.indices).data() + 4 * (6 * row.quads - 1), 4);
      EXPECT_EQ(last_index, 4 * (row.quads - 1));
    }
  }
}

}  // namespace
}  // namespace tessary::rendering
