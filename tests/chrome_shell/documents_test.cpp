// Replacing the open document through the dispatcher, on fakes: the
// unsaved-changes question, what reaches the render thread, what the old
// document leaves behind, and what a cancelled or failed open keeps.

#include <gtest/gtest.h>

#include <fstream>

#include "app_fixture.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/documents.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/resume.h"
#include "chrome/shell/window_events.h"
#include "manuscript/manuscript.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

using actions::Action;
using actions::ActionKind;
using Names = std::vector<std::string>;

void write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

const platform::DialogResult DONT_SAVE{platform::DialogResultKind::No, {}};
const platform::DialogResult CANCEL{platform::DialogResultKind::Cancel, {}};

class Documents : public fakes::AppFixture {
 protected:
  void SetUp() override {
    open("First line.\n");
    // A manuscript's documents: outside one, every open would offer to make
    // the folder one.
    manuscript::ensure_manuscript(folder.path());
    other = folder.path() / "other.md";
    write_file(other, "# Other\n\nTwo words.\n");
    render.take();
  }

  // A modified untitled document with a find in progress, a writing
  // session under way and a step of the manuscript timeline on this editor.
  void start_working() {
    dispatch_action(app, ActionKind::DeleteForward, loop);
    app.find.query = "line";
    app.find_bar_open = true;
    app.active_contexts.insert("FindBar");
    app.neuro.session_start = clock.steady_now();
    // Two steps of this editor stand before a cross-file step.
    app.manuscript_undo.push({}, 2, {});
    render.take();
  }

  const render_thread::UpdateDocument* sent_update(const std::vector<render_thread::RenderCommand>& sent) {
    for (const render_thread::RenderCommand& command : sent) {
      if (const auto* update = std::get_if<render_thread::UpdateDocument>(&command)) return update;
    }
    return nullptr;
  }

  // Everything that belongs to the open document and its session is as
  // `start_working` left it.
  void expect_work_kept() {
    EXPECT_EQ(app.editor->text().to_string(), "irst line.");
    EXPECT_TRUE(app.editor->is_modified());
    EXPECT_EQ(app.find.query, "line");
    EXPECT_TRUE(app.find_bar_open);
    EXPECT_TRUE(app.active_contexts.contains("FindBar"));
    EXPECT_TRUE(app.neuro.session_start);
    EXPECT_EQ(app.manuscript_undo.undo_entries().size(), 3u);
    EXPECT_EQ(main_window->title, "Untitled — Edited — Tessary");
  }

  ::tessary::testing::TemporaryFolder folder;
  std::filesystem::path other;
};

