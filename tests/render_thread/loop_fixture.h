#pragma once
// A render loop driven step by step on the test's thread: a renderer on the
// recording GPU with real layouts and a fake clock, the command channel, the
// feedback, and documents made as the UI thread makes them (text, style
// snapshot and, when asked, its layout at the renderer's width).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel.h"
#include "markdown/from_markdown.h"
#include "render_thread/command_handler.h"
#include "render_thread/render_command.h"
#include "render_thread/render_feedback.h"
#include "render_thread/render_loop.h"
#include "rendering/renderer_fixture.h"

namespace tessary::render_thread {

using Seconds = std::chrono::duration<double>;

// A document as the UI thread sends it.
struct Doc {
  Rope text;
  StyleSnapshotPtr styles;
  text_layout::SharedDocumentLayout layout;
};

class LoopFixture : public rendering::RendererFixture {
 protected:
  void start(std::string_view markdown, std::uint32_t width = 1280, std::uint32_t height = 800) {
    build(markdown, width, height);
    auto channel = make_channel<RenderCommand>();
    commands = std::move(channel.first);
    receiver = std::move(channel.second);
    feedback = std::make_shared<RenderFeedback>();
    loop = std::make_unique<RenderLoop>(*renderer, editor->text(), editor->style_snapshot(), receiver,
                                        scroll_cell, *feedback, std::nullopt, clock);
  }

  RenderDocState& state() { return loop->state(); }
  bool handle(RenderCommand command) { return handle_render_command(std::move(command), *renderer, state()); }
  void send(RenderCommand command) { ASSERT_TRUE(commands.send(std::move(command))); }

  // One pass of the loop `after` the last: what is queued, then the pass.
  void pass(Seconds after = Seconds(1.0 / 60)) {
    clock.advance(after);
    ASSERT_EQ(loop->take_commands(), RenderLoop::Flow::Continue);
    loop->pass();
  }

  Doc document(std::string_view markdown, bool with_layout) {
    editor::Editor source(
        editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock));
    Doc doc{source.text(), source.style_snapshot(), nullptr};
    if (with_layout) doc.layout = layout_of(doc.text, *doc.styles);
    return doc;
  }

  // The UI thread's layout of a text at the renderer's width.
  text_layout::SharedDocumentLayout layout_of(const Rope& text, editor::LineStyleSource& styles) {
    return text_layout::layout_document(ui_engine, text, styles, static_cast<float>(renderer->surface_width()), scale,
                                        ui_fonts, metrics, editor::EditHint::none());
  }

  // Whether two layouts put the same paragraphs at the same places.
  static bool same_layout(const text_layout::DocumentLayout& a, const text_layout::DocumentLayout& b) {
    return a.starts == b.starts && a.tops == b.tops && a.paragraphs.size() == b.paragraphs.size();
  }

  std::size_t projection_writes() const {
    const std::string& label = renderer->pipelines().projection->label();
    std::size_t count = 0;
    for (const testing::FakeWrite& write : gpu->writes) count += write.target == label ? 1 : 0;
    return count;
  }

  Sender<RenderCommand> commands;
  Receiver<RenderCommand> receiver;
  ScrollOffsetCell scroll_cell{0.0f};
  SharedFeedback feedback;
  std::unique_ptr<RenderLoop> loop;
};

}  // namespace tessary::render_thread
