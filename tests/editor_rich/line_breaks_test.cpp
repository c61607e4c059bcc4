// Enter and the hard line break: the kind of the new line, lists and quotes
// continued or left, typed code fences, headings moved down, styles kept off
// the line break, the blank line after the ended block. Every case is one
// undo step that Undo takes back exactly.

#include <gtest/gtest.h>

#include "document/style.h"
#include "line_cases.h"

namespace tessary::editor {
namespace {

using actions::ActionKind;
using testing::expect_action_case;
using testing::Line;
using testing::LineFixture;
using namespace std::chrono_literals;

// A line written without a block notation takes the default "P", so a row's {"|cd"} expects a
// plain paragraph with no blank line after it. The caret or selection markers are part of the
// text, so a wrong caret fails a row just as wrong text does.
struct Case {
  const char* name;
  std::vector<Line> before;
  std::vector<Line> after;
};

// Each row gets its own fixture, so rows can stand in any order. The row is run with records_step
// left at true, so a row whose command changes nothing would fail: exactly one undo step is
// required, then Undo and Redo are compared as well.
void run_cases(ActionKind action, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_action_case(c.before, action, c.after);
  }
}

TEST(Enter, SplitsLinesAndMarksTheEndedBlock) {
  // The ended block gets the "s" flag, and a flag it already had is also given to the new line:
  // "Ps" split in two gives "Ps" and "Ps". For a block of several lines the flag goes on its first
  // line, so Enter after "c" marks "a" and leaves both "Pc" lines alone. A continuation line with
  // no line above it has to carry the flag itself, as "Pcs". Enter at the start of a heading puts
  // an empty unflagged paragraph above and keeps the caret with the title.
  run_cases(ActionKind::InsertNewline,
            {
                {"middle of a paragraph", {{"ab|cd"}}, {{"ab", "Ps"}, {"|cd"}}},
                {"a paragraph with a blank line after passes it on",
                 {{"ab|cd", "Ps"}, {"x"}},
                 {{"ab", "Ps"}, {"|cd", "Ps"}, {"x"}}},
                {"end of the text", {{"ab|"}}, {{"ab", "Ps"}, {"|"}}},
                {"middle of a heading", {{"Ti|tle", "H1"}}, {{"Ti", "H1s"}, {"|tle"}}},
                {"start of a heading moves it down", {{"|Title", "H2s"}}, {{""}, {"|Title", "H2s"}}},
                {"start of a heading after a line", {{"x"}, {"|Title", "H1"}}, {{"x"}, {""}, {"|Title", "H1"}}},
                {"a table row", {{"a|b", "T"}}, {{"a", "Ts"}, {"|b"}}},
                {"a break line", {{"|", "S"}, {"x"}}, {{"", "Ss"}, {"|"}, {"x"}}},
                {"after a continuation line the block's first line is marked",
                 {{"a"}, {"b", "Pc"}, {"c|", "Pc"}, {"d"}},
                 {{"a", "Ps"}, {"b", "Pc"}, {"c", "Pc"}, {"|"}, {"d"}}},
                {"a continuation line at the top marks itself", {{"b|", "Pc"}}, {{"b", "Pcs"}, {"|"}}},
                {"a selection is replaced", {{"a{bc}d"}}, {{"a", "Ps"}, {"|d"}}},
                {"a selection across lines", {{"a{b", "H1"}, {"c}d", "Q0"}}, {{"a", "H1s"}, {"|d"}}},
            });
}

TEST(Enter, ContinuesAndLeavesListsAndQuotes) {
  // Items and quote lines keep kind and depth, and a blank line after the item moves to the new
  // last item, so "U1s" becomes "U1" then "U1s". On an empty item no line is added: depth 1 drops
  // to 0, and at depth 0 the line turns into a paragraph while the item above gets the "s" that
  // ends the list. When another empty item follows, the two collapse into one line, so the text
  // becomes shorter.
  run_cases(ActionKind::InsertNewline,
            {
                {"end of a bullet item", {{"item|", "U0"}}, {{"item", "U0"}, {"|", "U0"}}},
                {"middle of a numbered item", {{"it|em", "O2"}}, {{"it", "O2"}, {"|em", "O2"}}},
                {"a quote line", {{"q|", "Q1"}}, {{"q", "Q1"}, {"|", "Q1"}}},
                {"the blank line moves to the new item",
                 {{"item|", "U1s"}, {"p"}},
                 {{"item", "U1"}, {"|", "U1s"}, {"p"}}},
                {"an empty top-level item leaves the list", {{"a", "U0"}, {"|", "U0"}}, {{"a", "U0s"}, {"|", "P"}}},
                {"an empty item before more text", {{"a", "U0"}, {"|", "U0"}, {"b"}}, {{"a", "U0s"}, {"|", "Ps"}, {"b"}}},
                {"an empty nested item moves out one level", {{"a", "U0"}, {"|", "U1s"}}, {{"a", "U0"}, {"|", "U0s"}}},
                {"an empty quote line", {{"|", "Q0"}}, {{"|", "P"}}},
                {"two empty items become one empty paragraph",
                 {{"a", "U0"}, {"|", "U0"}, {"", "U0"}, {"b"}},
                 {{"a", "U0s"}, {"|", "Ps"}, {"b"}}},
            });
}

TEST(HardBreak, ContinuesTheBlock) {
  // The second line is a continuation of the same block for items and quotes, and a "Pc" line
  // after headings and table rows. The "s" flag is placed differently by kind: a quote moves it to
  // its last line, "Q2s" to "Q2" and "Q2cs", while a paragraph keeps it on the first, "Ps" and
  // "Pc".
  run_cases(ActionKind::InsertHardBreak,
            {
                {"a bullet item", {{"it|em", "U0"}}, {{"it", "U0"}, {"|em", "U0c"}}},
                {"a quote keeps its depth", {{"q|", "Q2s"}}, {{"q", "Q2"}, {"|", "Q2cs"}}},
                {"a heading continues as a paragraph", {{"Ti|tle", "H1"}}, {{"Ti", "H1"}, {"|tle", "Pc"}}},
                {"a paragraph gets no blank line", {{"a|b", "Ps"}}, {{"a", "Ps"}, {"|b", "Pc"}}},
                {"a table row", {{"a|b", "T"}}, {{"a", "T"}, {"|b", "Pc"}}},
                {"a typed fence stays text", {{"```rust|"}}, {{"```rust"}, {"|", "Pc"}}},
            });
}

TEST(Enter, OpensAndClosesCodeBlocksFromTypedFences) {
  // An opening fence is consumed: its text goes, the line itself becomes the code line and no line
  // is added. Only the first info word becomes the language, so "js extra" gives "C:js". Opening
  // needs the caret at the line end and a paragraph that is not a continuation; closing works with
  // the caret anywhere in the line. In both directions a run of four backquotes is ordinary text.
  run_cases(ActionKind::InsertNewline,
            {
                {"fence with a language", {{"```rust|"}}, {{"|", "C:rust"}}},
                {"fence without a language", {{"x"}, {"```|", "Ps"}}, {{"x"}, {"|", "C"}}},
                {"up to three spaces and more info words", {{"   ```js extra|"}}, {{"|", "C:js"}}},
                {"four backquotes are no fence", {{"````|"}}, {{"````", "Ps"}, {"|"}}},
                {"four spaces are no fence", {{"    ```|"}}, {{"    ```", "Ps"}, {"|"}}},
                {"a backquote in the info string", {{"```a`b|"}}, {{"```a`b", "Ps"}, {"|"}}},
                {"tildes are no fence here", {{"~~~|"}}, {{"~~~", "Ps"}, {"|"}}},
                {"the caret must be at the line end", {{"```ru|st"}}, {{"```ru", "Ps"}, {"|st"}}},
                {"not in a heading", {{"```|", "H1"}}, {{"```", "H1s"}, {"|"}}},
                {"not on a continuation line", {{"a"}, {"```|", "Pc"}}, {{"a", "Ps"}, {"```", "Pc"}, {"|"}}},
                {"code continues with its language",
                 {{"let x|", "C:rust"}, {"p"}},
                 {{"let x", "C:rust"}, {"|", "C:rust"}, {"p"}}},
                {"inside a code line", {{"a|b", "C"}}, {{"a", "C"}, {"|b", "C"}}},
                {"a closing fence line leaves the block", {{"x", "C"}, {"```|", "C"}}, {{"x", "C"}, {"|", "P"}}},
                {"a closing fence with spaces, caret anywhere", {{"x", "C"}, {"  `|`` ", "C"}}, {{"x", "C"}, {"|", "P"}}},
                {"a longer run stays code", {{"````|", "C"}}, {{"````", "C"}, {"|", "C"}}},
            });
}

TEST(Enter, KeepsStylesOffTheLineBreak) {
  document::Document document = tessary::testing::plain_document("a bold word");
  // Bold covers offsets 2 to 6, the word "bold". The line notation has no way to write styles, so
  // this test builds its document directly.
  document::set_attr_in_range(document, 2, 6, document::InlineAttr::Bold, true);
  testing::EditorFixture fixture(std::move(document));
  const document::ParsedDocument before = fixture.editor.document().to_parsed();
  // Offset 4 lies between "bo" and "ld", inside the bold range, where a careless insertion would
  // inherit the style.
  fixture.caret(4);
  fixture.editor.insert_newline(false);
  EXPECT_EQ(fixture.text(), "a bo\nld word");
  // The line feed takes offset 4 to 5 as an unstyled span of its own, which cuts the bold into 2
  // to 4 and 5 to 7 and moves the end from 11 to 12.
  EXPECT_EQ(fixture.editor.document().spans(),
            tessary::testing::make_spans({{0, 2, ""}, {2, 4, "b"}, {4, 5, ""}, {5, 7, "b"}, {7, 12, ""}}));
  fixture.editor.undo();
  // Comparing the parsed form checks the spans too, so the two bold halves must have joined into
  // one again.
  EXPECT_EQ(fixture.editor.document().to_parsed(), before);
}

TEST(Enter, HintsAnInsertionThatDoesNotMergeWithTyping) {
  LineFixture fixture({{"ab"}, {"cd|"}});
  fixture.editor.insert_newline(false);
  // The text "ab\ncd" puts the caret at offset 5, and one line feed is inserted there.
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::inserted(5, 1, 0, 0, 1, 1, false));