TEST_F(Documents, AnOpenAsksOnceAboutUnsavedWorkAndCancelKeepsIt) {
  start_working();
  dialogs.message_answers.push_back(CANCEL);
  EXPECT_FALSE(dispatch_action(app, Action::open_file(other), loop));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Unsaved Changes");
  expect_work_kept();
  EXPECT_EQ(commands(), (Names{"Pause", "Resume"})) << "paused around the question";

  // The program's own choice asks nothing, once: the next open asks again.
  EXPECT_TRUE(open_file_action(app, other, loop));
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_FALSE(app.suppress_unsaved_prompt);
  app.editor->replace_range(0, 0, "x");
  dialogs.message_answers.push_back(DONT_SAVE);
  EXPECT_TRUE(dispatch_action(app, Action::open_file(other), loop));
  EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(Documents, AReplacedDocumentIsSentWholeAndTheOldOneLeavesNothingBehind) {
  start_working();
  dialogs.message_answers.push_back(DONT_SAVE);
  ASSERT_TRUE(dispatch_action(app, Action::open_file(other), loop));
  const std::vector<render_thread::RenderCommand> sent = render.take();
  const Names names = fakes::command_names(sent);
  const render_thread::UpdateDocument* update = sent_update(sent);
  ASSERT_NE(update, nullptr) << ::testing::PrintToString(names);
  EXPECT_TRUE(update->animate);
  EXPECT_EQ(update->scroll.kind, render_thread::ScrollRequestKind::Reset);
  EXPECT_EQ(update->text.to_string(), app.editor->text().to_string());
  EXPECT_EQ(update->edit_hint.kind, editor::EditHintKind::None);
  // The find highlights go; the layout starts over from the render thread's.
  EXPECT_NE(std::find(names.begin(), names.end(), "ClearFindMatches"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "DocumentChanged"), names.end());
  EXPECT_FALSE(app.layout.params());
  EXPECT_TRUE(app.awaiting_render_layout);

  EXPECT_EQ(main_window->title, "other — Tessary");
  EXPECT_TRUE(app.find.query.empty());
  EXPECT_FALSE(app.find_bar_open);
  EXPECT_FALSE(app.active_contexts.contains("FindBar"));
  // The old editor's steps leave the manuscript timeline; the cross-file
  // step stays.
  EXPECT_EQ(app.manuscript_undo.undo_entries().size(), 1u);
  EXPECT_EQ(app.manuscript_undo.editor_steps(), 0u);
  // A new writing session on the new document's words.
  EXPECT_FALSE(app.neuro.session_start);
  EXPECT_EQ(app.neuro.words_at_start, app.editor->word_count());
  EXPECT_EQ(app.neuro.current_words, app.editor->word_count());
  EXPECT_EQ(history->saves, 1) << "the ended session is recorded";
}

// Between the open and the render thread's layout of the new text, the
// layout it shares is the old document's: motions get no layout rather than
// that one.
TEST_F(Documents, TheOldDocumentsLayoutIsNeverUsedForTheNewOne) {
  auto band = std::make_shared<text_layout::TextLayout>();
  auto laid_out = std::make_shared<render_thread::LaidOutDocument>();
  laid_out->layout = std::make_shared<text_layout::DocumentLayout>();
  laid_out->text = app.editor->text();
  render.shared_feedback()->update([&](render_thread::FeedbackValues& values) {
    values.layout = band;
    values.laid_out = laid_out;
  });
  EXPECT_EQ(relayout_for_viewport(app).layout, band) << "the shared layout serves the document it was made for";

  ASSERT_TRUE(dispatch_action(app, Action::open_file(other), loop));
  EXPECT_EQ(relayout_for_viewport(app).layout, nullptr);
  auto new_laid_out = std::make_shared<render_thread::LaidOutDocument>(*laid_out);
  new_laid_out->text = app.editor->text();
  render.shared_feedback()->update([&](render_thread::FeedbackValues& values) { values.laid_out = new_laid_out; });
  EXPECT_EQ(relayout_for_viewport(app).layout, band);

  // A motion before the render thread's layout is there lays the new text
  // out on the UI thread and moves.
  const std::filesystem::path third = folder.path() / "third.md";
  write_file(third, "First paragraph.\n\nSecond paragraph.\n");
  ASSERT_TRUE(dispatch_action(app, Action::open_file(third), loop));
  dispatch_action(app, ActionKind::MoveDown, loop);
  EXPECT_GT(app.editor->selection().head, 0u);
  EXPECT_TRUE(app.layout.params());
}

TEST_F(Documents, ANewDocumentIsShownWithoutAFade) {
  ASSERT_TRUE(dispatch_action(app, ActionKind::NewDocument, loop));
  const std::vector<render_thread::RenderCommand> sent = render.take();
  const render_thread::UpdateDocument* update = sent_update(sent);
  ASSERT_NE(update, nullptr);
  EXPECT_FALSE(update->animate);
  EXPECT_EQ(update->scroll.kind, render_thread::ScrollRequestKind::Reset);
  EXPECT_EQ(main_window->title, "Untitled — Tessary");
}

TEST_F(Documents, ACancelledOrFailedOpenKeepsTheDocumentAndItsSession) {
  start_working();
  // Open cancelled in its file dialog.
  dialogs.message_answers.push_back(DONT_SAVE);
  EXPECT_FALSE(dispatch_action(app, ActionKind::Open, loop));
  expect_work_kept();
  // Paused around the question and around the file dialog.
  EXPECT_EQ(commands(), (Names{"Pause", "Resume", "Pause", "Resume", "SetSelection"}));

  // A file that is not UTF-8 text, then one that does not exist.
  const std::filesystem::path binary = folder.path() / "picture.md";
  write_file(binary, "\xff\xfe\x00\x01");
  for (const std::filesystem::path& path : {binary, folder.path() / "missing.md"}) {
    SCOPED_TRACE(path.string());
    dialogs.messages.clear();
    dialogs.message_answers = {DONT_SAVE};
    EXPECT_FALSE(dispatch_action(app, Action::open_file(path), loop));
    expect_work_kept();
    // The question about unsaved work, then the notice naming the file; no
    // question about a manuscript.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].title, "Tessary");
    EXPECT_NE(dialogs.messages[1].description.find(path.filename().string()), std::string::npos);
    const Names names = commands();
    EXPECT_EQ(std::find(names.begin(), names.end(), "ClearFindMatches"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "UpdateDocument"), names.end());
  }
  EXPECT_NE(dialogs.messages[1].description.find("couldn"), std::string::npos);
}

TEST_F(Documents, TheModeSwitchSwapsTheTextAndWritesNoWords) {
  app.document_path = app_actions::DocumentPath::file(other);
  app.editor = app_actions::editor_for_text("# Title\n\nSome `code` here.\n", EditingMode::Wysiwyg);
  neuro::set_session_words(app.neuro, app.editor->word_count());
  app.manuscript_undo.push({}, 0, other);
  ASSERT_TRUE(dispatch_action(app, ActionKind::ToggleEditingMode, loop));
  EXPECT_TRUE(app.editor->raw());
  const Names names = commands();
  EXPECT_NE(std::find(names.begin(), names.end(), "SwapDocument"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "DocumentChanged"), names.end());
  EXPECT_TRUE(app.awaiting_render_layout);
  EXPECT_EQ(app.manuscript_undo.editor_steps(), 0u);
  clock.advance(std::chrono::seconds(1));
  about_to_wait(app, loop);
  EXPECT_EQ(neuro::net_words(app.neuro), 0) << "counted anew after the pause, the switch wrote nothing";
  EXPECT_TRUE(app.neuro.pending_milestones.empty());
  EXPECT_EQ(session::editing_mode_for(session::load_session(), other), EditingMode::Raw);
}

TEST_F(Documents, OnlyDroppedMarkdownFilesOpen) {
  const std::filesystem::path upper = folder.path() / "NOTES.MD";
  write_file(upper, "upper\n");
  window_event(app, loop, platform::DroppedFile{upper});
  EXPECT_FALSE(app.document_path.is_file());
  window_event(app, loop, platform::DroppedFile{other});
  ASSERT_TRUE(app.document_path.is_file());
  EXPECT_EQ(*app.document_path.file_path(), other);
}

TEST_F(Documents, TheLooplessDispatchCarriesOutOnlyTheTitle) {
  dispatch_action_no_loop(app, ActionKind::Find);
  EXPECT_FALSE(app.find_bar_open);
  EXPECT_EQ(main_window->title, "Untitled — Tessary");
  dispatch_action_no_loop(app, ActionKind::DeleteForward);
  EXPECT_EQ(main_window->title, "Untitled — Edited — Tessary");
  EXPECT_EQ(commands(), Names{"DocumentChanged"});
  EXPECT_TRUE(app.neuro.words_dirty);
}

}  // namespace
}  // namespace tessary::chrome::shell

