/*
 * Checks the single undo order that joins changes to files with the open editor's own typing. The
 * timeline does not see the editor: push, undo and redo are told its current undo depth and path,
 * and placeholders are added for steps it did not know of yet. Each undo or redo answers with a
 * step for the caller to carry out, in the editor, in files, or nothing. The tests play the
 * editor's part by passing the depth it would have.
 */
#include <gtest/gtest.h>

#include "editor/manuscript_undo.h"

namespace tessary::editor {
namespace {

// The parsed texts carry no final newline while the markdown forms do. in_editor says whether the
// change was also made in the open editor.
FileEdit edit(const char* path, bool in_editor) {
  document::ParsedDocument before;
  before.text = "before";
  document::ParsedDocument after;
  after.text = "after";
  return FileEdit::with_markdown(path, before, after, in_editor, "before\n", "after\n");
}

bool is_editor(const ManuscriptStep& step) { return std::holds_alternative<StepEditor>(step); }
bool is_nothing(const ManuscriptStep& step) { return std::holds_alternative<StepNothing>(step); }
bool is_files(const ManuscriptStep& step) { return std::holds_alternative<StepFiles>(step); }

// Three typed steps precede the push, so there are three placeholders and one file entry. If the
// change also went through the editor it adds a step there, which gives 4 editor steps instead of
// 3.
TEST(ManuscriptUndo, PlaceholdersCatchUpWithTheEditorThenUndoInOrder) {
  for (bool through_editor : {false, true}) {
    ManuscriptUndo timeline;
    timeline.push({edit("a.md", through_editor), edit("b.md", false)}, 3, "a.md");
    ASSERT_EQ(timeline.undo_entries().size(), 4u);
    EXPECT_EQ(timeline.editor_steps(), through_editor ? 4u : 3u);
    std::uint64_t depth = through_editor ? 4 : 3;
    EXPECT_TRUE(is_files(timeline.undo(depth, "a.md")));
    // Undoing a change made through the editor uses up one of the editor's own steps as well, so
    // the depth drops from 4 to 3.
    if (through_editor) --depth;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(is_editor(timeline.undo(depth, "a.md")));
      --depth;
    }
    EXPECT_TRUE(is_nothing(timeline.undo(depth, "a.md")));
    EXPECT_EQ(timeline.editor_steps(), 0u);
  }
}

// The depth of 1 passed to redo is higher than the 0 known so far. The timeline adds a placeholder
// for the new typing and drops the undone file change.
TEST(ManuscriptUndo, TypingAfterUndoVoidsRedo) {
  ManuscriptUndo timeline;
  timeline.push({edit("a.md", false)}, 0, "a.md");
  EXPECT_TRUE(is_files(timeline.undo(0, "a.md")));
  // One character typed: the editor now has one group.
  EXPECT_TRUE(is_nothing(timeline.redo(1, "a.md")));
  EXPECT_EQ(timeline.undo_entries().size(), 1u);
  EXPECT_TRUE(std::holds_alternative<EditorStepEntry>(timeline.undo_entries()[0]));
}

// A depth of 0 throughout means no placeholders, so the file changes come back directly, the
// latest first.
TEST(ManuscriptUndo, RawModeAddsNoPlaceholders) {
  ManuscriptUndo timeline;
  timeline.push({edit("a.md", false)}, 0, "x.md");
  timeline.push({edit("b.md", false)}, 0, "x.md");
  auto first = timeline.undo(0, "x.md");
  ASSERT_TRUE(is_files(first));
  EXPECT_EQ(std::get<StepFiles>(first).edits[0].path, "b.md");
  EXPECT_TRUE(is_files(timeline.undo(0, "x.md")));
  EXPECT_TRUE(is_nothing(timeline.undo(0, "x.md")));
}

// The three spellings of the path must count as one file, or forget_editor would not find the
// entries of this editor.
TEST(ManuscriptUndo, ForgettingAnEditorDropsItsPlaceholdersAndWritesFilesInstead) {
  ManuscriptUndo timeline;
  timeline.push({edit("dir//a.md", true)}, 2, "dir/a.md");
  timeline.forget_editor("dir/./a.md");
  EXPECT_EQ(timeline.editor_steps(), 0u);
  ASSERT_EQ(timeline.undo_entries().size(), 1u);
  ManuscriptStep step = timeline.undo(0, "other.md");
  ASSERT_TRUE(is_files(step));
  EXPECT_FALSE(std::get<StepFiles>(step).edits[0].applied_in_editor);
}

TEST(ManuscriptUndo, DiscardedHistoryDropsEveryPlaceholderAndCountsNeverUnderflow) {
  ManuscriptUndo timeline;
  timeline.push({edit("a.md", true)}, 2, "a.md");  // editor_steps 3
  timeline.discard_editor_history();                // the mode switch emptied the history
  EXPECT_EQ(timeline.editor_steps(), 0u);
  // The new editor has depth 0; undoing the in-editor change must not wrap the count.
  ManuscriptStep step = timeline.undo(0, "a.md");
  ASSERT_TRUE(is_files(step));
  // The new editor holds no step for this change, so the flag must be cleared for the file to be
  // written instead.
  EXPECT_FALSE(std::get<StepFiles>(step).edits[0].applied_in_editor);
  EXPECT_EQ(timeline.editor_steps(), 0u);
  EXPECT_TRUE(is_nothing(timeline.undo(0, "a.md")));
}

TEST(ManuscriptUndo, AWithdrawnStepLeavesBothStacksAndItsEditorChangeToTheEditor) {
  // Withdrawn after Undo: the editor still holds the move's change (depth
  // 1), which the next Undo takes back as the editor's own step.
  ManuscriptUndo timeline;
  timeline.push({edit("a.md", true), edit("b.md", false)}, 0, "a.md");
  ASSERT_TRUE(is_files(timeline.undo(1, "a.md")));
  // The argument tells which stack holds the step: false after an undo, when it is on the redo
  // stack, and true after a redo.
  timeline.withdraw_last(false);
  EXPECT_TRUE(timeline.redo_entries().empty());
  // The withdrawn step no longer accounts for the editor's depth of 1, so that depth is caught up
  // as a plain editor step.
  EXPECT_TRUE(is_editor(timeline.undo(1, "a.md")));
  EXPECT_TRUE(is_nothing(timeline.undo(0, "a.md")));

  // Withdrawn after Redo: the editor never redid it (depth stays 0), so the
  // next typing (depth 1) gets a placeholder of its own.
  ManuscriptUndo again;
  again.push({edit("a.md", true), edit("b.md", false)}, 0, "a.md");
  ASSERT_TRUE(is_files(again.undo(1, "a.md")));
  ASSERT_TRUE(is_files(again.redo(0, "a.md")));
  again.withdraw_last(true);
  EXPECT_TRUE(again.undo_entries().empty());
  EXPECT_EQ(again.editor_steps(), 0u);
  EXPECT_TRUE(is_editor(again.undo(1, "a.md")));
}

TEST(ManuscriptUndo, FileEditChecksWhichSideTheFileHolds) {
  FileEdit change = edit("a.md", false);
  EXPECT_TRUE(change.file_holds(FileSide::After, "after\n"));
  // The whole contents must match; a file that merely begins with the expected text has later work
  // in it.
  EXPECT_FALSE(change.file_holds(FileSide::After, "after\nand later work\n"));
  EXPECT_TRUE(change.file_holds(FileSide::Before, "before\n"));
}

}  // namespace
}  // namespace tessary::editor