  // A typed character followed by a line break in the same turn: None.
  LineFixture typed({{"ab|"}});
  typed.type(U"x");
  typed.editor.insert_newline(false);
  EXPECT_EQ(typed.editor.edit_hint(), EditHint::none());

  // A fence that opens a code block is a replacement of the fence text.
  LineFixture fence({{"p"}, {"```rust|"}});
  fence.editor.insert_newline(false);
  // The fence starts at offset 2, after "p" and its line feed; its 7 characters are removed and
  // nothing takes their place.
  EXPECT_EQ(fence.editor.edit_hint(), EditHint::replaced(1, 2, 0, 2, 7, 0));
}

TEST(Enter, NeverClaimsAnUnchangedTextAfterRemovingText) {
  // Replacing the whole text of an item leaves it empty: the item moves out
  // a level without a line break, but its text is gone, so the hint must
  // not say only line kinds changed.
  LineFixture replaced({{"a", "U0"}, {"{item}", "U1"}});
  replaced.editor.insert_newline(false);
  EXPECT_EQ(replaced.lines(), (std::vector<Line>{{"a", "U0"}, {"|", "U0"}}));
  // Only the restyled kind is ruled out here, so the test does not fix which other hint is given.
  EXPECT_NE(replaced.editor.edit_hint().kind, EditHintKind::Restyled);

  // Two empty items in a row lose a line feed.
  LineFixture merged({{"a", "U0"}, {"|", "U0"}, {"", "U0"}});
  merged.editor.insert_newline(false);
  EXPECT_NE(merged.editor.edit_hint().kind, EditHintKind::Restyled);

  // Without removed text the hint is a plain restyle.
  LineFixture plain({{"a", "U0"}, {"|", "U1"}});
  plain.editor.insert_newline(false);
  EXPECT_EQ(plain.editor.edit_hint(), EditHint::restyled());
}

TEST(Enter, EveryLineBreakIsAnUndoStepOfItsOwn) {
  LineFixture fixture({{"|"}});
  fixture.type(U"ab");
  fixture.editor.insert_newline(false);
  fixture.type(U"cd");
  // Closes the group of the typed "cd", so that it counts as the third step after "ab" and the
  // line break.
  fixture.editor.commit_pending_edits();
  EXPECT_EQ(fixture.editor.history().undo.size(), 3u);
  fixture.editor.undo();
  // The first Undo takes back "cd" alone and the second only the line feed, which shows that the
  // break joined neither run of typing.
  EXPECT_EQ(fixture.text(), "ab\n");
  fixture.editor.undo();
  EXPECT_EQ(fixture.text(), "ab");
}

}  // namespace
}  // namespace tessary::editor
