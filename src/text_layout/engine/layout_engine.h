#pragma once
// The layout engine: the document laid out paragraph by paragraph in one
// centred column, each paragraph styled by the editor's line styling, shaped
// with the embedded faces, broken into visual lines and decorated by its
// block kind. Paragraphs are cached, so an edit lays out only the paragraphs
// its hint names, and a paragraph whose text and shaping-relevant styling did
// not change is never shaped again.
//
// One engine per thread (the UI thread's, the render thread's); the layouts
// it makes are immutable and may be handed to any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/style.h"
#include "editor/target.h"
#include "editor/undo/edit_hint.h"
#include "rope/rope.h"
#include "text_layout/engine/font_faces.h"
#include "text_layout/engine/layout_workers.h"
#include "text_layout/engine/paragraph_layout.h"
#include "text_layout/engine/shaping_faces.h"
#include "text_layout/engine/text_metrics.h"

namespace tessary::text_layout {

// What the engine did, for tests and benchmarks.
struct LayoutCounters {
  std::uint64_t paragraphs_shaped = 0;  // paragraphs whose text went through the shaper
  std::uint64_t hints_refused = 0;      // hints that did not fit the text (everything was laid out)
};

class LayoutEngine {
 public:
  // Engines may share one set of faces (their fonts are never changed).
  explicit LayoutEngine(std::shared_ptr<const ShapingFaces> faces);

  const SharedDocumentLayout& current() const { return current_; }
  const LayoutCounters& counters() const { return counters_; }

  // Seeds the cache from a layout another engine made for the same text
  // and parameters: the next layout_document with a hint then lays out only
  // what the hint names. Parameters that differ at that call drop it again.
  void adopt(SharedDocumentLayout layout);

  // Forgets every cached paragraph and what the cache was built for, so the
  // next layout_document lays out everything (the document was replaced).
  // The current layout stays until a layout replaces it.
  void clear_cache();

  // Shapes large ranges (many paragraphs to shape at once) on `count`
  // worker threads beside the engine's own; the results are the same.
  void start_workers(std::size_t count);

 private:
  friend SharedDocumentLayout layout_document(LayoutEngine& engine, const Rope& text,
                                              editor::LineStyleSource& styles, float width, float scale,
                                              FontFaces& fonts, const TextMetrics& metrics,
                                              const editor::EditHint& hint);
  friend struct EngineAccess;

  std::shared_ptr<const ShapingFaces> faces_;
  ParagraphList paragraphs_;
  std::vector<std::uint64_t> starts_;
  std::vector<float> tops_;
  SharedDocumentLayout current_;
  // What the cache was built for.
  float column_width_ = 0;
  float scale_ = 0;
  std::uint32_t base_pixel_size_ = 0;
  float line_height_scale_ = 0;
  std::optional<std::uint64_t> theme_generation_;
  std::array<float, 4> base_text_color_{};
  LayoutCounters counters_;
  std::unique_ptr<LayoutWorkers> workers_;
};

// A new engine with the eight shaping faces, empty caches and an empty layout.
LayoutEngine load_shaping_font();

// Lays the document out after an edit described by `hint` and returns the
// new layout, which also becomes the engine's current one. `width` is the
// window's width in physical px, `scale` its scale factor; `fonts` gives the
// line metrics. Always yields a layout.
SharedDocumentLayout layout_document(LayoutEngine& engine, const Rope& text, editor::LineStyleSource& styles,
                                     float width, float scale, FontFaces& fonts, const TextMetrics& metrics,
                                     const editor::EditHint& hint);

// SipHash-2-4 (zero key) of the paragraph's text and each run's range, face
// key and pixel size: what shaping depends on. Colours and the strike-through,
// highlight and code flags are left out, so restyling never reshapes.
std::uint64_t paragraph_cache_key(std::string_view text, std::span<const document::StyledRun> runs);

// The band of the document build_text_layout copies glyphs for.
struct LayoutBand {
  float scroll_offset = 0;
  float viewport_height = 0;
};

// The flat layout of the band (every paragraph without one): glyphs and
// rectangles of the band's paragraphs, lines of every paragraph.
TextLayout build_text_layout(const DocumentLayout& layout, std::optional<LayoutBand> band);

}  // namespace tessary::text_layout
