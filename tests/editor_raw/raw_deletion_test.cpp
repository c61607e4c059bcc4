// The raw editor's deletions: what each removes, the hint it leaves, the
// caret after it, and that each is one undo step that Undo takes back
// exactly (text and selection).

#include <gtest/gtest.h>

#include "raw_fixture.h"
#include "support/fake_layout.h"

namespace tessary::editor {
namespace {

using actions::ActionKind;
using testing::RawFixture;

TEST(RawDeletion, RemovesRecordsAndUndoes) {
  struct Case {
    ActionKind action;
    const char* before;
    const char* after;  // equal to before: nothing happens, nothing recorded
    EditHint hint;
  };
  const Case cases[] = {
      {ActionKind::Backspace, "ab|c", "a|c", EditHint::deleted(1, 2, 0, 0, true)},
      {ActionKind::Backspace, "a^bc|d", "a|d", EditHint::deleted(1, 3, 0, 0, true)},
      {ActionKind::Backspace, "a|bc^d", "a|d", EditHint::deleted(1, 3, 0, 0, true)},
      {ActionKind::Backspace, "a\n|b", "a|b", EditHint::deleted(1, 2, 0, 1, true)},
      // A letter with its combining accent goes at once.
      {ActionKind::Backspace, "xe\xCC\x81|", "x|", EditHint::deleted(1, 4, 0, 0, true)},
      {ActionKind::Backspace, "|abc", "|abc", EditHint::none()},
      {ActionKind::DeleteForward, "a|bc", "a|c", EditHint::deleted(1, 2, 0, 0, false)},
      {ActionKind::DeleteForward, "a|b\nc^d", "a|d", EditHint::deleted(1, 4, 0, 1, false)},
      {ActionKind::DeleteForward, "abc|", "abc|", EditHint::none()},
      {ActionKind::DeleteWordBackward, "one two|", "one |", EditHint::deleted(4, 7, 0, 0, true)},
      {ActionKind::DeleteWordBackward, "one t|wo", "one |wo", EditHint::deleted(4, 5, 0, 0, true)},
      {ActionKind::DeleteWordBackward, "o^ne t|wo", "o|wo", EditHint::deleted(1, 5, 0, 0, true)},
      {ActionKind::DeleteWordBackward, "|one", "|one", EditHint::none()},
      {ActionKind::DeleteWordForward, "|one two", "| two", EditHint::deleted(0, 3, 0, 0, false)},
      {ActionKind::DeleteWordForward, "one two|", "one two|", EditHint::none()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(actions::action_kind_name(c.action)) + " on " + c.before);
    RawFixture fixture(c.before);
    EXPECT_EQ(fixture.editor.apply_editor_action(c.action, nullptr), EditOutcome::TextChanged);
    EXPECT_EQ(fixture.shown(), c.after);
    EXPECT_EQ(fixture.editor.edit_hint(), c.hint);
    EXPECT_FALSE(fixture.editor.history().has_open_group());
    if (std::string(c.before) == c.after) {
      EXPECT_TRUE(fixture.editor.history().undo.empty());
      continue;
    }
    ASSERT_EQ(fixture.editor.history().undo.size(), 1u);
    fixture.editor.undo();
    EXPECT_EQ(fixture.shown(), c.before);
  }
}

TEST(RawDeletion, SuccessiveBackspacesLeaveNoMergedHint) {
  // Deletions are reported one at a time: a second one over a stored hint
  // leaves nothing known.
  RawFixture fixture("abc|");
  fixture.editor.backspace();
  fixture.editor.backspace();
  EXPECT_EQ(fixture.shown(), "a|");
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::none());
  EXPECT_EQ(fixture.editor.history().undo.size(), 2u);
}

TEST(RawDeletion, ForwardDeletionsKeepTheStickyX) {
  for (ActionKind action : {ActionKind::DeleteForward, ActionKind::DeleteWordForward}) {
    SCOPED_TRACE(actions::action_kind_name(action));
    RawFixture fixture("a|bcdefgh\nabcdefghij");
    fixture.set_preferred_x(60.0f);
    fixture.set_affinity(0);
    fixture.editor.apply_editor_action(action, nullptr);
    EXPECT_EQ(fixture.editor.caret().head, 1u);
    EXPECT_EQ(fixture.editor.caret().affinity, 0);
    ASSERT_EQ(fixture.editor.caret().preferred_x, 60.0f);
    // The next line down is reached at the kept x, column 6.
    const auto layout = tessary::testing::build_fake_layout(fixture.text(), {.wrap_column = 40});
    fixture.editor.apply_editor_action(ActionKind::MoveDown, layout.get());
    const std::uint64_t next_line = fixture.text().find('\n') + 1;
    EXPECT_EQ(fixture.editor.caret().head, next_line + 6);
  }
  // Backward deletions forget it.
  RawFixture backward("ab|c");
  backward.set_preferred_x(60.0f);
  backward.editor.backspace();
  EXPECT_FALSE(backward.editor.caret().preferred_x.has_value());
}

TEST(RawDeletion, DeleteToLineStartUsesTheVisualLine) {
  struct Case {
    const char* before;
    std::uint8_t affinity;
    const char* after;
  };
  // Visual lines of ten characters.
  const Case cases[] = {
      // The anchor is not looked at.
      {"abc^defghij|klmno", 0, "|klmno"},
      {"abcdefghijkl|mno", 1, "abcdefghij|mno"},
      // At a soft wrap the affinity decides which visual line the caret is on.
      {"abcdefghij|klmno", 0, "|klmno"},
      {"abcdefghij|klmno", 1, "abcdefghij|klmno"},
      {"one\ntw|o", 1, "one\n|o"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    RawFixture fixture(c.before);
    fixture.set_affinity(c.affinity);
    const auto layout = tessary::testing::build_fake_layout(fixture.text());
    EXPECT_EQ(fixture.editor.apply_editor_action(ActionKind::DeleteToLineStart, layout.get()),
              EditOutcome::TextChanged);
    EXPECT_EQ(fixture.shown(), c.after);
  }
  RawFixture fixture("abc^defghij|klmno");
  fixture.set_affinity(0);
  fixture.editor.apply_editor_action(ActionKind::DeleteToLineStart,
                                     tessary::testing::build_fake_layout(fixture.text()).get());
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::deleted(0, 10, 0, 0, true));
  fixture.editor.undo();
  EXPECT_EQ(fixture.shown(), "abc^defghij|klmno");
  EXPECT_EQ(fixture.editor.caret().affinity, 0);

  // Without a layout nothing happens.
  RawFixture bare("abc|");
  EXPECT_EQ(bare.editor.apply_editor_action(ActionKind::DeleteToLineStart, nullptr), EditOutcome::Unchanged);
  EXPECT_EQ(bare.shown(), "abc|");
}

TEST(RawDeletion, StaleLayoutOffsetsStayInsideTheText) {
  // A layout made for a longer text, with a visual line starting inside the
  // two-byte "é" of the current one.
  RawFixture fixture("aé|");
  const auto layout = tessary::testing::build_fake_layout("aéxxxxxxxxx", {.wrap_column = 1});
  text_layout::TextLayout shifted = *layout;
  shifted.lines[2].start = 2;
  fixture.editor.delete_to_line_start(shifted.lines);
  EXPECT_EQ(fixture.shown(), "a|");
}

}  // namespace
}  // namespace tessary::editor
