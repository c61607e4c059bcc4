#pragma once
// Laying out documents of the real editors with the real fonts.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "core/clock.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "text_layout/engine/layout_engine.h"

namespace tessary::text_layout::testing {

inline editor::Editor rich_editor(std::string_view markdown, const Clock& clock) {
  return editor::Editor(
      editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock));
}

inline editor::Editor raw_editor(std::string_view source, const Clock& clock) {
  return editor::Editor(editor::RawEditor(Rope(source), 0, clock));
}

// The shaping faces are made once for the whole test binary; each test
// gets engines of its own over them.
inline std::shared_ptr<const ShapingFaces> shared_faces() {
  static const std::shared_ptr<const ShapingFaces> faces = std::make_shared<const ShapingFaces>();
  return faces;
}

struct LayoutRun {
  float width = 1280;
  float scale = 1;
  float sidebar_inset = 0;
};

class EngineTest : public ::testing::Test {
 protected:
  SharedDocumentLayout lay_out(editor::Editor& editor, const editor::EditHint& hint, LayoutRun run = {}) {
    return lay_out_with(engine_, editor, hint, run);
  }
  SharedDocumentLayout lay_out_with(LayoutEngine& engine, editor::Editor& editor, const editor::EditHint& hint,
                                    LayoutRun run = {}) {
    std::unique_ptr<editor::StyleSnapshot> styles = editor.style_snapshot();
    return layout_document(engine, editor.text(), *styles, run.width, run.scale, fonts_,
                           text_metrics_for_size(run.sidebar_inset), hint);
  }
  // A full layout of the editor's text by a fresh engine.
  SharedDocumentLayout full_layout(editor::Editor& editor, LayoutRun run = {}) {
    LayoutEngine fresh(shared_faces());
    return lay_out_with(fresh, editor, editor::EditHint::none(), run);
  }

  FakeClock clock_;
  FontFaces fonts_;
  LayoutEngine engine_{shared_faces()};
};

}  // namespace tessary::text_layout::testing
