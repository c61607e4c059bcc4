#include "rendering/render_layout.h"

#include <span>

namespace tessary::rendering {

namespace {

// The atlas's entry of every glyph, rasterising those it lacks.
void entries_of(const std::vector<text_layout::LayoutGlyph>& glyphs, RenderTextState& state,
                std::vector<const text_layout::AtlasEntry*>& entries) {
  entries.reserve(entries.size() + glyphs.size());
  for (const text_layout::LayoutGlyph& glyph : glyphs)
    entries.push_back(state.atlas.glyph_entry(text_layout::glyph_key_of(glyph), state.fonts));
}

// The entries are read only now, so they carry every growth of the pass.
void quads_of(const std::vector<text_layout::LayoutGlyph>& glyphs,
              std::span<const text_layout::AtlasEntry* const> entries, std::vector<text_layout::GlyphQuad>& quads) {
  quads.reserve(glyphs.size());
  for (std::size_t index = 0; index < glyphs.size(); ++index) {
    const text_layout::AtlasEntry* entry = entries[index];
    if (entry != nullptr && entry->has_ink()) {
      quads.push_back(text_layout::glyph_quad_from_entry(glyphs[index], *entry));
    }
  }
}

}  // namespace

RenderLayout layout_band_for_render(RenderTextState& state, const text_layout::DocumentLayout& layout,
                                    text_layout::LayoutBand band) {
  RenderLayout result;
  result.layout = text_layout::build_text_layout(layout, band);
  // Every glyph first, then the quads: a growth during this pass rescales
  // the entries of glyphs placed earlier, so no uv may be copied out before.
  // The entries are kept by address (the atlas rescales them in place), so
  // each glyph's key is looked up once.
  const auto& glyphs = result.layout.glyphs;
  const auto& markers = result.layout.marker_glyphs;
  std::vector<const text_layout::AtlasEntry*> entries;
  entries_of(glyphs, state, entries);
  entries_of(markers, state, entries);
  const std::span<const text_layout::AtlasEntry* const> all(entries);
  quads_of(glyphs, all.first(glyphs.size()), result.text_quads);
  quads_of(markers, all.subspan(glyphs.size()), result.marker_quads);
  result.growths = state.atlas.take_growths();
  return result;
}

RenderLayout layout_for_render(RenderTextState& state, const Rope& text, editor::LineStyleSource& styles, float width,
                               float scale, const text_layout::TextMetrics& metrics, const editor::EditHint& hint,
                               text_layout::LayoutBand band) {
  text_layout::SharedDocumentLayout layout =
      text_layout::layout_document(state.engine, text, styles, width, scale, state.fonts, metrics, hint);
  return layout_band_for_render(state, *layout, band);
}

}  // namespace tessary::rendering
