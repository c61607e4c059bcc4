#pragma once
// The layers drawn from a layout's rectangles rather than its glyphs: code
// backgrounds with rounded corners, underlines of byte ranges, and the one
// routine that records a quad layer into a pass.

#include <array>
#include <span>
#include <vector>

#include "fx/animation/animation_set.h"
#include "platform/gpu/gpu_device.h"
#include "rendering/quad_geometry.h"
#include "rendering/quad_layer.h"
#include "text_layout/glyph/glyph_records.h"
#include "text_layout/layout.h"
#include "text_offsets/text_offsets.h"

namespace tessary::rendering {

// The lists a builder fills before one upload, reused from call to call.
struct BuilderScratch {
  QuadVertices& vertices;
  QuadIndices& indices;
  std::vector<text_layout::LayoutRect>& rects;
};

// The "code fill" layer: each code background at `column_x`, stretched
// between the displaced positions of its first and last lines while glyphs
// animate. The colour slot carries the corner radius over the rectangle's
// width and height, for the rounding in the program.
void build_block_decorations(const text_layout::TextLayout& layout,
                             std::span<const fx::animation::DisplacedGlyph> displaced, float column_x,
                             float corner_radius, gpu::Device& device, QuadLayer& layer, BuilderScratch scratch);

// The offsets of the lines of a layout's band, the only lines with glyphs.
std::pair<std::uint64_t, std::uint64_t> band_offsets(const text_layout::TextLayout& layout);

// The ranges of a sorted list of ranges that do not overlap which reach into
// [start, end): only a band of a layout around the view is drawn, while the
// list may hold every misspelling of the document.
std::span<const text_offsets::ByteRange> ranges_in_band(std::span<const text_offsets::ByteRange> ranges,
                                                        std::uint64_t start, std::uint64_t end);

// Appends one underline rectangle per visual line each range covers, drawn
// `thickness` above the bottom of the line's text. Animated quads and
// displaced glyphs, when given, put them where the glyphs are drawn now;
// with the glyphs at `rest`, an end moves only as far as its glyph moved.
// `ranges` are sorted and do not overlap; only those inside the layout's
// band are looked at, so a whole novel's misspellings cost nothing per frame.
void build_range_decorations(std::span<const text_layout::GlyphQuad> animated_quads,
                             const text_layout::TextLayout& layout,
                             std::span<const fx::animation::DisplacedGlyph> displaced,
                             std::span<const text_offsets::ByteRange> ranges, float thickness,
                             const std::array<float, 4>& color, std::vector<text_layout::LayoutRect>& out,
                             const fx::animation::GlyphSnapshot* rest = nullptr);

// A layer with what draws it.
struct DrawnLayer {
  const gpu::Pipeline& pipeline;
  const gpu::BindGroup& group;
  const QuadLayer& layer;
};

// Records the layer's draw into the pass in progress. A layer without
// storage is never drawn (every layer has some from its creation on).
void draw_quads(gpu::Device& pass, const DrawnLayer& drawn);

// The same, recording nothing when there is nothing to draw.
void draw_quad_buffers(gpu::Device& pass, const gpu::Pipeline& pipeline, const gpu::BindGroup& group,
                       const QuadLayer& layer);

}  // namespace tessary::rendering
