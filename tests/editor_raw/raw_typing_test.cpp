// Typing, text insertion and range replacement in the raw editor: one undo
// step per edit, the hints they leave, line ends, and the code-fence check.

#include <gtest/gtest.h>

#include <functional>

#include "raw_fixture.h"

namespace tessary::editor {
namespace {

using testing::RawFixture;
namespace w = inserted_word;
using namespace std::chrono_literals;

TEST(RawTyping, EveryCharacterIsAnUndoStepOfItsOwn) {
  RawFixture fixture("ab|");
  fixture.type(U"cd", 10ms);
  EXPECT_EQ(fixture.shown(), "abcd|");
  EXPECT_FALSE(fixture.editor.history().has_open_group());
  EXPECT_EQ(fixture.editor.history().undo.size(), 2u);

  fixture.editor.undo();
  EXPECT_EQ(fixture.shown(), "abc|");
  fixture.editor.undo();
  EXPECT_EQ(fixture.shown(), "ab|");
  fixture.editor.redo();
  fixture.editor.redo();
  EXPECT_EQ(fixture.shown(), "abcd|");
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::none());
}

TEST(RawTyping, ContiguousTypingMergesIntoOneHint) {
  RawFixture fixture("x\nab|");
  fixture.type(U"cé\n");
  // "é" is two bytes, the line feed one: four bytes from offset 4 on line 1.
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::inserted(4, 4, 0, 0, 1, 1, true));
  EXPECT_EQ(fixture.shown(), "x\nabcé\n|");

  // Typing elsewhere does not continue the hint.
  fixture.editor.set_selection({0, 0, 1});
  fixture.type(U"y");
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::none());
}

TEST(RawTyping, TypingReplacesTheSelectionAndUndoRestoresIt) {
  RawFixture fixture("a^b\nc|d");
  fixture.type(U"x");
  EXPECT_EQ(fixture.shown(), "ax|d");
  // The replaced counts: three bytes holding one line feed.
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::inserted(1, 1, 3, 1, 0, 0, true));
  ASSERT_EQ(fixture.editor.history().undo.size(), 1u);
  EXPECT_EQ(fixture.editor.history().undo[0].ops.size(), 2u);
  fixture.editor.undo();
  EXPECT_EQ(fixture.shown(), "a^b\nc|d");
}

TEST(RawTyping, InsertedTextIsNotMergeable) {
  RawFixture fixture("ab|");
  fixture.editor.insert_text("cd");
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::inserted(2, 2, 0, 0, 0, 0, false));
  fixture.editor.insert_text("e");
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::none());
  EXPECT_EQ(fixture.shown(), "abcde|");

  // An empty text records nothing.
  const auto steps = fixture.editor.history().undo.size();
  fixture.editor.insert_text("");
  EXPECT_EQ(fixture.editor.history().undo.size(), steps);
  EXPECT_FALSE(fixture.editor.history().has_open_group());
}

TEST(RawTyping, CarriageReturnsBecomeLineFeeds) {
  struct Case {
    std::string inserted;
    std::string expected;
  };
  const Case cases[] = {
      {"one\r\ntwo", "one\ntwo"},
      {"one\rtwo", "one\ntwo"},
      {"a\r\r\nb\n\rc\r", "a\n\nb\n\nc\n"},
      {"\r\n", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    RawFixture inserted("|");
    inserted.editor.insert_text(c.inserted);
    EXPECT_EQ(inserted.text(), c.expected);
    EXPECT_EQ(inserted.editor.caret().head, c.expected.size());
    const auto line_feeds = static_cast<std::uint64_t>(std::count(c.expected.begin(), c.expected.end(), '\n'));
    EXPECT_EQ(inserted.editor.edit_hint().words[w::inserted], c.expected.size());
    EXPECT_EQ(inserted.editor.edit_hint().words[w::lines_inserted], line_feeds);

    RawFixture pasted("|");
    MemoryClipboard clipboard;
    clipboard.text = c.inserted;
    pasted.editor.paste(clipboard);
    EXPECT_EQ(pasted.text(), c.expected);
  }
  RawFixture typed("a|");
  typed.type(U"\r");
  EXPECT_EQ(typed.text(), "a\n");
}

TEST(RawTyping, ReplaceRange) {
  RawFixture fixture("the qiuck fox|");
  fixture.editor.replace_range(4, 9, "quick");
  EXPECT_EQ(fixture.shown(), "the quick| fox");
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::inserted(4, 5, 5, 0, 0, 0, false));
  fixture.editor.undo();
  EXPECT_EQ(fixture.shown(), "the qiuck fox|");

  // A reversed range removes nothing.
  RawFixture reversed("abc|");
  reversed.editor.replace_range(2, 1, "x");
  EXPECT_EQ(reversed.shown(), "abx|c");
  EXPECT_EQ(reversed.editor.edit_hint(), EditHint::inserted(2, 1, 0, 0, 0, 0, false));

  // An empty replacement is described as the removal it is.
  RawFixture removal("ab\ncd|");
  removal.editor.replace_range(1, 4, "");
  EXPECT_EQ(removal.shown(), "a|d");
  EXPECT_EQ(removal.editor.edit_hint(), EditHint::deleted(1, 4, 0, 1, false));
}

