#pragma once
// One drawable list of quads: a vertex and an index buffer on the GPU and the
// number of indices to draw (0 draws nothing). The buffers only grow, one
// exact size at a time (ensure_glyph_buffers), and live until replaced.

#include <cstdint>
#include <memory>

#include "platform/gpu/gpu_device.h"

namespace tessary::rendering {

struct QuadLayer {
  std::unique_ptr<gpu::Buffer> vertices;
  std::unique_ptr<gpu::Buffer> indices;
  std::uint32_t index_count = 0;

  std::uint64_t vertex_bytes() const { return vertices ? vertices->size() : 0; }
  std::uint64_t index_bytes() const { return indices ? indices->size() : 0; }
  gpu::IndexedDraw draw() const { return {vertices.get(), indices.get(), index_count}; }
};

}  // namespace tessary::rendering
