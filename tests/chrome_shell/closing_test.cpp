// Closing: the unsaved-changes question and its answers, what is recorded
// for the next start, and the scroll position that brings the same view back.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "chrome/shell/closing.h"
#include "chrome/shell/resume.h"
#include "chrome/shell/window_events.h"
#include "core/content_hash.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

using Names = std::vector<std::string>;
using platform::DialogResult;
using platform::DialogResultKind;

// Drives closing through the real window event, with a document whose file lies in a temporary
// folder, so each test can compare what the editor holds with what reached the disk.
class Closing : public fakes::AppFixture {
 protected:
  void SetUp() override {
    file = folder.path() / "notes.md";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // anything reads it. The editor opens with the same text and therefore starts unmodified.
    std::ofstream(file) << "First line.\n";
    open("First line.\n");
    app.document_path = app_actions::DocumentPath::file(file);
    render.take();
  }
  void edit() { app.editor->replace_range(0, 0, "X"); }
  void close() { window_event(app, loop, platform::CloseRequested{}); }
  // Reads from disk, not from the editor. A file that cannot be opened gives an empty string.
  std::string file_text() const {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
  }

  ::tessary::testing::TemporaryFolder folder;
  std::filesystem::path file;
};

TEST_F(Closing, CleanDocumentEndsWithoutAQuestion) {
  close();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(loop.exiting());
  EXPECT_EQ(commands(), Names{"Shutdown"});
  // The rhythm history was written for the session that ended.
  EXPECT_EQ(history->saves, 1);
}

// The document is modified here, so only the flag keeps the question from appearing.
TEST_F(Closing, DiscardPromptFlagSkipsTheQuestion) {
  edit();
  app.discard_without_prompt = true;
  close();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(loop.exiting());
}

// Each row pairs an answer with whether the loop ends and what the file holds afterwards. Only a
// completed save changes the file, to "XFirst line.\n", because edit() inserts an X at byte 0.
TEST_F(Closing, AnswersToTheQuestion) {
  struct Case {
    const char* name;
    DialogResult answer;
    bool untitled;
    std::optional<std::filesystem::path> picked;
    bool ends;
    const char* file_after;
  };
  const Case cases[] = {
      {"cancel keeps all", {DialogResultKind::Custom, "Cancel"}, false, std::nullopt, false, "First line.\n"},
      {"closed box keeps all", {DialogResultKind::Cancel, ""}, false, std::nullopt, false, "First line.\n"},
      {"don't save ends", {DialogResultKind::Custom, "Don’t Save"}, false, std::nullopt, true, "First line.\n"},
      {"save writes and ends", {DialogResultKind::Custom, "Save"}, false, std::nullopt, true, "XFirst line.\n"},
      {"save of untitled with a cancelled picker keeps the window", {DialogResultKind::Custom, "Save"}, true,
       std::nullopt, false, "First line.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, and the save case writes to the file, so the text, the editor
    // and the recorded messages are set afresh for each.
    std::ofstream(file) << "First line.\n";
    open("First line.\n");
    // An exit requested by an earlier case would otherwise still show in exiting().
    loop = EventLoop{};
    dialogs.messages.clear();
    dialogs.message_answers = {c.answer};
    app.document_path = c.untitled ? app_actions::DocumentPath::untitled()
                                   : app_actions::DocumentPath::file(file);
    edit();
    // Drops the commands caused by opening and editing, so that the first one seen below comes
    // from closing.
    render.take();
    close();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Unsaved Changes");
    EXPECT_EQ(loop.exiting(), c.ends);
    EXPECT_EQ(file_text(), c.file_after);
    const Names sent = commands();
    ASSERT_GE(sent.size(), 2u);
    // Rendering is paused while the question is open and resumed after it, whatever the answer;
    // Shutdown comes last, and only when the window really closes.
    EXPECT_EQ(sent[0], "Pause");
    EXPECT_EQ(sent[1], "Resume");
    EXPECT_EQ(sent.back() == "Shutdown", c.ends);
    if (!c.ends) {
      EXPECT_TRUE(app.editor->is_modified());
    }
  }
}

TEST_F(Closing, FailedSaveInTheQuestionKeepsTheWindowAndSaysSo) {
  // The folder "gone" is never created, so the write fails. The first answer chooses to save, the
  // second dismisses the notice of the failure.
  app.document_path = app_actions::DocumentPath::file(folder.path() / "gone" / "notes.md");
  edit();
  dialogs.message_answers = {{DialogResultKind::Custom, "Save"}, {DialogResultKind::Ok, ""}};
  close();
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].title, "Tessary");
  EXPECT_FALSE(loop.exiting());
  EXPECT_TRUE(app.editor->is_modified());
}

