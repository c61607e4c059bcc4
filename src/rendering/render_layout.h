#pragma once
// The band of the document the render thread draws: its TextLayout and the
// glyph quads that draw it, with every glyph of the band in the atlas. Both
// the renderer's construction and its relayouts go through these two.

#include <vector>

#include "editor/target.h"
#include "editor/undo/edit_hint.h"
#include "platform/gpu/gpu_device.h"
#include "rendering/glyph_atlas.h"
#include "rope/rope.h"
#include "text_layout/engine/font_faces.h"
#include "text_layout/engine/layout_engine.h"
#include "text_layout/engine/text_metrics.h"
#include "text_layout/glyph/glyph_records.h"

namespace tessary::rendering {

// What the render thread keeps for laying text out: its own faces, its own
// engine (with its paragraph cache) and the glyph atlas.
// Shaping workers of the render thread's engine; more gain little (the
// engine's own figures: 3 workers give most of what 7 do).
inline constexpr std::size_t RENDER_LAYOUT_WORKERS = 3;

struct RenderTextState {
  explicit RenderTextState(gpu::Device& device, std::uint32_t atlas_edge = INITIAL_ATLAS_EDGE)
      : atlas(device, rasterise_with_freetype, atlas_edge) {
    // The first document is shaped whole before the first frame: a whole
    // novel goes to a few workers beside the render thread.
    engine.start_workers(RENDER_LAYOUT_WORKERS);
  }

  text_layout::FontFaces fonts;
  text_layout::LayoutEngine engine = text_layout::load_shaping_font();
  GlyphAtlas atlas;
};

struct RenderLayout {
  std::vector<text_layout::GlyphQuad> text_quads;    // the band's glyphs with ink
  std::vector<text_layout::GlyphQuad> marker_quads;  // list numbers, scene-break asterisks
  text_layout::TextLayout layout;
  // The atlas's growths while the band was rasterised. The quads above are
  // already built with the final uvs; uvs held from before must be rescaled.
  std::vector<AtlasGrowth> growths;
};

// Lays the document out on the render thread's engine (its cache follows
// the hint), then builds the band as layout_band_for_render does.
RenderLayout layout_for_render(RenderTextState& state, const Rope& text, editor::LineStyleSource& styles, float width,
                               float scale, const text_layout::TextMetrics& metrics, const editor::EditHint& hint,
                               text_layout::LayoutBand band);

// The band of a layout that already exists (the UI thread's, or the current
// one while scrolling). The engine and its cache are not touched.
RenderLayout layout_band_for_render(RenderTextState& state, const text_layout::DocumentLayout& layout,
                                    text_layout::LayoutBand band);

}  // namespace tessary::rendering
