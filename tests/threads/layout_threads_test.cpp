// The layout engine's worker pool, and layouts handed to another thread:
// the render thread builds bands from the UI thread's layouts while the UI
// thread goes on editing and laying out.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "core/clock.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "text_layout/engine/layout_engine.h"

namespace tessary::text_layout {
namespace {

editor::Editor novel(const Clock& clock) {
  std::string markdown;
  for (int chapter = 0; chapter < 12; ++chapter) {
    markdown += "# Chapter " + std::to_string(chapter) + "\n\n";
    for (int paragraph = 0; paragraph < 30; ++paragraph) {
      markdown += "The keeper climbed the **stairs** of the tower for the " + std::to_string(paragraph) +
                  "th time that night, and the *lamp* swung in the wind.\n\n";
    }
    markdown += "1. Trim\n2. Wind\n\n* * *\n\n";
  }
  return editor::Editor(
      editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock));
}

SharedDocumentLayout lay_out(LayoutEngine& engine, FontFaces& fonts, editor::Editor& editor,
                             const editor::EditHint& hint) {
  std::unique_ptr<editor::StyleSnapshot> styles = editor.style_snapshot();
  return layout_document(engine, editor.text(), *styles, 1280, 1, fonts, text_metrics_for_size(0), hint);
}

TEST(LayoutThreads, WorkersGiveTheSameLayoutAndBandsAreBuiltElsewhere) {
  FakeClock clock;
  editor::Editor editor = novel(clock);
  const auto faces = std::make_shared<const ShapingFaces>();
  FontFaces fonts;
  LayoutEngine alone(faces);
  LayoutEngine pooled(faces);
  pooled.start_workers(3);
  SharedDocumentLayout expected = lay_out(alone, fonts, editor, editor::EditHint::none());
  SharedDocumentLayout layout = lay_out(pooled, fonts, editor, editor::EditHint::none());
  ASSERT_GT(layout->paragraphs.size(), 300u);
  ASSERT_EQ(layout->paragraphs.size(), expected->paragraphs.size());
  for (std::size_t index = 0; index < layout->paragraphs.size(); ++index) {
    ASSERT_TRUE(*layout->paragraphs[index] == *expected->paragraphs[index]) << index;
  }
  EXPECT_EQ(pooled.counters().paragraphs_shaped, alone.counters().paragraphs_shaped);

  // The unchanged text laid out again goes through the workers once more,
  // each paragraph keeping the shaped text and the lines of the one it
  // replaces: the same layout, nothing reshaped.
  const std::uint64_t shaped_before = pooled.counters().paragraphs_shaped;
  layout = lay_out(pooled, fonts, editor, editor::EditHint::none());
  ASSERT_EQ(layout->paragraphs.size(), expected->paragraphs.size());
  for (std::size_t index = 0; index < layout->paragraphs.size(); ++index) {
    ASSERT_TRUE(*layout->paragraphs[index] == *expected->paragraphs[index]) << index;
  }
  EXPECT_EQ(pooled.counters().paragraphs_shaped, shaped_before);

  // A render thread takes each layout and builds bands from it.
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<SharedDocumentLayout> queue;
  bool finished = false;
  std::size_t bands = 0;
  std::thread render([&] {
    for (;;) {
      SharedDocumentLayout next;
      {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return finished || !queue.empty(); });
        if (queue.empty()) return;
        next = std::move(queue.front());
        queue.pop_front();
      }
      const TextLayout band = build_text_layout(*next, LayoutBand{2000, 800});
      EXPECT_FALSE(band.glyphs.empty());
      ++bands;
    }
  });
  auto publish = [&](SharedDocumentLayout published) {
    {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(published));
    }
    ready.notify_one();
  };
  publish(layout);
  editor::WysiwygEditor& rich = *editor.rich();
  const std::uint64_t caret = editor.text().line_start(40) + 3;
  rich.set_selection({caret, caret, 0});
  for (int step = 0; step < 60; ++step) {
    rich.type_char(step % 10 == 9 ? U'\n' : U'a');
    const editor::EditHint hint = rich.take_edit_hint();
    publish(lay_out(pooled, fonts, editor, hint));
  }
  // A new text size reshapes everything, on the workers again.
  SharedDocumentLayout larger;
  {
    std::unique_ptr<editor::StyleSnapshot> styles = editor.style_snapshot();
    TextMetrics metrics = text_metrics_for_size(0);
    metrics.font_size = 21;
    larger = layout_document(pooled, editor.text(), *styles, 1280, 1, fonts, metrics, editor::EditHint::none());
  }
  publish(larger);
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  ready.notify_one();
  render.join();
  EXPECT_EQ(bands, 62u);
}

}  // namespace
}  // namespace tessary::text_layout
