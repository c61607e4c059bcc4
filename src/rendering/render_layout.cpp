#include "rendering/render_layout.h"

namespace tessary::rendering {

namespace {

void quads_of(const std::vector<text_layout::LayoutGlyph>& glyphs, const GlyphAtlas& atlas,
              std::vector<text_layout::GlyphQuad>& quads) {
  quads.reserve(glyphs.size());
  for (const text_layout::LayoutGlyph& glyph : glyphs) {
    const text_layout::AtlasEntry* entry = atlas.entry_for(text_layout::glyph_key_of(glyph));
    if (entry != nullptr && entry->has_ink()) quads.push_back(text_layout::glyph_quad_from_entry(glyph, *entry));
  }
}

}  // namespace

RenderLayout layout_band_for_render(RenderTextState& state, const text_layout::DocumentLayout& layout,
                                    text_layout::LayoutBand band) {
  RenderLayout result;
  result.layout = text_layout::build_text_layout(layout, band);
  // Every glyph first, then the quads: a growth during this pass rescales
  // the entries of glyphs placed earlier, so no uv may be copied out before.
  for (const auto* glyphs : {&result.layout.glyphs, &result.layout.marker_glyphs})
    for (const text_layout::LayoutGlyph& glyph : *glyphs) state.atlas.glyph(text_layout::glyph_key_of(glyph), state.fonts);
  quads_of(result.layout.glyphs, state.atlas, result.text_quads);
  quads_of(result.layout.marker_glyphs, state.atlas, result.marker_quads);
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
