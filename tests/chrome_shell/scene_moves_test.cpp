// Scene moves across files on real documents in a temporary manuscript, with
// the real editor: what each move writes and records, how Undo and Redo take
// it back, and that a failed write or a file changed since leaves
// everything as it was.

#include <gtest/gtest.h>

#include <functional>

#include "app_actions/load.h"
#include "app_fixture.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/structure_commands.h"
#include "manuscript/manuscript.h"
#include "markdown/from_markdown.h"
#include "markdown/to_markdown.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

using actions::ActionKind;
using testing::read_text_file;
using testing::write_text_file;
using Names = std::vector<std::string>;

// Documents as the Markdown writer gives them back, so that Undo, which
// writes each side in that form, restores them byte for byte.
std::string writer_form(std::string_view markdown) { return markdown::to_markdown(markdown::from_markdown(markdown)); }

// The two files carry different kinds of front matter, so a move that took it along or mixed it up
// would show in either file. The third text is for the untitled document and has none.
const std::string A = writer_form("---\ntitle: Alpha\n---\n## A1\n\nAlpha one.\n\n## A2\n\nAlpha two.\n");
const std::string B = writer_form("+++\ntitle = \"Beta\"\n+++\n## B1\n\nBeta one.\n\n## B2\n\nBeta two.\n");
const std::string C = writer_form("## C1\n\nGamma.\n");

// Which document the editor holds. With Neither it holds an untitled one, so that both files of
// the manuscript are closed.
enum class Open : std::uint8_t { A, B, Neither };

// A manuscript with a.md and b.md, each with two scenes. Tests open one or neither, move scenes by
// outline index and compare the editor's text or the file's bytes with the constants above.
class SceneMoves : public fakes::AppFixture {
 protected:
  // Tests also call this between cases to put both files back. It does not touch the undo
  // timeline, the recorded dialogs or the write counter, so those are reset by the caller.
  void SetUp() override {
    manuscript::ensure_manuscript(folder.path());
    a = folder / "a.md";
    b = folder / "b.md";
    write_text_file(a, A);
    write_text_file(b, B);
    // The order gives the indexes used in the moves: file 0 is a.md and file 1 is b.md.
    app.outline_files = {a, b};
  }

  void open_document(Open which, EditingMode mode = EditingMode::Wysiwyg) {
    if (which == Open::Neither) {
      open(C, mode);
      app.document_path = app_actions::DocumentPath::untitled(folder.path());
      app.outline_files = {a, b};
    } else {
      const std::filesystem::path path = which == Open::A ? a : b;
      open(read_text_file(path), mode);
      app.document_path = app_actions::DocumentPath::file(path);
    }
    render.take();
  }

  // What the writer sees of a document: the editor's text when it is open,
  // the file's bytes otherwise.
  std::string contents(const std::filesystem::path& path) {
    // The open document can be ahead of its file after a move, because its side is changed in the
    // editor and not saved.
    if (app.document_path.file_path() == path && app.editor) return app.editor->to_markdown();
    return read_text_file(path);
  }

  // The next write (counted from 1) fails.
  void fail_write(int which) {
    app.services.write_document = [this, which](const std::filesystem::path& path, std::string_view bytes) {
      // Only the write with this number fails, and the ones before and after it reach the disk.
      // The counter lives in the fixture and runs on, so it has to be zero before this is
      // installed.
      if (++writes == which) {
        return config::FileWriteOutcome(std::unexpected(config::FileWriteError{{}, "disk full"}));
      }
      return config::write_file_atomically(path, bytes);
    };
  }

  std::size_t timeline_size() const {
    // Counts both stacks, so an entry that passes from undo to redo leaves the sum as it was,
    // while a dropped entry lowers it.
    return app.manuscript_undo.undo_entries().size() + app.manuscript_undo.redo_entries().size();
  }

  Names message_texts() {
    Names out;
    for (const platform::MessageDialogSpec& spec : dialogs.messages) out.push_back(spec.description);
    return out;
  }

  testing::TemporaryFolder folder;
  std::filesystem::path a;
  std::filesystem::path b;
  int writes = 0;
};

// "## X" headings in order, as a short form of a document's scenes.
Names headings(const std::string& markdown) {
  Names out;
  std::size_t at = 0;
  while ((at = markdown.find("## ", at)) != std::string::npos) {
    // Takes the two characters after the marker, "A1" from "## A1". Moving past the marker
    // afterwards keeps the search from finding the same heading again.
    out.push_back(markdown.substr(at + 3, 2));
    at += 3;
  }
  return out;
}

