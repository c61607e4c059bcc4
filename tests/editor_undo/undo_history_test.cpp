/*
 * Drives undo grouping, the modified state and the recorded operations, mostly through a real
 * editor with a clock the test moves, and twice on a bare UndoHistory. Edits gather in an open
 * group that reaches the undo list only when it is closed by a pause before the next edit, by a
 * commit or by an undo. Undoing moves a group to the redo list. The modified state depends on the
 * place in this history that was saved, not on whether the text is equal.
 */
#include <gtest/gtest.h>

#include "editor/undo/undo.h"
#include "editor_rich/editor_fixture.h"
#include "support/random_document.h"

namespace tessary::editor {
namespace {

using testing::EditorFixture;
using namespace std::chrono_literals;

TEST(UndoGrouping, TypingUnderHalfASecondApartIsOneStep) {
  EditorFixture f("Hello");
  f.caret(5);
  f.type(U" world", 100ms);
  EXPECT_EQ(f.editor.history().undo.size(), 0u);  // still open
  // Undo also takes the group that is still open: it never shows in the undo list but lands in
  // redo with its six insertions.
  f.editor.undo();
  EXPECT_EQ(f.text(), "Hello");
  EXPECT_EQ(f.editor.selection(), (Selection{5, 5, 1}));
  EXPECT_EQ(f.editor.history().undo.size(), 0u);
  EXPECT_EQ(f.editor.history().redo.size(), 1u);
  EXPECT_EQ(f.editor.history().redo.back().ops.size(), 6u);  // one insertion per character
}

TEST(UndoGrouping, APauseClosesTheGroupWithTheSelectionOfThatMoment) {
  EditorFixture f("");
  f.type(U"ab", 100ms);
  // 600 ms pass before "c", more than the half second, so "ab" is closed as a group and "c" opens
  // a second one. The undo list counts only the closed group.
  f.type(U"c", 600ms);
  ASSERT_EQ(f.editor.history().undo.size(), 1u);
  // All reads through this reference come before the undo calls below, which change the list it
  // points into.
  const UndoGroup& first = f.editor.history().undo.back();
  EXPECT_EQ(first.ops.size(), 2u);
  EXPECT_EQ(first.selection_before(), (Selection{0, 0, 1}));
  EXPECT_EQ(first.selection_after(), (Selection{2, 2, 1}));
  f.editor.undo();
  EXPECT_EQ(f.text(), "ab");
  f.editor.undo();
  EXPECT_EQ(f.text(), "");
}

TEST(UndoGrouping, TheHalfSecondCountsFromThePreviousEdit) {
  struct Case {
    std::chrono::nanoseconds gap;
    std::size_t groups;
  };
  // One nanosecond under the limit still joins the group, while exactly 500 ms starts a new one.
  const Case cases[] = {{499'999'999ns, 1}, {500ms, 2}, {-3s, 1}};  // a clock going back counts as no time
  for (const Case& c : cases) {
    UndoHistory history;
    SteadyInstant now{std::chrono::hours(1)};
    // Ten edits 400 ms apart span 3.6 s. They would split if the limit were measured from the
    // start of the group.
    for (int i = 0; i < 10; ++i) {  // a steady burst longer than half a second stays one group
      history.begin_edit({}, now);
      history.record(EditOp{EditOp::Insert{"x", 0}});
      now += 400ms;
    }
    // The loop has already moved the clock 400 ms past the tenth edit. Taking that back makes the
    // gap count from the edit itself.
    now -= 400ms;
    now += c.gap;
    history.begin_edit({}, now);
    history.record(EditOp{EditOp::Insert{"y", 0}});
    // Closes the last group so that the undo list holds every group when it is counted.
    history.commit({});
    EXPECT_EQ(history.undo.size(), c.groups) << c.gap.count();
  }
}

TEST(UndoGrouping, AGroupWithoutChangesLeavesTheHistoryAlone) {
  UndoHistory history;
  history.begin_edit({}, SteadyInstant{});
  history.record(EditOp{EditOp::Insert{"x", 0}});
  history.commit({1, 1, 1});
  UndoGroup* group = history.step_back();
  ASSERT_NE(group, nullptr);
  // Opening and closing a group with nothing recorded in between must not count as new typing: the
  // undone group stays available for redo and the generation stays at 0.
  history.begin_edit({}, SteadyInstant{});
  history.commit({});
  EXPECT_EQ(history.redo.size(), 1u);
  EXPECT_EQ(history.generation, 0u);
  EXPECT_FALSE(history.is_modified());
  // Without an open group nothing is recorded.
  history.record(EditOp{EditOp::Insert{"x", 0}});
  history.record_set_block(0, {}, {});
  EXPECT_FALSE(history.has_open_group());
  EXPECT_EQ(history.undo.size(), 0u);
}

TEST(UndoGrouping, RedoAfterNewTypingDoesNothing) {
  EditorFixture f("");
  f.type(U"ab");
  f.editor.undo();
  // New typing after an undo makes the undone "ab" unreachable, so the redo below changes nothing
  // and a single undo empties the text.
  f.type(U"x", 100ms);
  f.editor.redo();
  EXPECT_EQ(f.text(), "x");
  f.editor.undo();
  EXPECT_EQ(f.text(), "");
  EXPECT_TRUE(f.editor.history().undo.empty());
}

// The modified state over a series of steps; each row is one scenario.
TEST(ModifiedState, FollowsTheHistoryNotTheText) {
  enum Step { Type, Pause, Commit, Save, Undo, Redo };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool modified;
  };
  // Several rows end with the saved text and are still modified. After "save, undo, type" the text
  // is "a" again, but it comes from a new edit rather than from the saved one.
  const Case cases[] = {
      {"a new editor", {}, false},
      {"one typed character, group still open", {Type}, true},
      {"typed then undone", {Type, Undo}, false},
      {"saved", {Type, Type, Pause, Commit, Save}, false},
      {"save, undo, type", {Type, Commit, Save, Undo, Type}, true},
      {"save, undo, type, commit", {Type, Commit, Save, Undo, Type, Commit}, true},
      {"undo back to the save", {Type, Commit, Save, Type, Commit, Undo}, false},
      {"redo past the save", {Type, Commit, Save, Type, Commit, Undo, Redo}, true},
      {"save in an open group, then a pause", {Type, Type, Save, Pause}, false},
      {"save in an open group, then the group closes", {Type, Type, Save, Pause, Commit}, false},
      {"save in an open group, then more typing", {Type, Type, Save, Type}, true},
      {"save in an open group, more typing after a pause", {Type, Type, Save, Pause, Type}, true},
      {"save in an open group, undo it", {Type, Type, Save, Undo}, true},
      {"save in an open group, undo and redo it", {Type, Type, Save, Undo, Redo}, false},
      // The group saved with two changes grew to three; retyping two changes
      // after undoing it must not look like the saved state.
      {"saved group grew, undone, retyped", {Type, Type, Save, Type, Commit, Undo, Type, Type}, true},
  };
  for (const Case& c : cases) {
    EditorFixture f("");
    for (Step step : c.steps) {
      switch (step) {
        // 100 ms is under the half second, so Types in a row share a group unless a Pause or a
        // Commit comes between them.
        case Type: f.type(U"a", 100ms); break;
        // Moves only the clock. An open group stays open until the next edit, a commit or an undo.
        case Pause: f.clock.advance(2s); break;
        case Commit: f.editor.commit_pending_edits(); break;
        case Save: f.editor.mark_saved(); break;
        case Undo: f.editor.undo(); break;
        case Redo: f.editor.redo(); break;
      }
    }
    EXPECT_EQ(f.editor.is_modified(), c.modified) << c.name;
  }
}

TEST(ModifiedState, ANewHistoryForAModifiedEditorStaysModified) {
  EditorFixture f("text");
  f.editor.mark_unsaved();
  EXPECT_TRUE(f.editor.is_modified());
  f.type(U"a");
  f.editor.undo();
  // The undo returns to the start of the history, but mark_unsaved made that start count as
  // unsaved, so the editor is still modified.
  EXPECT_TRUE(f.editor.is_modified());
  f.editor.mark_saved();
  EXPECT_FALSE(f.editor.is_modified());
}

// A long deletion is recorded in a rope and chunked lists; taking it back and
// doing it again gives each document back exactly, and the records of whole
// replacements share the document's storage.
TEST(UndoRecords, LongDeletionsAndWholeReplacementsComeBackExactly) {
  std::mt19937_64 random(5);
  EditorFixture f(tessary::testing::random_document(random, 2000));
  const document::ParsedDocument original = f.editor.document().to_parsed();
  // Deletes about three quarters of the document. The end steps back until it is an offset the
  // document accepts as a boundary.
  std::uint64_t end = f.editor.document().len() - f.editor.document().len() / 4;
  while (!f.editor.document().is_valid_offset(end)) --end;
  // A deletion within INLINE_LIMIT would not have to use the rope, and the in_rope check below
  // would test nothing useful.
  ASSERT_GT(end, RecordedText::INLINE_LIMIT);
  f.editor.replace_range(0, end, "");
  const document::ParsedDocument deleted = f.editor.document().to_parsed();
  // Replacing a range with "" is recorded as a Delete; std::get throws if the operation is of
  // another kind.
  const auto& removal = std::get<EditOp::Delete>(f.editor.history().undo.back().ops.front().change);
  EXPECT_TRUE(removal.text.in_rope());
  EXPECT_EQ(removal.text.to_string(), original.text.substr(0, end));
  f.editor.undo();
  EXPECT_EQ(f.editor.document().to_parsed(), original);
  f.editor.redo();
  EXPECT_EQ(f.editor.document().to_parsed(), deleted);

  const document::ParsedDocument other = tessary::testing::random_document(random, 500).to_parsed();
  f.editor.replace_all(other, 0);
  // This reference is read again after undo has moved the group to the redo list, so the group's
  // operations must keep their storage when the group moves.
  const auto& replacement = std::get<EditOp::ReplaceDocument>(f.editor.history().undo.back().ops.front().change);
  EXPECT_TRUE(replacement.after.blocks.shares_root_with(f.editor.document().blocks()));
  f.editor.undo();
  EXPECT_EQ(f.editor.document().to_parsed(), deleted);
  // After the undo the document is built from the recorded "before" state, so both must hold the
  // same root and not just equal contents.
  EXPECT_TRUE(replacement.before.spans.runs().shares_root_with(f.editor.document().spans().runs()));
  f.editor.redo();
  EXPECT_EQ(f.editor.document().text().to_string(), other.text);
}

}  // namespace
}  // namespace tessary::editor
