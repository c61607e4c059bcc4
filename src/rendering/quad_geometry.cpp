/*
 * Builds the renderer's quads on the CPU, uploads them into a layer's buffers and works out which
 * part of a layer a band of rows needs. The append functions only add to the lists, while those
 * that replace a list size it first through size_quad_lists. Once the lists are complete,
 * ensure_glyph_buffers uploads both and measures their triangles, so that draw_within can later
 * pick a run of them by binary search. Vertices, indices, index count and extents describe one
 * upload and have to change together.
 */
#include "rendering/quad_geometry.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace tessary::rendering {

namespace {

// The size of one quad in each buffer, used to turn a capacity into bytes and as the smallest
// buffer ensure_glyph_buffers makes.
constexpr std::uint64_t QUAD_VERTEX_BYTES = 4 * sizeof(fx::GlyphVertex);
constexpr std::uint64_t QUAD_INDEX_BYTES = 6 * sizeof(fx::QuadIndex);

// Neither clear nor reserve lowers a vector's capacity, so the list is swapped with a fresh one
// and the old storage goes when `smaller` leaves scope. The elements go with it: call this only on
// a list whose contents are no longer needed.
template <typename T>
void shrink_to(std::vector<T>& list, std::size_t capacity) {
  std::vector<T> smaller;
  smaller.reserve(capacity);
  list.swap(smaller);
}

// The same corners and indices as push_quad gives, but each list takes the
// quad as one block: one capacity check and one copy per list, where a push
// per corner and per index made each list's end a chain of loads and stores.
// (Measured: push_quad written the same way and called from here was slower
// than either.)
void push_glyph(const text_layout::GlyphQuad& quad, float x_offset, QuadVertices& vertices, QuadIndices& indices) {
  const float x0 = quad.x + x_offset;
  const float y0 = quad.y;
  const float x1 = x0 + quad.width;
  const float y1 = y0 + quad.height;
  const auto& [left, top, right, bottom] = quad.uv;
  // Read before the corners are inserted, so it is the position of this quad's first corner. With
  // two quads already in the list, base is 8 and the six indices refer to vertices 8 to 11.
  const auto base = static_cast<fx::QuadIndex>(vertices.size());
  const fx::GlyphVertex corners[4] = {{{x0, y0}, {left, top}, quad.color},
                                      {{x1, y0}, {right, top}, quad.color},
                                      {{x1, y1}, {right, bottom}, quad.color},
                                      {{x0, y1}, {left, bottom}, quad.color}};
  vertices.insert(vertices.end(), std::begin(corners), std::end(corners));
  fx::QuadIndex corner_indices[fx::QUAD_CORNER_ORDER.size()];
  for (std::size_t at = 0; at < fx::QUAD_CORNER_ORDER.size(); ++at) {
    corner_indices[at] = base + fx::QUAD_CORNER_ORDER[at];
  }
  indices.insert(indices.end(), std::begin(corner_indices), std::end(corner_indices));
}

}  // namespace

void push_quad(float x0, float y0, float x1, float y1, const QuadUvs& uvs, const std::array<float, 4>& color,
               QuadVertices& vertices, QuadIndices& indices) {
  // As in push_glyph, the base has to be taken before the first corner is pushed, or every index
  // would point past its own quad.
  const auto base = static_cast<fx::QuadIndex>(vertices.size());
  vertices.push_back({{x0, y0}, uvs[0], color});
  vertices.push_back({{x1, y0}, uvs[1], color});
  vertices.push_back({{x1, y1}, uvs[2], color});
  vertices.push_back({{x0, y1}, uvs[3], color});
  for (fx::QuadIndex corner : fx::QUAD_CORNER_ORDER) indices.push_back(base + corner);
}

// The lists must be emptied before the capacity checks, because shrinking drops whatever they
// hold.
void size_quad_lists(std::size_t quads, QuadVertices& vertices, QuadIndices& indices) {
  vertices.clear();
  indices.clear();
  // For 10 quads the need is 40 vertices: a capacity of 161 or more is cut to 80, while one of 160
  // is kept. With no quads at all, any capacity exceeds the limit and the memory is given back.
  // The reserve after it matters only for a list that was too small.
  if (vertices.capacity() > 16 * quads) shrink_to(vertices, 8 * quads);
  vertices.reserve(4 * quads);
  // The same rule for six indices a quad: 10 quads need 60, and a capacity above 240 is cut to
  // 120.
  if (indices.capacity() > 24 * quads) shrink_to(indices, 12 * quads);
  indices.reserve(6 * quads);
}

void push_glyph_quad(std::span<const text_layout::GlyphQuad> quads, float x_offset, QuadVertices& vertices,
                     QuadIndices& indices) {
  size_quad_lists(quads.size(), vertices, indices);
  for (const text_layout::GlyphQuad& quad : quads) push_glyph(quad, x_offset, vertices, indices);
}

// Nothing is cleared or reserved here, so quads can follow others already in the lists; a caller
// that wants only these must empty the lists first. A skipped quad leaves no gap, since each base
// comes from the current vertex count.
void push_solid_quad(std::span<const text_layout::GlyphQuad> quads, bool skip, std::uint64_t skip_key,
                     float x_offset, QuadVertices& vertices, QuadIndices& indices) {
  for (const text_layout::GlyphQuad& quad : quads) {
    if (skip && quad.key == skip_key) continue;
    push_glyph(quad, x_offset, vertices, indices);
  }
}

