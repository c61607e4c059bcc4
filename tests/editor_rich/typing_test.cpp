/*
 * Types characters through an editor fixture and checks what comes out: text, caret, line kinds,
 * spans, edit hints and undo steps. The first table asks smart_punctuation directly; the later
 * tests reach it through typing, where a substitution also has to fit the open undo group. The
 * break tests go one step further, since a third star or hyphen turns the whole line into a break.
 * Offsets are UTF-8 bytes, so an em dash counts three. Edit hints merge until they are taken, so a
 * test that measures one keystroke takes the hint before it.
 */
#include <gtest/gtest.h>

#include "document/style.h"
#include "editor/rich/smart_punctuation.h"
#include "editor_fixture.h"
#include "support/document_parts.h"

namespace tessary::editor {
namespace {

using document::Annotation;
using document::Block;
using document::BlockKind;
using document::BlockTag;
using document::LinkData;
using tessary::testing::make_spans;
using tessary::testing::plain_document;
using testing::EditorFixture;
using namespace std::chrono_literals;

TEST(SmartPunctuation, ChoosesByTheCharactersBeforeTheCaret) {
  using P = SmartPunctuation;
  // The field before is the character next to the caret, and before_that is the one to its left:
  // for the apostrophe in "don't" they are n and o.
  struct Case {
    char32_t typed;
    std::optional<char32_t> before, before_that;
    P expected;
  };
  const std::nullopt_t none = std::nullopt;
  // The number in a replace result counts the characters before the caret that give way: one
  // hyphen for the em dash, two dots for the ellipsis. The typed character itself is never
  // inserted then.
  const Case cases[] = {
      {U'"', none, none, P::insert(U'“')},
      {U'"', U'a', none, P::insert(U'”')},
      {U'"', U' ', U'a', P::insert(U'“')},
      {U'"', U'\n', none, P::insert(U'“')},
      {U'"', U'\u00A0', none, P::insert(U'“')},  // no-break space is white space
      {U'"', U'(', none, P::insert(U'“')},
      {U'"', U'[', none, P::insert(U'“')},
      {U'"', U'{', none, P::insert(U'“')},
      {U'"', U'–', none, P::insert(U'“')},
      {U'"', U'—', none, P::insert(U'“')},
      {U'"', U'’', none, P::insert(U'“')},
      {U'"', U'”', none, P::insert(U'“')},
      {U'"', U'.', none, P::insert(U'”')},
      {U'\'', none, none, P::insert(U'‘')},
      {U'\'', U'n', U'o', P::insert(U'’')},
      {U'\'', U' ', none, P::insert(U'‘')},
      {U'-', U'-', none, P::replace("—", 1)},
      {U'-', U'—', U'a', P::insert(U'-')},
      {U'-', none, none, P::insert(U'-')},
      {U'.', U'.', U'.', P::replace("…", 2)},
      {U'.', U'.', U'a', P::insert(U'.')},
      {U'.', U'…', none, P::insert(U'.')},
      {U'x', U'-', U'-', P::insert(U'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(smart_punctuation(c.typed, c.before, c.before_that), c.expected)
        << static_cast<std::uint32_t>(c.typed) << " after " << static_cast<std::uint32_t>(c.before.value_or(0));
  }
}

TEST(TypeChar, AppliesSmartPunctuationInTheText) {
  struct Case {
    const char* initial;
    std::uint64_t caret;
    std::u32string typed;
    const char* expected;
  };
  // Once a substitution is made, the next key sees its result. In "a---" the third hyphen finds an
  // em dash before it and stays a hyphen. The leading "a" matters: on an otherwise empty paragraph
  // line the same keys would make a break.
  const Case cases[] = {
      {"", 0, U"\"", "“"},
      {"", 0, U"\"Hi\"", "“Hi”"},
      {"x\n", 2, U"\"", "x\n“"},  // the line feed before the caret opens the quote
      {"", 0, U"don't", "don’t"},
      {"", 0, U"a--", "a—"},
      {"", 0, U"a---", "a—-"},
      {"", 0, U"wait...", "wait…"},
      {"", 0, U"wait....", "wait…."},
      {"é", 2, U"\"", "é”"},
      {"ab", 1, U"--", "a—b"},
  };
  for (const Case& c : cases) {
    EditorFixture f(c.initial);
    f.caret(c.caret);
    f.type(c.typed);
    EXPECT_EQ(f.text(), c.expected) << c.initial << " + " << c.typed.size();
    // The caret must stand just before the bytes that followed it at the start. For "ab" with the
    // caret at 1, "a—b" has 5 bytes and 1 of them followed the caret, so it ends at 4.
    EXPECT_EQ(f.editor.caret().head,
              std::string_view(c.expected).size() - (std::string_view(c.initial).size() - c.caret));
    EXPECT_EQ(f.editor.document().check_invariants(), std::nullopt);
  }
}

// Code must keep the very characters typed, so neither the dashes, the quote nor the dots are
// replaced here.
TEST(TypeChar, NoSubstitutionInACodeBlock) {
  EditorFixture f("x");
  f.edit_parts([&](auto& parts) {
    parts.blocks[0].kind = BlockKind::code_block("c");
  });
  f.caret(1);
  f.type(U"--\"...");
  EXPECT_EQ(f.text(), "x--\"...");
}

// Each substitution removes and inserts text inside the open typing group. One undo must therefore
// take back the quotes and the dash together, with no stop at a half-made "--".
TEST(TypeChar, SubstitutionsUndoWithTheirBurst) {
  EditorFixture f("say ");
  f.caret(4);
  f.type(U"\"no\"--");
  EXPECT_EQ(f.text(), "say “no”—");
  f.editor.undo();
  EXPECT_EQ(f.text(), "say ");
  EXPECT_EQ(f.editor.caret().head, 4u);
  f.editor.redo();
  EXPECT_EQ(f.text(), "say “no”—");
  EXPECT_EQ(f.editor.caret().head, f.text().size());
}

// The first three numbers of an inserted hint are the offset, the bytes inserted and the bytes
// removed. "é!" is 2 + 1 bytes at offset 5, which merge because the second character starts where
// the first ended.
TEST(TypeChar, ConsecutiveCharactersGiveOneInsertedHint) {
  EditorFixture f("ab\ncd");
  f.caret(5);
  f.type(U"é!");
  EXPECT_EQ(f.editor.edit_hint(), EditHint::inserted(5, 3, 0, 0, 1, 0, true));
  f.editor.take_edit_hint();
  // An em dash replaces the hyphen before it: one byte removed, three inserted.
  f.type(U"--");
  EXPECT_EQ(f.editor.edit_hint(), EditHint::none());  // the second insertion starts before the first's end
  f.editor.take_edit_hint();
  // This hyphen lands at 11, after the em dash at 8 to 11. Its hint is taken separately so that
  // the next keystroke shows the replacement alone: 3 bytes in, 1 out.
  f.type(U"-");
  f.editor.take_edit_hint();
  f.type(U"-");
  EXPECT_EQ(f.editor.edit_hint(), EditHint::inserted(11, 3, 1, 0, 1, 0, true));
}

// Both links and the bold span lie inside the selected range, and the heading line is joined to
// the first. One undo has to rebuild all of them, which is why the whole parsed document is
// compared.
TEST(TypeChar, ReplacesTheSelectionAndOneUndoRestoresIt) {
  document::Document doc = plain_document("one two three\nfour");
  tessary::testing::edit_parts(doc, [&](auto& parts) {
    parts.spans = make_spans({{0, 4, ""}, {4, 7, "b"}, {7, 18, ""}});
  });
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[1].kind = BlockKind::heading(2); });
  tessary::testing::edit_parts(doc, [&](auto& parts) {
    parts.annotations.push_back({LinkData{"https://a.example", ""}, 4, 7});
  });
  tessary::testing::edit_parts(doc, [&](auto& parts) {
    parts.annotations.push_back({LinkData{"https://b.example", ""}, 10, 16});
  });
  const document::ParsedDocument before = doc.to_parsed();
  EditorFixture f(std::move(doc));
  // The selection runs backwards, from 16 to 4, and must come back in that direction. It covers
  // "two three", the line feed and "fo", the 12 removed bytes of the hint.
  f.select(16, 4);
  f.type(U"X");
  EXPECT_EQ(f.text(), "one Xur");
  EXPECT_EQ(f.editor.document().blocks().size(), 1u);
  EXPECT_EQ(f.editor.edit_hint(), EditHint::inserted(4, 1, 12, 1, 0, 0, true));
  f.editor.undo();
  EXPECT_EQ(f.editor.document().to_parsed(), before);
  EXPECT_EQ(f.editor.selection(), (Selection{16, 4, 1}));
}

// A rule line holds no text of its own, so its block is reset before the character goes in. The
// reset also drops the space-after flag, and a single undo restores both block and text.
TEST(TypeChar, TypingIntoABreakLineMakesItAParagraphFirst) {
  EditorFixture f("a\n\nb");
  f.edit_parts([&](auto& parts) {
    parts.blocks[1] = Block{BlockKind::horizontal_rule(), 0, false, true};
  });
  f.caret(2);
  f.type(U"x");
  EXPECT_EQ(f.text(), "a\nx\nb");
  EXPECT_EQ(f.editor.document().blocks()[1], Block{});
  f.editor.undo();
  EXPECT_EQ(f.editor.document().blocks()[1], (Block{BlockKind::horizontal_rule(), 0, false, true}));
  EXPECT_EQ(f.text(), "a\n\nb");
}

// The chosen style is used up by one character. The "e" typed next is bold all the same, because
// it follows a bold character, yet it belongs to another step: the undos take away "e", "d" and
// "c" one by one.
TEST(TypeChar, ATypingStyleStylesOneCharacterAsAStepOfItsOwn) {
  EditorFixture f("ab");
  f.caret(2);
  f.type(U"c");
  document::InlineStyle bold;
  bold.bold = true;
  f.editor.typing_style = bold;
  f.type(U"d");
  EXPECT_FALSE(f.editor.typing_style.has_value());
  f.type(U"e");
  EXPECT_EQ(f.text(), "abcde");
  EXPECT_EQ(f.editor.document().spans(), make_spans({{0, 3, ""}, {3, 5, "b"}}));
  f.editor.undo();
  EXPECT_EQ(f.text(), "abcd");
  f.editor.undo();
  EXPECT_EQ(f.text(), "abc");
  EXPECT_EQ(f.editor.document().spans(), make_spans({{0, 3, ""}}));
  f.editor.undo();
  EXPECT_EQ(f.text(), "ab");
  f.editor.redo();
  f.editor.redo();
  EXPECT_EQ(f.editor.document().spans(), make_spans({{0, 3, ""}, {3, 4, "b"}}));
}

// The break shortcut on a paragraph line typed as "***" or "---".
struct BreakCase {
  const char* name;
  const char* initial;
  std::uint64_t caret;
  std::u32string typed;
  const char* expected;
  std::uint64_t break_line;  // ~0 when no break is expected
  BlockTag kind;
  std::uint64_t caret_after;
};

// The marker is removed, its line becomes an empty break line, and the caret goes to the start of
// the line below. In "a\n\nb" the stars at 2 to 5 give way to one line feed, leaving the caret at
// 3.
TEST(BreakShortcut, TurnsTheTypedMarkerIntoABreakLine) {
  constexpr std::uint64_t kNone = ~std::uint64_t{0};
  // With "****" the third star already converts the line, so the fourth is plain text on the new
  // line below. With "x" before the caret the line is not the bare marker and stays a paragraph.
  const BreakCase cases[] = {
      {"empty middle line", "a\n\nb", 2, U"***", "a\n\n\nb", 1, BlockTag::SceneBreak, 3},
      {"last line", "a\n", 2, U"***", "a\n\n\n", 1, BlockTag::SceneBreak, 3},
      {"empty document", "", 0, U"***", "\n\n", 0, BlockTag::SceneBreak, 1},
      {"hyphens become a rule", "a\n\nb", 2, U"---", "a\n\n\nb", 1, BlockTag::HorizontalRule, 3},
      // The text after the caret moves to the next line instead of vanishing.
      {"text after the caret, middle line", "a\nxyz\nb", 2, U"***", "a\n\nxyz\nb", 1, BlockTag::SceneBreak, 3},
      {"text after the caret, last line", "a\nxyz", 2, U"***", "a\n\nxyz", 1, BlockTag::SceneBreak, 3},
      {"text before the caret", "a\nx", 3, U"***", "a\nx***", kNone, BlockTag::Paragraph, 6},
      {"four stars", "", 0, U"****", "\n*\n", kNone, BlockTag::Paragraph, 2},
  };
  for (const BreakCase& c : cases) {
    EditorFixture f(c.initial);
    f.caret(c.caret);
    f.type(c.typed);
    EXPECT_EQ(f.text(), c.expected) << c.name;
    EXPECT_EQ(f.editor.caret().head, c.caret_after) << c.name;
    EXPECT_EQ(f.editor.document().check_invariants(), std::nullopt) << c.name;
    if (c.break_line != kNone) {
      EXPECT_EQ(f.editor.document().blocks()[c.break_line].kind.tag, c.kind) << c.name;
      // The cue points at the start of the break line and is checked for scene breaks only; a
      // horizontal rule leaves none.
      if (c.kind == BlockTag::SceneBreak) {
        EXPECT_EQ(f.editor.scene_break_cue, (SceneBreakCue{f.editor.document().text().line_start(c.break_line), true}))
            << c.name;
      }
      // The burst and the conversion are one undo step.
      EXPECT_FALSE(f.editor.history().has_open_group()) << c.name;
      f.editor.undo();
      EXPECT_EQ(f.text(), c.initial) << c.name;
      EXPECT_EQ(f.editor.caret().head, c.caret) << c.name;
    }
  }
}

TEST(BreakShortcut, TheMovedTextKeepsItsLineAttributes) {
  EditorFixture f("a\nxyz\nb");
  f.edit_parts([&](auto& parts) { parts.blocks[1].space_after = true; });
  f.caret(2);
  f.type(U"***");
  EXPECT_EQ(f.editor.document().blocks()[1], (Block{BlockKind::scene_break(), 0, false, false}));
  EXPECT_EQ(f.editor.document().blocks()[2], (Block{BlockKind::paragraph(), 0, false, true}));
  f.editor.undo();
  EXPECT_EQ(f.editor.document().blocks(),
            (std::vector<Block>{Block{}, Block{BlockKind::paragraph(), 0, false, true}, Block{}}));
}

// By the third key the line no longer reads "--" but "—", so the shortcut has to accept an em dash
// followed by a hyphen as three hyphens.
TEST(BreakShortcut, HyphensPassThroughTheEmDash) {
  EditorFixture f("");
  f.type(U"--");
  EXPECT_EQ(f.text(), "—");
  f.type(U"-");
  EXPECT_EQ(f.text(), "\n\n");
  EXPECT_EQ(f.editor.document().blocks()[0].kind, BlockKind::horizontal_rule());
  EXPECT_FALSE(f.editor.scene_break_cue.has_value());
}

// On a list item, heading or quote the stars remain text and the line keeps its kind.
TEST(BreakShortcut, OnlyOnParagraphLines) {
  for (BlockKind kind : {BlockKind::unordered_list_item(), BlockKind::heading(1), BlockKind::blockquote()}) {
    EditorFixture f("");
    f.edit_parts([&](auto& parts) { parts.blocks[0].kind = kind; });
    f.type(U"***");
    EXPECT_EQ(f.text(), "***");
    EXPECT_EQ(f.editor.document().blocks()[0].kind, kind);
  }
}

TEST(BreakShortcut, HintAbsorbsTheTypingOfTheSameTurn) {
  EditorFixture f("a\n\nb");
  f.caret(2);
  f.type(U"***");
  // "***" typed (3 bytes grown) and converted: the old range held no text.
  EXPECT_EQ(f.editor.edit_hint(), EditHint::replaced(1, 3, 1, 2, 0, 1));
  EditorFixture g("a\n\nb");
  g.caret(2);
  g.type(U"**");
  g.editor.take_edit_hint();
  g.type(U"*");
  // The hint for "**" was already taken, so these two bytes now count as old text: 2 bytes became
  // the 1 line feed.
  EXPECT_EQ(g.editor.edit_hint(), EditHint::replaced(1, 3, 1, 2, 2, 1));
}

// A styled character closes its step at once, so the conversion cannot join it. The first undo
// brings back "***" with its last star italic, the second removes that star and the third the two
// plain ones.
TEST(BreakShortcut, WithATypingStyleTheConversionIsItsOwnStep) {
  EditorFixture f("a\n\nb");
  f.caret(2);
  f.type(U"**");
  document::InlineStyle italic;
  italic.italic = true;
  f.editor.typing_style = italic;
  f.type(U"*");
  EXPECT_EQ(f.text(), "a\n\n\nb");
  EXPECT_EQ(f.editor.document().blocks()[1].kind, BlockKind::scene_break());
  f.editor.undo();
  EXPECT_EQ(f.text(), "a\n***\nb");
  EXPECT_EQ(f.editor.document().blocks()[1].kind, BlockKind::paragraph());
  EXPECT_EQ(f.editor.document().spans(), make_spans({{0, 4, ""}, {4, 5, "i"}, {5, 7, ""}}));
  f.editor.undo();
  EXPECT_EQ(f.text(), "a\n**\nb");
  f.editor.undo();
  EXPECT_EQ(f.text(), "a\n\nb");
}

}  // namespace
}  // namespace tessary::editor
