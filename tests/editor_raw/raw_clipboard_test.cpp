// Copy, Cut and Paste of the raw editor over an in-memory clipboard; with an
// empty selection Copy and Cut work on the caret's visual line.

#include <gtest/gtest.h>

#include "raw_fixture.h"
#include "support/fake_layout.h"

namespace tessary::editor {
namespace {

using testing::RawFixture;

TEST(RawClipboard, SelectionIsCopiedAndCutAsItIs) {
  RawFixture fixture("a^b\r\nc|d");
  MemoryClipboard clipboard;
  // No layout is needed while something is selected; only an empty selection has to look up a
  // visual line.
  fixture.editor.copy(clipboard, nullptr);
  EXPECT_EQ(clipboard.text, "b\r\nc");
  EXPECT_EQ(fixture.shown(), "a^b\r\nc|d");
  EXPECT_TRUE(fixture.editor.history().undo.empty());

  fixture.editor.cut(clipboard, nullptr);
  EXPECT_EQ(fixture.shown(), "a|d");
  // The cut takes the bytes from 1 up to 5 (b, CR, LF and c), and the 1 after the 0 counts the
  // line feed among them.
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::deleted(1, 5, 0, 1, true));
  ASSERT_EQ(fixture.editor.history().undo.size(), 1u);
  fixture.editor.undo();
  EXPECT_EQ(fixture.shown(), "a^b\r\nc|d");
}

TEST(RawClipboard, EmptySelectionTakesTheVisualLine) {
  struct Case {
    const char* name;
    const char* before;
    std::size_t wrap;
    const char* copied;
    const char* after_cut;
  };
  // The copy ends in a line feed even where the text has none. With a wrap at 10, the first visual
  // line copies as ten letters plus a line feed, but the cut removes just the letters. The last
  // visual line owns its line feed, so cutting it joins z to abcdefghij.
  const Case cases[] = {
      {"last line without a line feed", "abc\nde|f", 40, "def\n", "abc\n|"},
      {"line with its line feed", "a|bc\nxyz", 40, "abc\n", "|xyz"},
      {"first visual line of a wrapped line", "abc|defghijklmno\nz", 10, "abcdefghij\n", "|klmno\nz"},
      {"last visual line of a wrapped line", "abcdefghijkl|mno\nz", 10, "klmno\n", "abcdefghij|z"},
      {"empty last line", "abc\n|", 40, "\n", "abc\n|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawFixture fixture(c.before);
    const auto layout = tessary::testing::build_fake_layout(fixture.text(), {.wrap_column = c.wrap});
    MemoryClipboard clipboard;
    fixture.editor.copy(clipboard, layout.get());
    EXPECT_EQ(clipboard.text, c.copied);
    EXPECT_EQ(fixture.shown(), c.before);

    // Emptied so that the next check proves the cut wrote the clipboard itself.
    clipboard.text.reset();
    fixture.set_preferred_x(30.0f);
    fixture.editor.cut(clipboard, layout.get());
    EXPECT_EQ(clipboard.text, c.copied);
    EXPECT_EQ(fixture.shown(), c.after_cut);
    EXPECT_FALSE(fixture.editor.history().has_open_group());
    // Only the empty last line gets here: its cut still fills the clipboard but removes no text,
    // so no undo step may appear.
    if (std::string(c.before) == c.after_cut) {
      EXPECT_TRUE(fixture.editor.history().undo.empty());
      continue;
    }
    // Unlike the cut of a selection, a line cut leaves no hint.
    EXPECT_EQ(fixture.editor.edit_hint(), EditHint::none());
    EXPECT_FALSE(fixture.editor.caret().preferred_x.has_value());
    fixture.editor.undo();
    EXPECT_EQ(fixture.shown(), c.before);
  }
}

TEST(RawClipboard, EmptySelectionWithoutLayoutDoesNothing) {
  RawFixture fixture("ab|c");
  MemoryClipboard clipboard;
  clipboard.text = "kept";
  fixture.editor.copy(clipboard, nullptr);
  fixture.editor.cut(clipboard, nullptr);
  EXPECT_EQ(clipboard.text, "kept");
  EXPECT_EQ(fixture.shown(), "ab|c");
  EXPECT_TRUE(fixture.editor.history().undo.empty());
}

TEST(RawClipboard, PasteReplacesTheSelectionAsOneStep) {
  RawFixture fixture("a^bc|d");
  MemoryClipboard clipboard;
  clipboard.text = "xy\nz";
  fixture.editor.paste(clipboard);
  EXPECT_EQ(fixture.shown(), "axy\nz|d");
  // At offset 1, four bytes replace the two selected ones, and the last 1 counts the line feed in
  // the pasted text.
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::inserted(1, 4, 2, 0, 0, 1, false));
  ASSERT_EQ(fixture.editor.history().undo.size(), 1u);
  fixture.editor.undo();
  EXPECT_EQ(fixture.shown(), "a^bc|d");

  // An absent or empty clipboard changes nothing and records nothing.
  for (const std::optional<std::string>& text : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    RawFixture untouched("a^bc|d");
    MemoryClipboard empty;
    empty.text = text;
    // The selection must survive as well: replacing bc with nothing would delete it.
    untouched.editor.paste(empty);
    EXPECT_EQ(untouched.shown(), "a^bc|d");
    EXPECT_TRUE(untouched.editor.history().undo.empty());
  }
}

}  // namespace
}  // namespace tessary::editor
