#pragma once
// Layouts of real editors made by the real engine, with their glyphs put in
// a fake atlas and captured, as the render thread does after an edit.

#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "editor/target.h"
#include "fx/animation/glyph_instance.h"
#include "markdown/from_markdown.h"
#include "support/fake_glyph_atlas.h"
#include "text_layout/engine/layout_engine.h"

namespace tessary::fx::animation::testing {

using tessary::testing::FakeGlyphAtlas;

inline std::shared_ptr<const text_layout::ShapingFaces> shared_faces() {
  static const auto faces = std::make_shared<const text_layout::ShapingFaces>();
  return faces;
}

struct Captured {
  text_layout::TextLayout layout;
  GlyphSnapshot snapshot;
};

class RealLayouts {
public:
  static constexpr float WIDTH = 1280;
  static constexpr float VIEWPORT = 800;

  editor::Editor rich(std::string_view markdown) {
    return editor::Editor(
        editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock_));
  }
  editor::Editor raw(std::string_view source) { return editor::Editor(editor::RawEditor(Rope(source), 0, clock_)); }

  // The editor's pending hint, taken as the shell takes it.
  static editor::EditHint take_hint(editor::Editor& editor) {
    return editor.rich() ? editor.rich()->take_edit_hint() : editor.raw()->take_edit_hint();
  }

  // Lays the editor's text out after `hint`, builds the band (or everything),
  // rasterises it into `atlas` and captures it.
  Captured lay_out(editor::Editor& editor, const editor::EditHint& hint, std::optional<float> scroll,
                   FakeGlyphAtlas& atlas) {
    std::unique_ptr<editor::StyleSnapshot> styles = editor.style_snapshot();
    const text_layout::SharedDocumentLayout document = text_layout::layout_document(
        engine_, editor.text(), *styles, WIDTH, 1, fonts_, text_layout::text_metrics_for_size(0), hint);
    std::optional<text_layout::LayoutBand> band;
    if (scroll) band = text_layout::LayoutBand{*scroll, VIEWPORT};
    Captured captured;
    captured.layout = text_layout::build_text_layout(*document, band);
    const std::string text = editor.text().to_string();
    atlas.rasterise(captured.layout.glyphs, text);
    atlas.rasterise(captured.layout.marker_glyphs);
    captured.snapshot = capture_glyph_instances(captured.layout.glyphs, atlas.entries_for(captured.layout.glyphs),
                                                captured.layout.content_height);
    return captured;
  }

private:
  FakeClock clock_;
  text_layout::FontFaces fonts_;
  text_layout::LayoutEngine engine_{shared_faces()};
};

}  // namespace tessary::fx::animation::testing