namespace tessary::chrome::shell {
namespace {

// The first resume on fakes, as the program starts.
class StartDocument : public fakes::AppFixture {
 protected:
  void start() {
    app.render_thread = std::make_unique<fakes::RecordingRenderHandle>();
    resumed(app, loop);
  }
  ::tessary::testing::TemporaryFolder folder;
};

TEST_F(StartDocument, ACommandLineFileThatCannotBeOpenedIsReportedOverAnUntitledWindow) {
  const std::filesystem::path binary = folder.path() / "picture.md";
  write_file(binary, "\xff\xfe\x00\x01");
  app.cli_path = binary;
  start();
  ASSERT_TRUE(app.window);
  EXPECT_FALSE(app.document_path.is_file());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].parented) << "shown over the window, once it is up";
  EXPECT_NE(dialogs.messages[0].description.find("picture.md"), std::string::npos);
  EXPECT_NE(dialogs.messages[0].description.find("UTF-8"), std::string::npos);
}

TEST_F(StartDocument, TheRememberedFileFailsSilently) {
  const std::filesystem::path binary = folder.path() / "picture.md";
  write_file(binary, "\xff\xfe\x00\x01");
  app.session.last_file = binary.string();
  start();
  ASSERT_TRUE(app.window);
  EXPECT_FALSE(app.document_path.is_file());
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace tessary::chrome::shell