TEST_F(SceneMoves, EachKindOfMoveWritesRecordsAndIsUndoneAndRedone) {
  struct Case {
    const char* name;
    Open open;
    // Outline index and scene index of the source, then the same of the target.
    std::size_t from_file, from, to_file, to;
    Names a_after, b_after;
    std::size_t timeline;  // entries recorded
    bool editor_step;      // the open document changed through its editor
  };
  // In "closed into open", scene 0 of a.md goes to position 1 of b.md, which gives B1, A1, B2. In
  // "between closed files", position 5 lies past the end of a.md, so B1 becomes its last scene.
  const Case cases[] = {
      {"within the open document", Open::A, 0, 1, 0, 0, {"A2", "A1"}, {"B1", "B2"}, 0, true},
      {"closed into open", Open::B, 0, 0, 1, 1, {"A2"}, {"B1", "A1", "B2"}, 1, true},
      {"open into closed", Open::A, 0, 1, 1, 0, {"A1"}, {"A2", "B1", "B2"}, 1, true},
      {"within a closed file", Open::Neither, 1, 1, 1, 0, {"A1", "A2"}, {"B2", "B1"}, 1, false},
      {"between closed files", Open::Neither, 1, 0, 0, 5, {"A1", "A2", "B1"}, {"B2"}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Entries of the case before describe files that have just been rewritten, and they would
    // spoil the count below.
    app.manuscript_undo = {};
    open_document(c.open);
    const std::uint64_t depth_before = app.editor->rich()->history().undo.size();

    reorder_scene(app, c.from_file, c.from, c.to_file, c.to);

    EXPECT_EQ(headings(contents(a)), c.a_after);
    EXPECT_EQ(headings(contents(b)), c.b_after);
    // Each document keeps its own front matter byte for byte.
    EXPECT_TRUE(contents(a).starts_with("---\ntitle: Alpha\n---\n"));
    EXPECT_TRUE(contents(b).starts_with("+++\ntitle = \"Beta\"\n+++\n"));
    // A move within the open document is a step of the editor's own history, so the timeline gets
    // no entry. A move that touches a closed file adds one entry, even when two files change.
    EXPECT_EQ(timeline_size(), c.timeline);
    // A move between the open document and a closed file is recorded twice: as a step in the
    // editor and as an entry on the timeline. One Undo below has to take back both sides together.
    EXPECT_EQ(app.editor->rich()->history().undo.size(), depth_before + (c.editor_step ? 1 : 0));
    if (c.editor_step) {
      const Names sent = commands();
      EXPECT_NE(std::find(sent.begin(), sent.end(), "DocumentChanged"), sent.end());
    }
    const std::string a_moved = contents(a);
    const std::string b_moved = contents(b);

    // The same action serves all five cases, whether the step lies in the editor, on the timeline
    // or in both.
    EXPECT_TRUE(dispatch_action(app, ActionKind::Undo, loop));
    EXPECT_EQ(contents(a), A);
    EXPECT_EQ(contents(b), B);
    EXPECT_TRUE(dispatch_action(app, ActionKind::Redo, loop));
    EXPECT_EQ(contents(a), a_moved);
    EXPECT_EQ(contents(b), b_moved);
    EXPECT_TRUE(dialogs.messages.empty());
  }
}

TEST_F(SceneMoves, TheTargetsScenesAreShownAfterAMove) {
  manuscript::ManuscriptConfig config;
  // b.md starts with its scenes hidden. The scene moved into it would vanish from the outline if
  // the move did not switch them on.
  config.files = {{"a.md", true}, {"b.md", false}};
  manuscript::save_manuscript_config(config, manuscript::manuscript_config_path(folder.path()));
  open_document(Open::Neither);
  reorder_scene(app, 0, 0, 1, 0);
  const manuscript::ManuscriptConfig after =
      manuscript::read_manuscript_config(manuscript::manuscript_config_path(folder.path()));
  EXPECT_TRUE(manuscript::show_scenes_for(after, "b.md"));
}

TEST_F(SceneMoves, AFailedWriteLeavesEveryFileAndTheTimelineAsTheyWere) {
  struct Case {
    const char* name;
    Open open;
    int failing_write;
  };
  // Between two closed files the target is written first. When the second write fails, b.md
  // already holds the moved scene and has to be put back, which the comparison with its first
  // contents proves.
  for (const Case& c : {Case{"target of two closed files", Open::Neither, 1},
                        Case{"source after the target was written", Open::Neither, 2},
                        Case{"the closed side of a move into the open one", Open::B, 1},
                        Case{"the closed side of a move out of the open one", Open::A, 1},
                        Case{"a move within a closed file", Open::Neither, 1}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    app.manuscript_undo = {};
    open_document(c.open);
    // Each case counts its writes from one, so the counter starts over before the failing write is
    // set up.
    writes = 0;
    fail_write(c.failing_write);
    const std::string open_text = app.editor->to_markdown();
    const std::uint64_t depth = app.editor->rich()->history().undo.size();

    // This case moves B2 before B1 inside b.md. The others take A1 out of a.md and put it second
    // in b.md.
    if (std::string_view(c.name) == "a move within a closed file") {
      reorder_scene(app, 1, 1, 1, 0);
    } else {
      reorder_scene(app, 0, 0, 1, 1);
    }

    EXPECT_EQ(read_text_file(a), A);
    EXPECT_EQ(read_text_file(b), B);
    EXPECT_EQ(app.editor->to_markdown(), open_text);
    // The editor must not keep a step for a move whose file side failed, or Undo would later take
    // back something that did not happen.
    EXPECT_EQ(app.editor->rich()->history().undo.size(), depth);
    EXPECT_EQ(timeline_size(), 0u);
  }
}

TEST_F(SceneMoves, UndoAndRedoLeaveAFileChangedSinceTheMoveAsItIsAndSaySo) {
  open_document(Open::Neither);
  reorder_scene(app, 0, 0, 1, 1);
  const std::string a_moved = read_text_file(a);
  // b.md now differs from what the move wrote.
  write_text_file(b, B + "\nLater work.\n");

  EXPECT_TRUE(dispatch_action(app, ActionKind::Undo, loop));
  // a.md could still be undone by itself, but then the scene would be in a different number of
  // places than before the move. Both files are therefore checked before either is written.
  EXPECT_EQ(read_text_file(a), a_moved);
  EXPECT_EQ(read_text_file(b), B + "\nLater work.\n");
  EXPECT_EQ(message_texts(), Names{"“b.md” has changed since this scene move, so Tessary left it as it is."});
  EXPECT_EQ(dialogs.messages[0].title, "Tessary");
  // The step is gone from both stacks.
  EXPECT_EQ(timeline_size(), 0u);

  // Redo is checked the same way: a file changed after the undo stays.
  SetUp();
  // Without this and the next line the second half would see the dialog of the first and start
  // from its timeline.
  app.manuscript_undo = {};
  dialogs.messages.clear();
  reorder_scene(app, 0, 0, 1, 1);
  EXPECT_TRUE(dispatch_action(app, ActionKind::Undo, loop));
  // Undo has put both files back, and now a.md is changed. Redo has to refuse for both files, so
  // b.md keeps its first contents, and the step is dropped here too.
  write_text_file(a, A + "\nMore.\n");
  EXPECT_TRUE(dispatch_action(app, ActionKind::Redo, loop));
  EXPECT_EQ(read_text_file(a), A + "\nMore.\n");
  EXPECT_EQ(read_text_file(b), B);
  EXPECT_EQ(message_texts(), Names{"“a.md” has changed since this scene move, so Tessary left it as it is."});
  EXPECT_EQ(timeline_size(), 0u);
}

TEST_F(SceneMoves, UndoRefusesWhenTheNowOpenDocumentHasUnsavedTyping) {
  open_document(Open::Neither);
  reorder_scene(app, 0, 0, 1, 1);
  const std::string a_moved = read_text_file(a);
  const std::string b_moved = read_text_file(b);
  // a.md opened in the raw mode, where typing leaves no step on the timeline.
  app.editor = app_actions::editor_for_text(a_moved, EditingMode::Raw);
  app.document_path = app_actions::DocumentPath::file(a);
  // On disk a.md is still as the move left it, and only the editor's text differs. The check
  // therefore has to look at the open document and not just at the file.
  app.editor->replace_range(0, 0, "Typed. ");

  EXPECT_TRUE(dispatch_action(app, ActionKind::Undo, loop));
  EXPECT_EQ(read_text_file(a), a_moved);
  EXPECT_EQ(read_text_file(b), b_moved);
  EXPECT_TRUE(app.editor->to_markdown().starts_with("Typed. "));
  EXPECT_EQ(message_texts(), Names{"“a.md” has changed since this scene move, so Tessary left it as it is."});
}

TEST_F(SceneMoves, UndoWhoseTargetIsNowOpenReplacesTheEditorWithoutAnimation) {
  open_document(Open::Neither);
  reorder_scene(app, 0, 0, 1, 1);
  // b.md is opened only after the move, so its new editor has no step to undo. The timeline has to
  // supply the former text, and the editor is replaced.
  open(read_text_file(b));
  app.document_path = app_actions::DocumentPath::file(b);
  // Any place but the start will do: the caret at 0 afterwards shows that the selection was not
  // carried over.
  app.editor->set_selection({5, 5, 1});
  render.take();

  EXPECT_TRUE(dispatch_action(app, ActionKind::Undo, loop));
  EXPECT_EQ(app.editor->to_markdown(), B);
  EXPECT_EQ(read_text_file(b), B);
  EXPECT_EQ(read_text_file(a), A);
  EXPECT_TRUE(app.editor->rich()->history().undo.empty());
  EXPECT_EQ(app.editor->selection().head, 0u);
  // The file was written with the same text the new editor holds, so there is nothing to save.
  EXPECT_FALSE(app.editor->is_modified());
  bool updated = false;
  for (const render_thread::RenderCommand& command : render.take()) {
    if (const auto* update = std::get_if<render_thread::UpdateDocument>(&command)) {
      updated = true;
      EXPECT_FALSE(update->animate);
    }
  }
  EXPECT_TRUE(updated);
}

TEST_F(SceneMoves, APlainSaveBetweenAMoveAndItsUndoLeavesTheTimelineAsItWas) {
  open_document(Open::B);
  reorder_scene(app, 0, 0, 1, 1);
  const auto entries = app.manuscript_undo.undo_entries().size();
  // One entry covers both files of the move.
  ASSERT_EQ(entries, 1u);
  EXPECT_FALSE(dispatch_action(app, ActionKind::Save, loop));
  EXPECT_EQ(app.manuscript_undo.undo_entries().size(), entries);
  const auto& files = std::get<editor::FilesEntry>(app.manuscript_undo.undo_entries().back());
  // The second edit belongs to b.md, the open target. It stays marked as made in the editor
  // although the save has since written the file.
  EXPECT_TRUE(files.edits[1].applied_in_editor);

  EXPECT_TRUE(dispatch_action(app, ActionKind::Undo, loop));
  // The closed side is put back on disk, the open side in the editor.
  EXPECT_EQ(read_text_file(a), A);
  EXPECT_EQ(app.editor->to_markdown(), B);
}

TEST_F(SceneMoves, TimelineUndoClosesTheOpenGroupFirstAndAlwaysReportsAChange) {
  open_document(Open::A);
  reorder_scene(app, 1, 0, 0, 0);  // B1 into the open a.md, first
  // Two kinds of typing follow: the replacement is a finished step, while the typed character
  // leaves a group open. The assertion below makes sure of that, since the order of the undos
  // depends on it.
  const std::uint64_t end = app.editor->text_len();
  app.editor->replace_range(end, end, " x");
  app.editor->rich()->type_char(U'y');
  ASSERT_TRUE(app.editor->rich()->history().has_open_group());

  // The typing still open is a step of its own, undone first by the editor.
  EXPECT_TRUE(dispatch_action(app, ActionKind::Undo, loop));
  EXPECT_NE(contents(a).find(" x"), std::string::npos);
  EXPECT_EQ(contents(a).find(" xy"), std::string::npos);
  // The steps come off in reverse: first "y", now " x", and with the next Undo the move itself,
  // which also puts B1 back into b.md.
  EXPECT_TRUE(dispatch_action(app, ActionKind::Undo, loop));
  EXPECT_EQ(contents(a).find(" x"), std::string::npos);
  EXPECT_EQ(headings(contents(a)), (Names{"B1", "A1", "A2"}));
  EXPECT_TRUE(dispatch_action(app, ActionKind::Undo, loop));
  EXPECT_EQ(contents(a), A);
  EXPECT_EQ(read_text_file(b), B);
  // Nothing left to undo, and still reported as handled.
  EXPECT_TRUE(dispatch_action(app, ActionKind::Undo, loop));
  EXPECT_EQ(contents(a), A);
}

TEST_F(SceneMoves, DocumentsAreReorderedInTheManuscriptAndScenesShownOrHidden) {
  write_text_file(folder / "c.md", C);
  app.outline_files = {a, b, folder / "c.md"};
  open_document(Open::Neither);
  app.outline_files = {a, b, folder / "c.md"};
  int pushed = 0;
  // The hook only counts, so the outline entries stay a.md, b.md, c.md through all the calls
  // below.
  app.hooks.push_outline = [&](App&) { ++pushed; };
  const auto config_path = manuscript::manuscript_config_path(folder.path());

  // Position 7 is past the last entry, so a.md goes to the end.
  reorder_file(app, 0, 7);
  Names order;
  for (const auto& entry : manuscript::read_manuscript_config(config_path).files) order.push_back(entry.name);
  EXPECT_EQ(order, (Names{"b.md", "c.md", "a.md"}));
  // Indexes refer to the outline and not to the saved order: entry 2 is c.md and goes to where
  // entry 1, b.md, stands. So b, c, a becomes c, b, a.
  reorder_file(app, 2, 1);
  order.clear();
  for (const auto& entry : manuscript::read_manuscript_config(config_path).files) order.push_back(entry.name);
  EXPECT_EQ(order, (Names{"c.md", "b.md", "a.md"}));

  toggle_scenes(app, 1, false);
  EXPECT_FALSE(manuscript::show_scenes_for(manuscript::read_manuscript_config(config_path), "b.md"));
  toggle_scenes(app, 9, true);  // past the outline: only the outline again
  // Two reorderings and two toggles, the one with the index past the outline included.
  EXPECT_EQ(pushed, 4);
}

TEST_F(SceneMoves, TheUntitledDocumentMovesOnlyItsOwnScenes) {
  open(writer_form("## U1\n\nOne.\n\n## U2\n\nTwo.\n"));
  app.document_path = app_actions::DocumentPath::untitled();
  // The entry without a path is the untitled document, so index 0 is the current one. Index 2
  // below lies past the end and is not current either.
  app.outline_files = {std::nullopt, b};
  EXPECT_TRUE(is_current_file(app, 0));
  EXPECT_FALSE(is_current_file(app, 1));
  EXPECT_FALSE(is_current_file(app, 2));

  // Moves out of and into the untitled document both do nothing: b.md is unchanged and no entry is
  // recorded.
  reorder_scene(app, 0, 0, 1, 0);
  reorder_scene(app, 1, 0, 0, 0);
  EXPECT_EQ(read_text_file(b), B);
  EXPECT_EQ(timeline_size(), 0u);
  // Within the document the move works, as a step of the editor alone. Undo therefore succeeds
  // with an empty timeline.
  reorder_scene(app, 0, 1, 0, 0);
  EXPECT_EQ(headings(app.editor->to_markdown()), (Names{"U2", "U1"}));
  EXPECT_EQ(timeline_size(), 0u);
  EXPECT_TRUE(dispatch_action(app, ActionKind::Undo, loop));
  EXPECT_EQ(headings(app.editor->to_markdown()), (Names{"U1", "U2"}));
}

TEST_F(SceneMoves, GotoPlacesTheCaretAtTheSceneOrOpensItsDocument) {
  open_document(Open::A);
  // The caret is an offset into the plain text, without the heading marks, so the expected place
  // is looked up there and not in the Markdown.
  const std::uint64_t second = app.editor->rich()->document().to_parsed().text.find("A2");
  goto_scene(app, 0, 1, loop);
  EXPECT_EQ(app.editor->selection().head, second);
  EXPECT_EQ(app.editor->selection().anchor, second);
  // Only the selection is sent, since going to a scene in the open document changes no text.
  EXPECT_EQ(commands(), Names{"SetSelection"});
  goto_scene(app, 0, 9, loop);  // no such scene
  goto_scene(app, 5, 0, loop);  // no such entry
  EXPECT_EQ(app.editor->selection().head, second);
  EXPECT_TRUE(commands().empty());
  // Remembered so that the next call can be seen to raise the window, not merely to open the
  // document.
  const int raised = main_window->shown;

  // Another document opens with the caret at its scene.
  goto_scene(app, 1, 1, loop);
  EXPECT_EQ(app.document_path.file_path(), b);
  EXPECT_EQ(app.editor->selection().head, app.editor->rich()->document().to_parsed().text.find("B2"));
  EXPECT_GT(main_window->shown, raised);

  // Opening the open document only raises the window.
  open_outline_file(app, 1, loop);
  EXPECT_EQ(app.document_path.file_path(), b);
  open_outline_file(app, 0, loop);
  EXPECT_EQ(app.document_path.file_path(), a);
}

}  // namespace
}  // namespace tessary::chrome::shell
