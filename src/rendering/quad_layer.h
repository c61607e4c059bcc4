#pragma once
// One drawable list of quads: a vertex and an index buffer on the GPU and the
// number of indices to draw (0 draws nothing). The buffers only grow, one
// exact size at a time (ensure_glyph_buffers), and live until replaced.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gpu/gpu_device.h"

namespace tessary::rendering {

// Where a layer's triangles are, for drawing only those that can reach a
// band of rows: per triangle in index order, the lowest bottom of it and
// all before it, and the highest top of it and all after it (document px).
// Both run upward with the index whatever order the triangles are in; quads
// in document order keep the runs tight.
struct TriangleExtents {
  std::vector<float> bottom_so_far;
  std::vector<float> top_from_here;
};

struct QuadLayer {
  std::unique_ptr<gpu::Buffer> vertices;
  std::unique_ptr<gpu::Buffer> indices;
  std::uint32_t index_count = 0;
  // Of what was uploaded last through ensure_glyph_buffers; a layer written
  // otherwise has none for its triangles and is drawn whole.
  TriangleExtents extents;

  std::uint64_t vertex_bytes() const { return vertices ? vertices->size() : 0; }
  std::uint64_t index_bytes() const { return indices ? indices->size() : 0; }
  gpu::IndexedDraw draw() const { return {vertices.get(), indices.get(), index_count}; }
  // The run of triangles that can touch rows `top` to `bottom`: those
  // before it end above the band, those after it start below; none when
  // no triangle reaches the band.
  std::optional<gpu::IndexedDraw> draw_within(float top, float bottom) const;
};

}  // namespace tessary::rendering
