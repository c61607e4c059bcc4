#pragma once
// Every quad the renderer draws (glyphs, rectangles, decorations, particles)
// becomes four GlyphVertex corners (top-left, top-right, bottom-right,
// bottom-left) and six u32 indices, in CPU lists the renderer reuses from
// frame to frame, and then one upload per buffer into a QuadLayer.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fx/quad/glyph_vertex.h"
#include "platform/gpu/gpu_device.h"
#include "rendering/quad_layer.h"
#include "text_layout/glyph/glyph_records.h"
#include "text_layout/layout.h"

namespace tessary::rendering {

using QuadVertices = std::vector<fx::GlyphVertex>;
using QuadIndices = std::vector<fx::QuadIndex>;

// One quad's uv at its four corners, in corner order.
using QuadUvs = std::array<std::array<float, 2>, 4>;

// Appends one quad: corners 0..3 with their uvs and one colour, and its six
// indices (absolute positions in the vertex list).
void push_quad(float x0, float y0, float x1, float y1, const QuadUvs& uvs, const std::array<float, 4>& color,
               QuadVertices& vertices, QuadIndices& indices);

// Replaces both lists with the glyph quads, moved right by `x_offset` (the
// text column's left edge).
void push_glyph_quad(std::span<const text_layout::GlyphQuad> quads, float x_offset, QuadVertices& vertices,
                     QuadIndices& indices);

// Appends the quads, leaving out those whose key is `skip_key` when `skip`
// is set (the glyphs a running transition draws itself).
void push_solid_quad(std::span<const text_layout::GlyphQuad> quads, bool skip, std::uint64_t skip_key,
                     float x_offset, QuadVertices& vertices, QuadIndices& indices);

// Replaces both lists with one quad per rectangle; with `unit_uv` the corners
// get (0, 0), (1, 0), (1, 1), (0, 1) (shapes drawn from their uv), else
// (0, 0) everywhere.
void push_rect_quads(std::span<const text_layout::LayoutRect> rects, float x_offset, bool unit_uv,
                     QuadVertices& vertices, QuadIndices& indices);

// Empties both lists and sizes them for `quads` quads. A list far larger
// than needed (more than four times) is shrunk to twice the need, so one
// large frame does not keep its memory for ever; then both hold at least
// what the quads need.
void size_quad_lists(std::size_t quads, QuadVertices& vertices, QuadIndices& indices);

// A layer's buffers for `capacity` quads: "<label> vertices" (128 bytes a
// quad) and "<label> indices" (24 bytes a quad), nothing to draw yet.
QuadLayer create_instance_buffer(gpu::Device& device, const std::string& label, std::uint32_t capacity);

// Uploads the lists into the layer, replacing a buffer that is too small by
// one of exactly the size needed (at least one quad's worth), and sets the
// number of indices to draw.
void ensure_glyph_buffers(QuadLayer& layer, gpu::Device& device, const QuadVertices& vertices,
                          const QuadIndices& indices);

// The extents of the triangles the lists make (ensure_glyph_buffers keeps
// them with the layer).
void measure_triangles(const QuadVertices& vertices, const QuadIndices& indices, TriangleExtents& extents);

}  // namespace tessary::rendering