TEST(RawTyping, EditVersionCountsTextChangesOnly) {
  RawFixture fixture("ab|");
  const std::uint64_t start = fixture.editor.edit_version();
  fixture.type(U"c");
  const std::uint64_t typed = fixture.editor.edit_version();
  EXPECT_GT(typed, start);
  fixture.editor.apply_editor_action(actions::ActionKind::MoveLeft, nullptr);
  fixture.editor.apply_editor_action(actions::ActionKind::SelectAll, nullptr);
  EXPECT_EQ(fixture.editor.edit_version(), typed);
  // Back to the earlier text is still a newer version.
  fixture.editor.undo();
  EXPECT_EQ(fixture.text(), "ab");
  const std::uint64_t undone = fixture.editor.edit_version();
  EXPECT_GT(undone, typed);
  fixture.editor.redo();
  EXPECT_GT(fixture.editor.edit_version(), undone);

  RawFixture limit("|");
  limit.editor.backspace();
  limit.editor.delete_forward();
  limit.editor.undo();
  EXPECT_EQ(limit.editor.edit_version(), 0u);
}

// An edit that opens, closes or breaks a code fence may change the colouring
// of every later line: its hint is forgotten.
TEST(RawFenceCheck, ForgetsTheHintWhenAFenceLineChanges) {
  struct Case {
    const char* name;
    const char* marked;
    std::function<void(RawFixture&)> edit;
    bool forgotten;
  };
  const auto type = [](std::u32string characters) {
    return [characters](RawFixture& fixture) { fixture.type(characters); };
  };
  const auto backspace = [](RawFixture& fixture) { fixture.editor.backspace(); };
  const Case cases[] = {
      {"third backquote typed", "text\n``|", type(U"`"), true},
      {"letter on an ordinary line", "text\nab|", type(U"c"), false},
      {"third tilde after indentation", "  ~~|", type(U"~"), true},
      {"two backquotes only", "`|", type(U"`"), false},
      {"info word after a fence", "```|", type(U"r"), true},
      {"longer fence grows", "````|", type(U"`"), true},
      {"inserted text holding a fence line", "a|",
       [](RawFixture& fixture) { fixture.editor.insert_text("\n```\nb"); }, true},
      {"line under a fence", "```\nab|", type(U"c"), false},
      {"code line in a longer fence", "````\nab|\n````", type(U"c"), false},
      {"shorter run inside a longer fence", "````\n``|\n````", type(U"`"), true},
      // Edits that break a fence line leave no fence line behind; the check
      // also looks at the lines as they were.
      {"letter typed before a fence", "|```", type(U"x"), true},
      {"third backquote removed", "```|", backspace, true},
      {"whole fence line removed", "a\n^```\n|b", backspace, true},
      {"ordinary character removed", "```\nab|", backspace, false},
      {"replacement over a fence", "x\n```|",
       [](RawFixture& fixture) { fixture.editor.replace_range(2, 5, "no"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawFixture fixture(c.marked);
    c.edit(fixture);
    EXPECT_EQ(fixture.editor.edit_hint().kind == EditHintKind::None, c.forgotten);
  }
}

TEST(RawFenceCheck, LooksOnlyAtTheHintsLines) {
  // A fence line elsewhere in the text does not matter.
  RawFixture fixture("```\ncode\n```\nab|\n```");
  fixture.type(U"cd");
  EXPECT_EQ(fixture.editor.edit_hint(), EditHint::inserted(15, 2, 0, 0, 3, 0, true));
}

}  // namespace
}  // namespace tessary::editor
