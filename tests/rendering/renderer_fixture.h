#pragma once
// A renderer on the recording GPU with real layouts of a small document, and
// the road an edit takes from the editor to the render thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "actions/action.h"
#include "core/clock.h"
#include "editor/rich/dispatch.h"
#include "editor/target.h"
#include "fx/animation/animation_set.h"
#include "markdown/from_markdown.h"
#include "neuro/frame.h"
#include "rendering/renderer.h"
#include "support/fake_gpu.h"
#include "text_layout/engine/layout_engine.h"

namespace tessary::rendering {

using testing::FakeGpu;

// A writer in full flow: every effect eases towards its strongest.
inline neuro::NeuroStats flow_stats() {
  neuro::NeuroStats stats;
  stats.heat = 1;
  stats.flow_ratio = 1;
  stats.momentum = 1;
  stats.cpm = 400;
  stats.calibrated = true;
  return stats;
}

inline std::string paragraphs(int count, std::string_view words = "The harbour lay quiet under a grey sky") {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += std::string(words) + " " + std::to_string(i) + ".\n\n";
  }
  return text;
}

class RendererFixture : public ::testing::Test {
 protected:
  void build(std::string_view markdown, std::uint32_t width = 1280, std::uint32_t height = 800, float scale = 1) {
    this->scale = scale;
    editor = std::make_unique<editor::Editor>(
        editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock));
    metrics = text_layout::text_metrics_for_size(0);
    ui_layout = nullptr;
    make_renderer(width, height);
  }

  // A new renderer of the editor's document, on a new GPU, from the UI
  // thread's layout (made here when there is none yet).
  void make_renderer(std::uint32_t width = 1280, std::uint32_t height = 800) {
    auto fake = std::make_unique<FakeGpu>();
    fake->caps.hdr = true;
    fake->caps.copy_to_surface = true;
    gpu = fake.get();
    styles = editor->style_snapshot();
    const Rope text = editor->text();
    if (!ui_layout) {
      ui_layout = text_layout::layout_document(ui_engine, text, *styles, static_cast<float>(width), scale, ui_fonts,
                                               metrics, editor::EditHint::none());
    }
    GpuContext context = make_gpu_context(std::move(fake), width, height);
    RendererPipelines pipelines = create_renderer_pipelines(context);
    renderer = Renderer::create(std::move(context), std::move(pipelines), FirstDocument{text, *styles, ui_layout},
                                scale, clock);
    present();
  }

  // As if a frame had been drawn: nothing pending.
  void present() {
    renderer->pacer().full_frame = false;
    renderer->pacer().damage.clear();
  }

  // The shell's road after an edit: the hint, a UI layout, the command and
  // the relayout on the render thread.
  editor::EditHint publish_edit() {
    const editor::EditHint hint = editor->rich()->take_edit_hint();
    styles = editor->style_snapshot();
    ui_layout = text_layout::layout_document(ui_engine, editor->text(), *styles,
                                             static_cast<float>(renderer->surface_width()), scale, ui_fonts, metrics,
                                             hint);
    renderer->record_edit(hint);
    renderer->relayout_on_render_thread(ui_layout, renderer->take_pending_edit(), editor->selection().head);
    return hint;
  }

  void type_at(std::uint64_t at, char32_t c) {
    editor->rich()->set_selection({at, at, 0});
    editor->rich()->take_edit_hint();
    editor->rich()->type_char(c);
    publish_edit();
  }

  void act(actions::ActionKind kind) {
    editor::apply_editor_action(*editor->rich(), kind, nullptr);
    publish_edit();
  }

  std::vector<std::byte> glyph_bytes() {
    const QuadLayer& layer = renderer->layer(Layer::Glyph);
    const auto& all = FakeGpu::contents(*layer.vertices);
    const std::size_t used = layer.index_count / 6 * 4 * sizeof(fx::GlyphVertex);
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(used, all.size()))};
  }

  void settle() {
    fx::animation::advance_animations(renderer->animations(), 30.0f);
    renderer->rebuild_animated_text(renderer->scroll().offset(),
                                    renderer->scroll().offset() + static_cast<float>(renderer->surface_height()));
  }

  FakeClock clock;
  float scale = 1;
  FakeGpu* gpu = nullptr;
  std::unique_ptr<editor::Editor> editor;
  std::unique_ptr<editor::StyleSnapshot> styles;
  text_layout::TextMetrics metrics;
  text_layout::FontFaces ui_fonts;
  text_layout::LayoutEngine ui_engine = text_layout::load_shaping_font();
  text_layout::SharedDocumentLayout ui_layout;
  std::unique_ptr<Renderer> renderer;
};

}  // namespace tessary::rendering
