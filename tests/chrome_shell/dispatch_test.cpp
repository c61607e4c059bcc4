// The dispatcher's follow-ups and the Save paths, on fakes: what reaches the
// render thread, the file, the title and the writer.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "chrome/shell/dispatch.h"
#include "manuscript/manuscript.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

using actions::ActionKind;
using Names = std::vector<std::string>;

// A missing file and an empty one both give an empty string, so tests compare with the text they
// expect.
std::string read_file(const std::filesystem::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// Fixture with a one-line document open and a temporary manuscript folder to save into.
class Dispatch : public fakes::AppFixture {
 protected:
  void SetUp() override {
    open("First line.\n");
    // Documents saved here belong to a manuscript: outside one, every save
    // would offer to make their folder one.
    manuscript::ensure_manuscript(folder.path());
    // Drops the commands sent while opening, so that a test sees just those its own actions cause.
    render.take();
  }
  ::tessary::testing::TemporaryFolder folder;
};

// The result tells an edit from a motion: the newline returns true and sends the document, the
// move returns false and sends just the selection.
TEST_F(Dispatch, AnEditRelaysOutOnceAndAMotionSendsTheSelection) {
  EXPECT_TRUE(dispatch_action(app, ActionKind::InsertNewline, loop));
  EXPECT_EQ(commands(), Names{"DocumentChanged"});
  // The hint went with that layout and is not handed over twice.
  EXPECT_EQ(app.editor->rich()->edit_hint().kind, editor::EditHintKind::None);
  EXPECT_TRUE(app.neuro.words_dirty);
  EXPECT_TRUE(app.outline_stale);
  EXPECT_TRUE(app.last_key_time);

  EXPECT_FALSE(dispatch_action(app, ActionKind::MoveRight, loop));
  EXPECT_EQ(commands(), Names{"SetSelection"});
}

// Copy with a bare caret sends the selection alone. With text selected the flash goes out first,
// and the order is part of the check.
TEST_F(Dispatch, CopyFlashesOnlyASelection) {
  EXPECT_FALSE(dispatch_action(app, ActionKind::Copy, loop));
  EXPECT_EQ(commands(), Names{"SetSelection"});
  dispatch_action(app, ActionKind::SelectAll, loop);
  render.take();
  EXPECT_FALSE(dispatch_action(app, ActionKind::Copy, loop));
  EXPECT_EQ(commands(), (Names{"FlashSelection", "SetSelection"}));
  EXPECT_TRUE(clipboard.text);
}

// The caret stands at the start, so the delete takes the "F" and the file must read "irst line."
// with its final line feed kept.
TEST_F(Dispatch, SaveWritesTheFileAndCleansTheTitle) {
  const std::filesystem::path file = folder.path() / "notes.md";
  app.document_path = app_actions::DocumentPath::file(file);
  dispatch_action(app, ActionKind::DeleteForward, loop);
  EXPECT_EQ(main_window->title, "notes — Edited — Tessary");
  // Clears the edit's commands, so the list checked below is the save's own.
  render.take();
  dispatch_action(app, ActionKind::Save, loop);
  EXPECT_EQ(read_file(file), "irst line.\n");
  EXPECT_EQ(main_window->title, "notes — Tessary");
  EXPECT_FALSE(app.editor->is_modified());
  // A file-backed save needs no dialog: no pause.
  EXPECT_EQ(commands(), Names{"SetSelection"});
  ASSERT_TRUE(app.session.last_file);
  EXPECT_EQ(*app.session.last_file, file.string());
}

TEST_F(Dispatch, SaveOfAnUntitledDocumentAsksForAPath) {
  dispatch_action(app, ActionKind::DeleteForward, loop);
  render.take();
  const std::filesystem::path chosen = folder.path() / "chapter.md";
  // The answer has to be queued before Save, which asks for the path while it is being dispatched.
  dialogs.file_answers.push_back(chosen);
  dispatch_action(app, ActionKind::Save, loop);
  EXPECT_EQ(read_file(chosen), "irst line.\n");
  EXPECT_EQ(commands(), (Names{"Pause", "Resume", "SetSelection"}));
  EXPECT_EQ(main_window->title, "chapter — Tessary");
  ASSERT_TRUE(app.document_path.is_file());
}

// No file answer is queued, so the dialog comes back cancelled. Rendering still has to resume, and
// the title, the modified state and the missing path stay as they were.
TEST_F(Dispatch, CancelledSaveAsChangesNothing) {
  dispatch_action(app, ActionKind::DeleteForward, loop);
  render.take();
  const std::string title = main_window->title;
  dispatch_action(app, ActionKind::SaveAs, loop);
  EXPECT_EQ(commands(), (Names{"Pause", "Resume", "SetSelection"}));
  EXPECT_EQ(main_window->title, title);
  EXPECT_TRUE(app.editor->is_modified());
  EXPECT_FALSE(app.document_path.is_file());
}

TEST_F(Dispatch, FailedSaveTellsTheWriterAndKeepsEverything) {
  // The folder "gone" does not exist, which makes the write fail.
  const std::filesystem::path file = folder.path() / "gone" / "notes.md";
  app.document_path = app_actions::DocumentPath::file(file);
  dispatch_action(app, ActionKind::DeleteForward, loop);
  render.take();
  dispatch_action(app, ActionKind::Save, loop);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Tessary");
  EXPECT_NE(dialogs.messages[0].description.find("notes.md"), std::string::npos);
  EXPECT_NE(dialogs.messages[0].description.find("nothing was lost"), std::string::npos);
  // The renderer is paused around the notice.
  EXPECT_EQ(commands(), (Names{"Pause", "Resume", "SetSelection"}));
  EXPECT_TRUE(app.editor->is_modified());
  EXPECT_EQ(main_window->title, "notes — Edited — Tessary");
  // The path survives the failure, so the later Save can write to the same file without asking for
  // one.
  ASSERT_TRUE(app.document_path.is_file());
  EXPECT_EQ(*app.document_path.file_path(), file);

  // Once the folder is back, Save writes.
  std::filesystem::create_directory(file.parent_path());
  // The document was still marked modified and held its edit, so this Save writes the same text
  // the first one could not.
  dispatch_action(app, ActionKind::Save, loop);
  EXPECT_EQ(read_file(file), "irst line.\n");
  EXPECT_EQ(main_window->title, "notes — Tessary");
}

// Shutdown must be the one command sent: the selection update that follows a copy or a save does
// not come after it.
TEST_F(Dispatch, QuitRunsTheClosePath) {
  dispatch_action(app, ActionKind::Quit, loop);
  EXPECT_TRUE(loop.exiting());
  EXPECT_EQ(commands(), Names{"Shutdown"});
}

}  // namespace
}  // namespace tessary::chrome::shell
