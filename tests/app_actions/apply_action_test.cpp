/*
 * Runs commands through apply_action against a temporary folder, a clock the tests control and
 * scripted dialogs. What is compared is the effect a command reports, the ordered requests it
 * leaves for the shell, and the editor, document path and last key time afterwards. The fixture
 * owns that state and its run helper passes it on, so commands in one test build on each other.
 * Typing through the helper goes straight to the rich editor and leaves the last key time alone,
 * so a test that needs one sets it by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app_actions/apply_action.h"
#include "app_actions/save.h"
#include "core/content_hash.h"
#include "document/document.h"
#include "markdown/from_markdown.h"
#include "scripted_dialogs.h"
#include "support/fake_layout.h"
#include "support/log_capture.h"
#include "support/temporary_folder.h"

namespace tessary::app_actions {
namespace {

using actions::Action;
using actions::ActionKind;
using testing::ScriptedDialogs;
using testing::TemporaryFolder;

editor::Editor rich_editor(std::string_view markdown, const Clock& clock) {
  return editor::Editor(
      editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock));
}

// Types into the rich editor as the keyboard does; the undo group stays open,
// as it does between keystrokes.
void type(editor::Editor& editor, std::string_view text) {
  // Each byte is passed on as a character of its own, so the text must be ASCII; a UTF-8 sequence
  // would arrive as several wrong characters.
  for (const char character : text) editor.rich()->type_char(static_cast<char32_t>(character));
}

// Members are built in the order they are declared: the clock has to come before the editor made
// with it, and the folder before the path inside it.
class ApplyAction : public ::testing::Test {
 protected:
  // Tests can pass a bare ActionKind, which converts to an Action. The command changes the
  // fixture's own members, so a test reads its results from them as well as from the returned
  // value.
  ActionResult run(const Action& action) {
    return apply_action(action, editor, clipboard, view, document_path, last_key_time, session, dialogs, clock);
  }

  TemporaryFolder folder;
  FakeClock clock;
  editor::Editor editor = rich_editor("First line.\n", clock);
  editor::MemoryClipboard clipboard;
  text_layout::LayoutView view;
  // Only the path is set here, and no file is created. Tests that need notes.md on disk write it
  // first.
  DocumentPath document_path = DocumentPath::file(folder / "notes.md");
  std::optional<SteadyInstant> last_key_time;
  session::SessionState session;
  ScriptedDialogs dialogs;
};

TEST_F(ApplyAction, SaveWritesTheFileAndTheTitleLosesEdited) {
  testing::write_text_file(folder / "notes.md", "First line.\n");
  type(editor, "Hello ");
  last_key_time = clock.steady_now();
  // None serves as a probe: it edits nothing but still returns the title, which shows the edited
  // mark before the save.
  EXPECT_EQ(run(ActionKind::None).requests, std::vector<ShellRequest>{SetTitle{"notes — Edited — Tessary"}});

  const ActionResult result = run(ActionKind::Save);
  EXPECT_EQ(result.effect, ActionEffect::Unchanged);
  EXPECT_EQ(testing::read_text_file(folder / "notes.md"), "Hello First line.\n");
  // The order matters: Saved comes first with the hash of the exact text written, then the title,
  // which by then no longer says Edited.
  EXPECT_EQ(result.requests, (std::vector<ShellRequest>{Saved{compute_content_hash("Hello First line.\n")},
                                                        SetTitle{"notes — Tessary"}}));
  EXPECT_FALSE(editor.is_modified());
  // A successful save clears the time of the last key, which was set by hand above; a failed or
  // cancelled one keeps it, as later tests show.
  EXPECT_EQ(last_key_time, std::nullopt);
  EXPECT_EQ(document_path, DocumentPath::file(folder / "notes.md"));
  // A document with a file is saved without asking.
  EXPECT_TRUE(dialogs.save_specs.empty());
}

TEST_F(ApplyAction, UntitledSaveAsksForThePathAndKeepsIt) {
  document_path = DocumentPath::untitled();
  type(editor, "Hello ");
  // The answer has no extension, so the picker adds it: "chapter" becomes chapter.md, and that is
  // also the path the document takes on.
  dialogs.save_answers = {folder / "chapter"};

  const ActionResult result = run(ActionKind::Save);
  EXPECT_EQ(testing::read_text_file(folder / "chapter.md"), "Hello First line.\n");
  EXPECT_EQ(result.requests, (std::vector<ShellRequest>{Saved{compute_content_hash("Hello First line.\n")},
                                                        SetTitle{"chapter — Tessary"}}));
  EXPECT_EQ(document_path, DocumentPath::file(folder / "chapter.md"));
  ASSERT_EQ(dialogs.save_specs.size(), 1u);
  EXPECT_EQ(dialogs.save_specs[0].proposed_name, "untitled.md");

  // Saved again, it no longer asks.
  type(editor, "Hi ");
  run(ActionKind::Save);
  EXPECT_EQ(dialogs.save_specs.size(), 1u);
  // The caret stays behind "Hello " across the first save, so "Hi " lands after it and not at the
  // start of the line.
  EXPECT_EQ(testing::read_text_file(folder / "chapter.md"), "Hello Hi First line.\n");
}

TEST_F(ApplyAction, SaveAsProposesUntitledAndMovesTheDocument) {
  testing::write_text_file(folder / "notes.md", "First line.\n");
  type(editor, "Hello ");
  dialogs.save_answers = {folder / "copy.md"};

  const ActionResult result = run(ActionKind::SaveAs);
  ASSERT_EQ(dialogs.save_specs.size(), 1u);
  // The proposed name is untitled.md even though the document already has the file notes.md.
  EXPECT_EQ(dialogs.save_specs[0].proposed_name, "untitled.md");
  EXPECT_EQ(testing::read_text_file(folder / "copy.md"), "Hello First line.\n");
  // The old file keeps the text it had before the edit. Only the document's path moves, so a later
  // Save would go to copy.md.
  EXPECT_EQ(testing::read_text_file(folder / "notes.md"), "First line.\n");
  EXPECT_EQ(document_path, DocumentPath::file(folder / "copy.md"));
  EXPECT_EQ(result.requests.back(), ShellRequest{SetTitle{"copy — Tessary"}});
}

TEST_F(ApplyAction, CancelledPickerOnlyRepeatsTheTitle) {
  type(editor, "Hello ");
  last_key_time = clock.steady_now();
  // Kept aside because a cancelled save must leave the time exactly as it was, not merely leave
  // some time set.
  const std::optional<SteadyInstant> typed_at = last_key_time;
  struct Row {
    ActionKind action;
    DocumentPath path;
    std::string title;
  };
  // Save asks only when the document is untitled, while Save As asks even with a file. The title
  // is built from the current path, so the first two rows say Untitled and the last says notes.
  const std::vector<Row> rows = {
      {ActionKind::Save, DocumentPath::untitled(folder.path()), "Untitled — Edited — Tessary"},
      {ActionKind::SaveAs, DocumentPath::untitled(), "Untitled — Edited — Tessary"},
      {ActionKind::SaveAs, DocumentPath::file(folder / "notes.md"), "notes — Edited — Tessary"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    document_path = row.path;
    dialogs.save_answers = {std::nullopt};
    const ActionResult result = run(row.action);
    EXPECT_EQ(result.effect, ActionEffect::Unchanged);
    EXPECT_EQ(result.requests, std::vector<ShellRequest>{SetTitle{row.title}});
    EXPECT_EQ(document_path, row.path);
    EXPECT_TRUE(editor.is_modified());
    EXPECT_EQ(last_key_time, typed_at);
  }
  // Nothing was written on any of the three cancelled attempts. This holds only because the
  // fixture names notes.md without creating it.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// A target inside a folder that does not exist: the text, its modified state,
// the path and the time of the last key stay, and the shell is told why.
TEST_F(ApplyAction, FailedSaveReportsTheReasonAndKeepsEverything) {
  // The parent folder "gone" does not exist yet, so opening the file for writing fails; the end of
  // the test creates it.
  const std::filesystem::path missing = folder / "gone" / "notes.md";
  type(editor, "Hello ");
  last_key_time = clock.steady_now();
  const std::optional<SteadyInstant> typed_at = last_key_time;
  struct Row {
    const char* name;
    ActionKind action;
    DocumentPath path;
    std::optional<std::filesystem::path> picked;
    std::string title;
  };
  const std::vector<Row> rows = {
      {"save of a file", ActionKind::Save, DocumentPath::file(missing), std::nullopt, "notes — Edited — Tessary"},
      {"save of an untitled document", ActionKind::Save, DocumentPath::untitled(), missing,
       "Untitled — Edited — Tessary"},
      {"save as", ActionKind::SaveAs, DocumentPath::file(folder / "old.md"), missing, "old — Edited — Tessary"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    document_path = row.path;
    // The first row saves to the document's own path and never opens a picker, so it has no answer
    // to script.
    if (row.picked) dialogs.save_answers = {*row.picked};
    // A new capture for each row keeps the lines apart, so the count of one below means one
    // warning per failed save.
    testing::TargetLogCapture log("tessary::app_actions");

    const ActionResult result = run(row.action);
    EXPECT_EQ(result.effect, ActionEffect::Unchanged);
    // The failure names the path that was tried, which for Save As is the picked one and not the
    // document's own. The title that follows still uses the old path and still says Edited.
    EXPECT_EQ(result.requests, (std::vector<ShellRequest>{SaveFailed{missing, "No such file or directory"},
                                                          SetTitle{row.title}}));
    EXPECT_EQ(document_path, row.path);
    EXPECT_TRUE(editor.is_modified());
    EXPECT_EQ(last_key_time, typed_at);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("warning Failed to save file: ")) << log.lines()[0];
  }
  EXPECT_EQ(editor.to_markdown(), "Hello First line.\n");

  // Once the folder is there, the same Save writes.
  std::filesystem::create_directory(folder / "gone");
  // The last row left the document at old.md, so the path is pointed at the missing folder's file
  // before the retry.
  document_path = DocumentPath::file(missing);
  EXPECT_EQ(run(ActionKind::Save).requests.front(), ShellRequest{Saved{compute_content_hash("Hello First line.\n")}});
  EXPECT_FALSE(editor.is_modified());
}

TEST_F(ApplyAction, RawDocumentIsWrittenAsItsSource) {
  // Mixed line endings, a trailing double space and emphasis marks are details that parsing and
  // writing Markdown again could change, so they show that raw text goes out byte for byte.
  const std::string source = "# Title\r\n\n*kept as typed*  \n";
  editor = editor::Editor(editor::RawEditor(Rope(source), 0, clock));
  editor.raw()->insert_char(U'!');
  // Calls the writing step directly, without an action or a picker. On success it returns the hash
  // of the written text, moves the document path to the target and clears the modified state.
  const std::expected<std::uint64_t, std::string> hash =
      write_document_to_path(editor, folder / "raw.md", document_path, last_key_time);
  ASSERT_TRUE(hash.has_value());
  EXPECT_EQ(testing::read_text_file(folder / "raw.md"), "!" + source);
  EXPECT_EQ(*hash, compute_content_hash("!" + source));
  EXPECT_EQ(document_path, DocumentPath::file(folder / "raw.md"));
  EXPECT_FALSE(editor.is_modified());
}

// Cut and Paste count as edits even when nothing was cut or pasted, so the
// shell lays out again and the rhythm sees a keystroke; Copy changes nothing.
TEST_F(ApplyAction, ClipboardCommandsInBothModes) {
  // The rich pass uses the fixture's editor; the raw pass replaces it with a fresh one over the
  // same text, because the first pass leaves its editor changed.
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw" : "rich");
    if (raw) editor = editor::Editor(editor::RawEditor(Rope("First line.\n"), 0, clock));
    // The rich pass leaves "line" on the clipboard. Without this reset, the Paste of the raw pass
    // would insert it where the test expects nothing to be pasted.
    clipboard.text.reset();
    for (const ActionKind kind : {ActionKind::Cut, ActionKind::Paste}) {
      SCOPED_TRACE(std::string(actions::action_kind_name(kind)));
      clock.advance(std::chrono::seconds(1));
      // Cleared for each command, so the time found afterwards must have been set by that command
      // and not by the one before.
      last_key_time.reset();
      const ActionResult result = run(kind);
      EXPECT_EQ(result.effect, ActionEffect::TextChanged);
      EXPECT_EQ(last_key_time, clock.steady_now());
    }
    EXPECT_EQ(editor.to_markdown(), "First line.\n");

    const std::uint64_t length = editor.text_len();
    // Positions 6 to 10 of "First line." cover "line". Cutting it takes 4 off the length and
    // leaves "First .", and pasting at 0 then gives "lineFirst .".
    editor.set_selection({6, 10, 1});
    last_key_time.reset();
    EXPECT_EQ(run(ActionKind::Copy).effect, ActionEffect::Unchanged);
    EXPECT_EQ(clipboard.text, "line");
    EXPECT_EQ(last_key_time, std::nullopt);
    EXPECT_EQ(run(ActionKind::Cut).effect, ActionEffect::TextChanged);
    EXPECT_EQ(editor.text_len(), length - 4);
    editor.set_selection({0, 0, 1});
    EXPECT_EQ(run(ActionKind::Paste).effect, ActionEffect::TextChanged);
    EXPECT_EQ(editor.to_markdown(), "lineFirst .\n");
  }
}

TEST_F(ApplyAction, EditorActionsAndPageMotions) {
  const ActionResult moved = run(ActionKind::MoveRight);
  EXPECT_EQ(moved.effect, ActionEffect::SelectionChanged);
  // Moving the caret is not an edit, so it sets no key time and the title gains no Edited mark;
  // the newline below does both.
  EXPECT_EQ(last_key_time, std::nullopt);
  EXPECT_EQ(moved.requests, std::vector<ShellRequest>{SetTitle{"notes — Tessary"}});

  const ActionResult typed = run(ActionKind::InsertNewline);
  EXPECT_EQ(typed.effect, ActionEffect::TextChanged);
  EXPECT_EQ(last_key_time, clock.steady_now());
  EXPECT_EQ(typed.requests, std::vector<ShellRequest>{SetTitle{"notes — Edited — Tessary"}});

  // Without a layout there is no page to move by.
  editor.set_selection({0, 0, 1});
  // Page motions take their distance from the layout view, which is still empty here, so all four
  // report no change and the caret stays at 0.
  for (const ActionKind kind :
       {ActionKind::MovePageDown, ActionKind::SelectPageDown, ActionKind::MovePageUp, ActionKind::SelectPageUp}) {
    EXPECT_EQ(run(kind).effect, ActionEffect::Unchanged);
  }
  EXPECT_EQ(editor.selection().head, 0u);

  // A page of two 24 px lines over lines of ten characters.
  const std::string text = editor.text().to_string();
  view.layout = testing::build_fake_layout(text, {.wrap_column = 4});
  view.viewport_height = 48;
  EXPECT_EQ(run(ActionKind::SelectPageDown).effect, ActionEffect::SelectionChanged);
  EXPECT_EQ(editor.selection().anchor, 0u);
  EXPECT_GT(editor.selection().head, 0u);
  // One page up undoes the page down: the caret left the start in the step before and is back at 0
  // here.
  EXPECT_EQ(run(ActionKind::MovePageUp).effect, ActionEffect::SelectionChanged);
  EXPECT_EQ(editor.selection().head, 0u);
}

// The commands the shell carries out get one request each; the ones it runs
// itself, and exports, change nothing here. All end with the title.
TEST_F(ApplyAction, ShellCommandsBecomeRequests) {
  struct Row {
    ActionKind action;
    // Empty for commands that yield no request of their own; their result then holds the title
    // alone.
    std::optional<ShellRequest> request;
  };
  const std::vector<Row> rows = {
      {ActionKind::Quit, Close{}},
      {ActionKind::Find, ShowFind{}},
      {ActionKind::FindNext, FindNext{}},
      {ActionKind::FindPrevious, FindPrevious{}},
      {ActionKind::DismissFind, DismissFind{}},
      {ActionKind::ShowPreferences, ShowPreferences{}},
      {ActionKind::ShowGoals, ShowGoals{}},
      {ActionKind::ShowStructure, ShowStructure{}},
      {ActionKind::ToggleSidebar, ToggleSidebar{}},
      {ActionKind::ShowAbout, ShowAbout{}},
      {ActionKind::CheckForUpdates, CheckForUpdates{}},
      {ActionKind::QuickOpen, QuickOpen{}},
      {ActionKind::ShowRecover, ShowRecover{}},
      {ActionKind::ShowReflection, ShowReflection{}},
      {ActionKind::ShowExportManuscript, ShowExportManuscript{}},
      {ActionKind::ToggleFullscreen, ToggleFullscreen{}},
      {ActionKind::NewManuscript, std::nullopt},
      {ActionKind::OpenManuscript, std::nullopt},
      {ActionKind::Import, std::nullopt},
      {ActionKind::ExportPdf, std::nullopt},
  };
  // Unsaved text makes the modified state visible: each title must still say Edited, and Quit with
  // unsaved changes only asks the shell to close, without a save or a question here.
  type(editor, "Hello ");
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(actions::action_kind_name(row.action)));
    const ActionResult result = run(row.action);
    EXPECT_EQ(result.effect, ActionEffect::Unchanged);
    std::vector<ShellRequest> expected;
    // The command's request, if it has one, comes before the title, and the vectors are compared
    // whole, so an extra or reordered request fails the row.
    if (row.request) expected.push_back(*row.request);
    expected.emplace_back(SetTitle{"notes — Edited — Tessary"});
    EXPECT_EQ(result.requests, expected);
  }
  EXPECT_EQ(editor.to_markdown(), "Hello First line.\n");
  EXPECT_EQ(document_path, DocumentPath::file(folder / "notes.md"));
  // The typing helper does not set this time, so an empty value here shows that none of the
  // commands counted as a keystroke.
  EXPECT_EQ(last_key_time, std::nullopt);
  // Import and OpenManuscript did not open a file picker from here, and none of the commands
  // opened a web address.
  EXPECT_TRUE(dialogs.open_specs.empty());
  EXPECT_TRUE(dialogs.urls.empty());
}

}  // namespace
}  // namespace tessary::app_actions