void push_rect_quads(std::span<const text_layout::LayoutRect> rects, float x_offset, bool unit_uv,
                     QuadVertices& vertices, QuadIndices& indices) {
  size_quad_lists(rects.size(), vertices, indices);
  const QuadUvs uvs = unit_uv ? QuadUvs{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}} : QuadUvs{};
  for (const text_layout::LayoutRect& rect : rects) {
    const float x0 = rect.x + x_offset;
    push_quad(x0, rect.y, x0 + rect.width, rect.y + rect.height, uvs, rect.color, vertices, indices);
  }
}

QuadLayer create_instance_buffer(gpu::Device& device, const std::string& label, std::uint32_t capacity) {
  QuadLayer layer;
  layer.vertices = device.create_buffer(
      {label + " vertices", std::uint64_t{capacity} * QUAD_VERTEX_BYTES, gpu::BUFFER_VERTEX | gpu::BUFFER_COPY_DST});
  layer.indices = device.create_buffer(
      {label + " indices", std::uint64_t{capacity} * QUAD_INDEX_BYTES, gpu::BUFFER_INDEX | gpu::BUFFER_COPY_DST});
  return layer;
}

void ensure_glyph_buffers(QuadLayer& layer, gpu::Device& device, const QuadVertices& vertices,
                          const QuadIndices& indices) {
  const std::uint64_t vertex_bytes = vertices.size() * sizeof(fx::GlyphVertex);
  // The minimum of one quad means that a layer without buffers gets them even for empty lists, so
  // both pointers can be dereferenced for the writes below. A replaced buffer is destroyed at
  // once, and an IndexedDraw taken from the layer earlier still points to it: take draws only
  // after the upload.
  const std::uint64_t vertex_need = std::max(vertex_bytes, QUAD_VERTEX_BYTES);
  if (layer.vertex_bytes() < vertex_need) {
    // The labels are the same whatever the layer: these are the replacements.
    layer.vertices = device.create_buffer({"glyph vertices", vertex_need, gpu::BUFFER_VERTEX | gpu::BUFFER_COPY_DST});
  }
  const std::uint64_t index_bytes = indices.size() * sizeof(fx::QuadIndex);
  const std::uint64_t index_need = std::max(index_bytes, QUAD_INDEX_BYTES);
  if (layer.index_bytes() < index_need) {
    layer.indices = device.create_buffer({"glyph indices", index_need, gpu::BUFFER_INDEX | gpu::BUFFER_COPY_DST});
  }
  device.write_buffer(*layer.vertices, 0, std::as_bytes(std::span(vertices)));
  device.write_buffer(*layer.indices, 0, std::as_bytes(std::span(indices)));
  layer.index_count = static_cast<std::uint32_t>(indices.size());
  measure_triangles(vertices, indices, layer.extents);
}

void measure_triangles(const QuadVertices& vertices, const QuadIndices& indices, TriangleExtents& extents) {
  // The division drops an incomplete triangle at the end; draw_within counts the same way, so the
  // sizes agree.
  const std::size_t triangles = indices.size() / 3;
  extents.bottom_so_far.resize(triangles);
  extents.top_from_here.resize(triangles);
  const auto y_of = [&](fx::QuadIndex index) {
    // An index past the vertices draws nothing a band could see; it must
    // not be read either.
    return index < vertices.size() ? vertices[index].position[1] : std::numeric_limits<float>::quiet_NaN();
  };
  // A NaN corner (or an index past the vertices) leaves the runs as they
  // were: std::max and std::min keep what they had against a NaN.
  float bottom = -std::numeric_limits<float>::infinity();
  // Forward pass for the running maximum. Two quads on rows 0 to 10 and 20 to 30 make four
  // triangles, whose bottoms so far are 10, 10, 30, 30.
  for (std::size_t t = 0; t < triangles; ++t) {
    for (std::size_t corner = 0; corner < 3; ++corner) bottom = std::max(bottom, y_of(indices[3 * t + corner]));
    extents.bottom_so_far[t] = bottom;
  }
  // Backward pass for the running minimum: the same two quads give 0, 0, 20, 20. Both runs never
  // decrease with the index, which the binary searches in draw_within rely on.
  float top = std::numeric_limits<float>::infinity();
  for (std::size_t t = triangles; t-- > 0;) {
    for (std::size_t corner = 0; corner < 3; ++corner) top = std::min(top, y_of(indices[3 * t + corner]));
    extents.top_from_here[t] = top;
  }
}

std::optional<gpu::IndexedDraw> QuadLayer::draw_within(float top, float bottom) const {
  const std::size_t triangles = index_count / 3;
  // Extents that do not match the index count cannot tell where the triangles are, so the whole
  // layer is drawn.
  if (extents.bottom_so_far.size() != triangles || extents.top_from_here.size() != triangles) return draw();
  const auto& ends = extents.bottom_so_far;
  const auto& starts = extents.top_from_here;
  // The first triangle whose run reaches `top`, and the first from which everything starts below
  // `bottom`; touching an edge counts as reaching. With the two quads above, a band from 12 to 25
  // gives first 2 and last 4, so six indices are drawn from index 6 on. A band from 12 to 15 lies
  // between the quads and gives 2 and 2, so nothing is drawn. Triangles inside the run may still
  // miss the band when they are out of order; that costs work but does not change the image.
  const auto first = static_cast<std::size_t>(std::lower_bound(ends.begin(), ends.end(), top) - ends.begin());
  const auto last = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), bottom) - starts.begin());
  if (first >= last) return std::nullopt;
  return gpu::IndexedDraw{vertices.get(), indices.get(), static_cast<std::uint32_t>(3 * (last - first)),
                          static_cast<std::uint32_t>(3 * first)};
}

}  // namespace tessary::rendering
