// A running render thread on the recording GPU, driven from a second thread
// that sends every kind of command the UI thread sends while a typing writer
// works (edits with and without the UI thread's layout, selections, scrolls,
// resizes, a dialog's pause), while this thread reads the feedback and the
// scroll cell as the shell does. Under ThreadSanitizer nothing may race.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "render_thread/render_thread.h"
#include "support/fake_device_setup.h"
#include "text_layout/engine/layout_engine.h"
#include "text_layout/engine/text_metrics.h"

namespace tessary::render_thread {
namespace {

using namespace std::chrono_literals;

std::string text_of(int paragraphs, int version) {
  std::string text;
  for (int i = 0; i < paragraphs; ++i) text += "Draft " + std::to_string(version) + ", paragraph " + std::to_string(i) + ".\n\n";
  return text;
}

TEST(RenderThreadThreadsTest, CommandsFromOneThreadFeedbackReadOnAnother) {
  const Clock& clock = SystemClock::instance();
  auto thread = RenderThread::start(std::make_unique<testing::FakeDeviceSetup>(), true);
  {
    editor::Editor first(editor::WysiwygEditor(
        document::Document::from_parsed(markdown::from_markdown(text_of(30, 0))), clock));
    thread->attach({gpu::HeadlessSurface{480, 320}, 1.0, first.text(), first.style_snapshot(), nullptr});
  }
  ASSERT_TRUE(thread->wait_ready().has_value());

  std::atomic<bool> done = false;
  std::thread ui([&, sender = thread->sender()] {
    text_layout::LayoutEngine engine = text_layout::load_shaping_font();
    text_layout::FontFaces fonts;
    const text_layout::TextMetrics metrics = text_layout::text_metrics_for_size(0);
    for (int round = 1; round <= 12; ++round) {
      editor::Editor editor(editor::WysiwygEditor(
          document::Document::from_parsed(markdown::from_markdown(text_of(20 + round, round))), clock));
      auto styles = editor.style_snapshot();
      const Rope text = editor.text();
      text_layout::SharedDocumentLayout layout;
      if (round % 2 == 0) {
        layout = text_layout::layout_document(engine, text, *styles, 480, 1, fonts, metrics, editor::EditHint::none());
      }
      auto applied = std::make_shared<AppliedSignal>();
      sender.send(DocumentChanged{std::move(styles), {0, 2}, editor::EditHint::none(), text,
                                  {text.len_bytes(), text.len_bytes(), 1}, applied, layout});
      sender.send(SetSelection{{0, text.len_bytes() / 2, 1}});
      sender.send(ScrollBy{-40});
      sender.send(ScrollWheel{-120, 0});
      sender.send(NeuroFrame{{}, {}, {}, false});
      sender.send(SetFindMatches{0, {{0, 5}}});
      if (round % 3 == 0) sender.send(Resize{480 + static_cast<std::uint32_t>(round), 320});
      if (round % 4 == 0) {
        sender.send(Pause{});
        sender.send(Repaint{});
        sender.send(Resume{});
      }
      // The UI thread waits for its layout as the shell does after an edit.
      EXPECT_TRUE(applied->wait_for(20s));
      std::this_thread::sleep_for(5ms);
    }
    done = true;
  });

  std::uint64_t reads = 0;
  while (!done) {
    const FeedbackValues values = thread->feedback()->snapshot();
    const float offset = load_scroll_offset(*thread->scroll_offset_cell());
    EXPECT_TRUE(std::isfinite(offset));
    EXPECT_GE(values.viewport_height, 0.0f);
    if (values.layout) {
      EXPECT_FALSE(values.layout->lines.empty());
    }
    ++reads;
    std::this_thread::sleep_for(1ms);
  }
  ui.join();
  EXPECT_GT(reads, 0u);
  EXPECT_FALSE(thread->feedback()->snapshot().ended);
  thread->stop_and_join();
  EXPECT_TRUE(thread->feedback()->snapshot().ended);
  EXPECT_FALSE(thread->feedback()->snapshot().failed);
}

}  // namespace
}  // namespace tessary::render_thread
