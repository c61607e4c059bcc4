#pragma once
// Shaping one paragraph: face segments (fallback to the monospace face for
// characters the serif face lacks), HarfBuzz on each segment with the whole
// paragraph as context, tabs to the tab stops. Safe to run on several
// threads at once, each with its own ShapingBuffer.

#include <span>
#include <string_view>
#include <vector>

#include <hb.h>

#include "document/style.h"
#include "text_layout/engine/paragraph_layout.h"
#include "text_layout/engine/shaping_faces.h"
#include "text_layout/pipeline.h"

namespace tessary::text_layout::detail {

// The clusters of each segment, for line breaking, with the index of each
// cluster's first glyph.
struct SegmentClusters {
  std::vector<std::vector<ShapedCluster>> clusters;
  std::vector<std::vector<std::uint32_t>> first_glyph;
};

// A HarfBuzz buffer kept between calls, one per thread that shapes, and
// the list a paragraph's glyphs are shaped into before they are copied out
// at their exact size: shaping straight into the paragraph's own list would
// write every glyph twice, into a list sized for the worst case and again
// into the shrunk one, both in memory not yet in the cache. The clusters
// line breaking reads are made in lists kept here too, warm and allocated
// once rather than for every paragraph.
class ShapingBuffer {
 public:
  ShapingBuffer() : buffer_(hb_buffer_create()) {}
  ~ShapingBuffer() { hb_buffer_destroy(buffer_); }
  ShapingBuffer(const ShapingBuffer&) = delete;
  ShapingBuffer& operator=(const ShapingBuffer&) = delete;
  hb_buffer_t* get() { return buffer_; }
  std::vector<ShapedGlyph>& glyphs() { return glyphs_; }
  SegmentClusters& clusters() { return clusters_; }
  std::vector<std::span<const ShapedCluster>>& cluster_spans() { return cluster_spans_; }

 private:
  hb_buffer_t* buffer_;
  std::vector<ShapedGlyph> glyphs_;
  SegmentClusters clusters_;
  std::vector<std::span<const ShapedCluster>> cluster_spans_;
};

// The offset itself when a character starts there (or at the text's ends),
// else the start of the character it falls in; a byte that cannot continue
// a character counts as one.
std::uint64_t character_start_at_or_before(std::string_view text, std::uint64_t offset);

// The runs with their ranges moved onto character boundaries of the text,
// in order and within it (a style source's runs already are).
std::vector<document::StyledRun> runs_on_boundaries(std::string_view text,
                                                    std::span<const document::StyledRun> runs);

// The runs the shaper sees: consecutive runs of one face and size merged,
// colours and flags dropped. A highlight or a colour that splits a run
// therefore changes neither the shaping nor the cache key.
std::vector<document::StyledRun> shaping_runs(std::span<const document::StyledRun> runs);

// Shapes the text with its shaping runs (on character boundaries, in order).
ShapedParagraph shape_paragraph(const ShapingFaces& faces, ShapingBuffer& buffer, std::string_view text,
                                std::span<const document::StyledRun> runs);

// Shapes a short text (a list number, scene-break asterisks) with face key 0
// at the pixel size, pen x from 0.
std::vector<ShapedGlyph> shape_marker(const ShapingFaces& faces, ShapingBuffer& buffer, std::string_view text,
                                      std::uint32_t pixel_size);

// The clusters of each segment of the shaped text. Fills `result` (whatever it held before), keeping the lists it already
// has: one record per thread serves every paragraph without allocating.
void clusters_of(const ShapedParagraph& shaped, SegmentClusters& result);

}  // namespace tessary::text_layout::detail