TEST_F(Closing, SessionAndGeometryAreRecorded) {
  // The caret sits at byte 6, the start of "line"; it is found again below with the hash of the
  // unchanged text.
  app.editor->set_selection(editor::Selection{6, 6, 1});
  main_window->scale = 1.5;
  main_window->outer = platform::PhysicalRect{-7, 30, 1500, 1230};
  main_window->size = {1500, 1200};
  close();
  ASSERT_TRUE(loop.exiting());
  const session::SessionState stored = session::load_session();
  ASSERT_TRUE(stored.last_file);
  EXPECT_EQ(*stored.last_file, file.string());
  const session::FileRestore restore =
      session::restore_state_for(stored, file, compute_content_hash(std::string_view("First line.\n")));
  EXPECT_TRUE(restore.hash_matches);
  EXPECT_EQ(restore.cursor_offset, 6u);
  const settings::Settings saved = settings::load_settings();
  ASSERT_TRUE(saved.window);
  // Physical pixels are divided by the scale of 1.5: -7 gives -4 with the fraction dropped toward
  // zero, 30 gives 20, and the size of 1500 by 1200 gives 1000 by 800.
  EXPECT_EQ(*saved.window, (settings::WindowGeometry{-4, 20, 1000, 800}));
}

TEST_F(Closing, HalfHiddenTopLineReopensToTheSameView) {
  auto layout = std::make_shared<text_layout::TextLayout>();
  // Five lines of three bytes each, 40 pixels high, with tops at 100, 140, 180, 220 and 260.
  for (std::uint64_t i = 0; i < 5; ++i) {
    text_layout::LayoutLine line;
    line.start = i * 3;
    line.end = i * 3 + 3;
    line.top = 100.0f + 40.0f * static_cast<float>(i);
    line.height = 40;
    layout->lines.push_back(line);
  }
  render.shared_feedback()->update([&](render_thread::FeedbackValues& values) {
    values.layout = layout;
    values.scroll_offset = 150;
  });
  render_thread::store_scroll_offset(*app.scroll_offset_cell, 150);
  main_window->scale = 2;
  const ScrollAnchor anchor = scroll_anchor_of(app.render_feedback.get(), 150.0f, 2.0);
  // The line at 140..180 is cut by the top edge at 150.
  EXPECT_EQ(anchor.byte, 3u);
  // The line's top lies 10 physical pixels above the view's edge, (140 - 150) / 2 = -5 at scale 2.
  EXPECT_EQ(anchor.delta, -5.0f);
  // A published layout without lines gives the top, as no layout does.
  render.shared_feedback()->update(
      [&](render_thread::FeedbackValues& values) { values.layout = std::make_shared<text_layout::TextLayout>(); });
  EXPECT_EQ(scroll_anchor_of(app.render_feedback.get(), 150.0f, 2.0).byte, 0u);
  EXPECT_EQ(scroll_anchor_of(nullptr, 150.0f, 2.0).delta, 0.0f);
  // The layout with lines has to be back before closing, or the stored anchor would be the top.
  render.shared_feedback()->update([&](render_thread::FeedbackValues& values) { values.layout = layout; });

  // Closing stores that anchor; the next start sends it back to the renderer.
  close();
  ASSERT_TRUE(loop.exiting());
  fakes::RecordingRenderHandle next_render;
  // A second App stands for the next start: it shares the fake services, but learns of the
  // document and its scroll position only through the session loaded from disk.
  App next;
  next.services = app.services;
  next.session = session::load_session();
  next.neuro_store = std::make_unique<fakes::MemoryHistoryStore>();
  next.neuro = neuro::create_neuro_state(clock, *next.neuro_store);
  next.render_thread = std::make_unique<fakes::RecordingRenderHandle>();
  // The App owns the handle; this pointer only gives the test access to the commands it records.
  auto* handle = static_cast<fakes::RecordingRenderHandle*>(next.render_thread.get());
  EventLoop next_loop;
  resumed(next, next_loop);
  ASSERT_TRUE(next.editor);
  // The caret was never moved, so it returns to 0, while the scroll anchor at byte 3 is restored
  // independently of it.
  EXPECT_EQ(next.editor->selection().head, 0u);
  std::optional<render_thread::RestoreScrollAnchor> restore;
  for (render_thread::RenderCommand& command : handle->take()) {
    if (auto* r = std::get_if<render_thread::RestoreScrollAnchor>(&command)) restore = *r;
  }
  ASSERT_TRUE(restore);
  EXPECT_EQ(restore->byte, 3u);
  EXPECT_EQ(restore->delta, -5.0f);
}

}  // namespace
}  // namespace tessary::chrome::shell
