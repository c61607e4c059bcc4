// Copy, Cut, Paste and Insert Markdown of the rich editor, over an in-memory
// clipboard.

#include <gtest/gtest.h>

#include "clipboard_fixture.h"
#include "support/random_document.h"
#include "support/document_parts.h"

namespace tessary::editor {
namespace {

using document::Annotation;
using document::Block;
using document::BlockKind;
using document::LinkData;
using document::ParsedDocument;
using tessary::testing::make_spans;
using tessary::testing::plain_document;
using testing::ClipboardFixture;
using testing::from_markdown_document;
using namespace std::chrono_literals;

// Gives a plain text the block kinds of the caller, who passes one Block for each line, counting
// an empty line as well.
document::Document with_blocks(const std::string& text, std::vector<Block> blocks) {
  document::Document doc = plain_document(text);
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks = std::move(blocks); });
  return doc;
}

// In the strings of f.blocks() the last flag shows as "s" and the one before it as "c", while a
// non-zero second field shows as "/1".
Block paragraph(bool space_after = false) { return {BlockKind::paragraph(), 0, false, space_after}; }
Block heading(std::uint8_t level) { return {BlockKind::heading(level), 0, false, false}; }

TEST(ClipboardCopy, PutsTheTextOnTheClipboardAndKeepsTheStyles) {
  ClipboardFixture f(from_markdown_document("# Title\n\nBody **bold** text\n"));  // "Title\nBody bold text"
  const ParsedDocument before = f.contents();
  // The selection runs backwards, from anchor 13 to head 6, yet the copy holds the bytes 6 to 13
  // in document order.
  f.select(13, 6);
  f.copy();
  EXPECT_EQ(f.provider.text, "Body bo");
  // The hash of the copied text is what lets a later paste recognise the clipboard's content as
  // the editor's own.
  EXPECT_EQ(f.editor.last_copy_hash, fnv1a_64("Body bo"));
  ASSERT_TRUE(f.editor.clipboard.has_value());
  // Span offsets count from the start of the fragment: "bold" begins at 11 in the document, and 11
  // - 6 = 5.
  EXPECT_EQ(f.editor.clipboard->spans, make_spans({{0, 5, ""}, {5, 7, "b"}}));
  EXPECT_FALSE(f.editor.copied_whole_line);
  // Copy changes neither the document, nor the selection, nor the history.
  EXPECT_EQ(f.contents(), before);
  EXPECT_EQ(f.editor.selection(), (Selection{13, 6, 1}));
  EXPECT_TRUE(f.editor.history().undo.empty());
  EXPECT_FALSE(f.editor.history().has_open_group());
}

TEST(ClipboardCopy, WithoutSomethingToCopyChangesNothing) {
  ClipboardFixture f("abc\n");
  f.caret(1);
  f.copy();  // empty selection, no layout
  f.cut();
  f.caret(4);  // the empty last line
  // The last line has neither text nor a line feed, so even a whole-line copy finds nothing. The
  // earlier calls fail differently: the selection is empty and no layout says which visual line to
  // take.
  f.copy_line();
  f.cut_line();
  EXPECT_FALSE(f.editor.last_copy_hash.has_value());
  EXPECT_FALSE(f.editor.clipboard.has_value());
  EXPECT_FALSE(f.provider.text.has_value());
  EXPECT_EQ(f.text(), "abc\n");
  EXPECT_TRUE(f.editor.history().undo.empty());
}

TEST(ClipboardWholeLine, CopiedLinePastesAboveTheCaretLineWithItsKind) {
  ClipboardFixture f(with_blocks("first\nsecond\nthird",
                                 {heading(2), paragraph(true), Block{BlockKind::unordered_list_item(), 1, false, false}}));
  f.caret(2);
  f.copy_line();
  EXPECT_EQ(f.provider.text, "first\n");
  EXPECT_TRUE(f.editor.copied_whole_line);

  f.caret(15);  // "th|ird"
  f.paste();
  // The line goes in at 13, the start of the caret's line, and not at the caret's 15, so "third"
  // is not split. The six bytes of "first\n" then put the caret at 13 + 6 = 19.
  EXPECT_EQ(f.text(), "first\nsecond\nfirst\nthird");
  EXPECT_EQ(f.blocks(), "Heading(2) | Paragraph s | Heading(2) | UnorderedListItem/1");
  EXPECT_EQ(f.editor.selection(), (Selection{19, 19, 1}));  // start of the line that was there

  // The clock moves by less than half a second, so time alone would not keep the two pastes apart.
  // The undos below show that they are separate steps.
  f.clock.advance(100ms);
  f.paste();
  EXPECT_EQ(f.text(), "first\nsecond\nfirst\nfirst\nthird");
  EXPECT_EQ(f.blocks(), "Heading(2) | Paragraph s | Heading(2) | Heading(2) | UnorderedListItem/1");

  // Each paste is one undo step, even within half a second of the other.
  f.editor.undo();
  EXPECT_EQ(f.text(), "first\nsecond\nfirst\nthird");
  f.editor.undo();
  EXPECT_EQ(f.text(), "first\nsecond\nthird");
  EXPECT_EQ(f.blocks(), "Heading(2) | Paragraph s | UnorderedListItem/1");
}

TEST(ClipboardWholeLine, PartOfAWrappedLineJoinsTheCaretLine) {
  // Wrapped after 5 characters: "abcde" "fghij" "kl\n" "xyz".
  ClipboardFixture f("abcdefghijkl\nxyz");
  f.caret(6);
  f.copy_line(5);
  EXPECT_EQ(f.provider.text, "fghij");
  f.caret(14);
  // The copied piece has no line feed but still goes to the start of the caret's line, at 13 and
  // not at 14. It therefore joins "xyz", and the caret ends at 13 + 5 = 18.
  f.paste();
  EXPECT_EQ(f.text(), "abcdefghijkl\nfghijxyz");
  EXPECT_EQ(f.editor.caret().head, 18u);

  // The document's last line has no LF either.
  f.caret(15);
  // With a wrap width of 80 the visual line is the whole last line, including the piece just
  // pasted.
  f.copy_line(80);
  EXPECT_EQ(f.provider.text, "fghijxyz");
}

TEST(ClipboardCut, RemovesTheSelectionAsOneStepOfItsOwn) {
  ClipboardFixture f("Hello brave world");
  f.caret(17);
  f.type(U"!");  // a typing group still open
  f.select(6, 12);
  f.clock.advance(50ms);
  // The cut has to end the open typing group before it starts its own step. Otherwise the first
  // undo below would also take away the "!".
  f.cut();
  EXPECT_EQ(f.provider.text, "brave ");
  EXPECT_EQ(f.text(), "Hello world!");
  EXPECT_EQ(f.editor.selection(), (Selection{6, 6, 1}));
  EXPECT_EQ(f.editor.edit_hint(), EditHint::none());  // the typing hint was there first
  f.editor.take_edit_hint();

  f.editor.undo();
  EXPECT_EQ(f.text(), "Hello brave world!");
  EXPECT_EQ(f.editor.selection(), (Selection{6, 12, 1}));
  f.editor.redo();
  EXPECT_EQ(f.text(), "Hello world!");
  f.editor.undo();
  // The first of these two undos brings back "brave ", the second removes the typed "!".
  f.editor.undo();
  EXPECT_EQ(f.text(), "Hello brave world");
}

TEST(ClipboardCut, EmptySelectionRemovesTheVisualLineWithItsLineFeed) {
  ClipboardFixture f(with_blocks("one\ntwo\nthree", {paragraph(true), paragraph(true), paragraph()}));
  const ParsedDocument before = f.contents();
  f.caret(5);
  f.cut_line();
  // The caret at 5 lies in "two", whose visual line with its line feed covers the bytes 4 to 8.
  // The hint below carries the same range.
  EXPECT_EQ(f.provider.text, "two\n");
  EXPECT_TRUE(f.editor.copied_whole_line);
  EXPECT_EQ(f.text(), "one\nthree");
  EXPECT_EQ(f.editor.selection(), (Selection{4, 4, 1}));
  EXPECT_EQ(f.editor.edit_hint(), EditHint::deleted(4, 8, 1, 1, true));
  f.editor.undo();
  // Comparing the full contents shows that undo restores the removed line's block as well as its
  // text.
  EXPECT_EQ(f.contents(), before);
  EXPECT_TRUE(f.editor.history().undo.empty());
}

TEST(ClipboardPaste, OwnCopyIsRecognisedWhateverLineEndsTheClipboardGaveIt) {
  for (const char* line_end : {"\n", "\r\n", "\r"}) {
    // "Head\n" [0,5), "some bold" [5,14) with "bold" [10,14) bold.
    ClipboardFixture f(with_blocks("Head\nsome bold", {heading(1), paragraph()}));
    f.edit_parts([&](auto& parts) {
      parts.spans = make_spans({{0, 10, ""}, {10, 14, "b"}});
    });
    f.select(0, 14);
    f.copy();
    // This stands for a clipboard that rewrites line ends. With "\r\n" it returns 15 bytes for the
    // 14 that were copied, so line ends must be made uniform before the text is compared with the
    // copy.
    f.provider.text = std::string("Head") + line_end + "some bold";
    f.caret(14);
    f.paste();
    EXPECT_EQ(f.text(), "Head\nsome boldHead\nsome bold") << "line end " << int(line_end[0]);
    // The fragment's styles, not the bold of the span the text landed in.
    EXPECT_EQ(f.editor.document().spans(), make_spans({{0, 10, ""}, {10, 14, "b"}, {14, 24, ""}, {24, 28, "b"}}));
    // Line 1 received the text after its start: it keeps its kind. The last
    // line reaches the end of the document: it takes the copied kind.
    EXPECT_EQ(f.blocks(), "Heading(1) | Paragraph | Paragraph");
    EXPECT_TRUE(f.editor.clipboard.has_value());
  }
}

// All three clipboard texts hold the same lines with different line ends, and each run of line
// ends shrinks to one line feed. The seven bytes of "one\ntwo" go in at offset 6, on the empty
// middle line, and leave the caret at 13.
TEST(ClipboardPaste, PlainTextFromOutsideLosesBlankLinesAndTakesTheLandingKind) {
  for (const char* pasted : {"one\n\n\ntwo", "one\r\n\r\n\r\ntwo", "one\r\r\rtwo"}) {
    ClipboardFixture f(with_blocks("alpha\n\nomega", {Block{BlockKind::unordered_list_item(), 0, false, false},
                                                      Block{BlockKind::paragraph(), 0, true, true}, paragraph()}));
    f.provider.text = pasted;
    f.caret(6);
    f.paste();
    EXPECT_EQ(f.text(), "alpha\none\ntwo\nomega");
    // Both pasted lines become paragraphs like the line they land on, but the "c" flag stays with
    // the first of them.
    EXPECT_EQ(f.blocks(), "UnorderedListItem | Paragraph cs | Paragraph s | Paragraph");
    EXPECT_EQ(f.editor.edit_hint(), EditHint::inserted(6, 7, 0, 0, 1, 1, false));
    EXPECT_EQ(f.editor.caret().head, 13u);
    EXPECT_FALSE(f.editor.clipboard.has_value());
    f.editor.undo();
    EXPECT_EQ(f.text(), "alpha\n\nomega");
  }
}

TEST(ClipboardPaste, OneLineOfPlainTextTakesTheStyleItJoins) {
  ClipboardFixture f(with_blocks("Hello world", {heading(3)}));
  f.edit_parts([&](auto& parts) {
    parts.spans = make_spans({{0, 5, "b"}, {5, 11, ""}});
  });
  f.provider.text = "XY";
  f.caret(5);
  f.paste();
  EXPECT_EQ(f.text(), "HelloXY world");
  // Offset 5 is the end of the bold span and the start of the plain one. The pasted text joins the
  // span before the caret, so bold grows from 0-5 to 0-7.
  EXPECT_EQ(f.editor.document().spans(), make_spans({{0, 7, "b"}, {7, 13, ""}}));
  EXPECT_EQ(f.blocks(), "Heading(3)");
}

TEST(ClipboardPaste, IntoACodeBlockKeepsBlankLinesAndLeavesTheFragmentAlone) {
  const Block code{BlockKind::code_block("rust"), 0, false, false};
  ClipboardFixture f(with_blocks("intro\ncode\nend", {paragraph(true), code, paragraph()}));
  f.select(0, 6);
  f.copy();  // "intro\n", with a fragment
  f.caret(8);
  f.paste();
  // The caret at 8 stands between "co" and "de", so the line feed in "intro\n" splits the code
  // line. Both halves stay code, and the paragraph kind held in the fragment is not used.
  EXPECT_EQ(f.text(), "intro\ncointro\nde\nend");
  EXPECT_EQ(f.blocks(),
            "Paragraph s | CodeBlock { lang: Some(\"rust\") } | CodeBlock { lang: Some(\"rust\") } | Paragraph");
  EXPECT_TRUE(f.editor.clipboard.has_value());

  // Outside a code block the three line feeds would shrink to one. Here all of them stay, since
  // blank lines are part of the code.
  f.provider.text = "x\n\n\ny";
  f.caret(6);
  f.paste();
  EXPECT_EQ(f.text(), "intro\nx\n\n\nycointro\nde\nend");
  EXPECT_EQ(f.editor.document().blocks().size(), 7u);
  for (std::size_t line = 1; line <= 5; ++line) EXPECT_EQ(f.editor.document().blocks()[line], code) << line;
  f.editor.undo();
  f.editor.undo();
  EXPECT_EQ(f.text(), "intro\ncode\nend");
}

// Lines of the document: "para one\n" [0,9), "Heading\n" [9,17), "para two\n"
// [17,26), "last" [26,30).
TEST(ClipboardPaste, ALineSplitByAPasteKeepsItsKindUnlessThePasteStartsIt) {
  // The copied range decides which line gets the heading's kind. For 5 to 16, pasted at 20, the
  // line "Headinga two" ends in old text and stays a paragraph. The same range pasted at 30 leaves
  // no old text after "Heading", so that line becomes a heading. With the line feed, 5 to 17,
  // "Heading" stands on a line of its own and keeps its kind.
  const struct {
    const char* name;
    std::uint64_t copy_start, copy_end, paste_at;
    const char* text;
    const char* blocks;
  } cases[] = {
      {"middle of the heading into a paragraph", 10, 13, 20, "para one\nHeading\npareada two\nlast",
       "Paragraph s | Heading(2) | Paragraph s | Paragraph"},
      {"up to the heading's text, into a paragraph", 5, 16, 20, "para one\nHeading\nparone\nHeadinga two\nlast",
       "Paragraph s | Heading(2) | Paragraph s | Paragraph s | Paragraph"},
      {"up to the heading's text, at the end", 5, 16, 30, "para one\nHeading\npara two\nlastone\nHeading",
       "Paragraph s | Heading(2) | Paragraph s | Paragraph s | Heading(2)"},
      {"with the heading's line feed, into a paragraph", 5, 17, 20,
       "para one\nHeading\nparone\nHeading\na two\nlast",
       "Paragraph s | Heading(2) | Paragraph s | Heading(2) | Paragraph s | Paragraph"},
      {"a whole line at a line start", 9, 17, 26, "para one\nHeading\npara two\nHeading\nlast",
       "Paragraph s | Heading(2) | Paragraph s | Heading(2) | Paragraph"},
  };
  for (const auto& c : cases) {
    ClipboardFixture f(with_blocks("para one\nHeading\npara two\nlast", {paragraph(true), heading(2), paragraph(true), paragraph()}));
    const ParsedDocument before = f.contents();
    f.select(c.copy_start, c.copy_end);
    f.copy();
    f.caret(c.paste_at);
    f.paste();
    EXPECT_EQ(f.text(), c.text) << c.name;
    EXPECT_EQ(f.blocks(), c.blocks) << c.name;
    EXPECT_EQ(f.editor.document().check_invariants(), std::nullopt) << c.name;
    f.editor.undo();
    EXPECT_EQ(f.contents(), before) << c.name;
  }
}

TEST(ClipboardPaste, AfterAForeignPasteTheOwnTextIsPastedPlain) {
  ClipboardFixture f(with_blocks("bold line\nother", {heading(1), paragraph()}));
  f.edit_parts([&](auto& parts) {
    parts.spans = make_spans({{0, 4, "b"}, {4, 15, ""}});
  });
  f.caret(2);
  f.copy_line();
  // Replacing the provider's text imitates a copy made in another program. The editor still holds
  // its fragment and hash until the paste compares them.
  f.provider.text = "zzz";
  f.caret(12);
  f.paste();
  EXPECT_FALSE(f.editor.clipboard.has_value());  // a foreign paste empties the slot
  EXPECT_EQ(f.text(), "bold line\notzzzher");

  f.provider.text = "bold line\n";
  // The caret stands at 15 inside "otzzzher", but the whole-line copy goes in at that line's
  // start, at 10.
  f.paste();
  // The hash still matches: plain rules, at the start of the caret's line.
  EXPECT_EQ(f.text(), "bold line\nbold line\notzzzher");
  // The middle line is a paragraph although it was copied from a heading: the fragment that knew
  // the kind is gone, and the hash alone cannot bring it back.
  EXPECT_EQ(f.blocks(), "Heading(1) | Paragraph s | Paragraph");
  EXPECT_FALSE(f.editor.clipboard.has_value());
  EXPECT_EQ(f.editor.caret().head, 20u);
}

TEST(ClipboardPaste, ReplacesTheSelectionInOneStep) {
  ClipboardFixture f(from_markdown_document("Some **bold** and [linked](https://a.example) words\n"));
  const ParsedDocument before = f.contents();
  f.provider.text = "plain";
  f.select(5, 20);  // "bold and linked"
  f.paste();
  EXPECT_EQ(f.text(), "Some plain words");
  EXPECT_TRUE(f.editor.document().annotations().empty());
  // Removing the selection and inserting the text give one hint: 5 bytes in at offset 5, and 15
  // bytes out.
  EXPECT_EQ(f.editor.edit_hint(), EditHint::inserted(5, 5, 15, 0, 0, 0, false));
  f.editor.undo();
  EXPECT_EQ(f.contents(), before);
  EXPECT_EQ(f.editor.selection(), (Selection{5, 20, 1}));
}

TEST(ClipboardPaste, NothingToPasteStartsNoStep) {
  ClipboardFixture f("text");
  // The three cases are no text, an empty text and invalid UTF-8, where C3 is not followed by a
  // continuation byte.
  for (std::optional<std::string> clipboard : {std::optional<std::string>{}, std::optional<std::string>{""},
                                               std::optional<std::string>{"bad \xC3\x28 bytes"}}) {
    f.provider.text = clipboard;
    // Two characters are selected so that a paste which deleted the selection before checking the
    // clipboard would show up in the text.
    f.select(0, 2);
    f.paste();
    EXPECT_EQ(f.text(), "text");
    EXPECT_FALSE(f.editor.history().has_open_group());
    EXPECT_TRUE(f.editor.history().undo.empty());
  }
}

TEST(ClipboardPaste, UndoThenRedoKeepsLinksImagesAndTables) {
  ClipboardFixture f(from_markdown_document(
      "See [site](https://a.example \"A\") and ![pic](p.png)\n\n| a | b |\n|:-|-:|\n| c | d |\n\nend\n"));
  // The selection stops before the final "end", so it covers the link, the image and the table,
  // which are the three annotations counted below.
  f.select(0, f.editor.document().len() - 3);
  f.copy();
  ASSERT_EQ(f.editor.clipboard->annotations.size(), 3u);
  f.caret(f.editor.document().len());
  f.paste();
  const ParsedDocument pasted = f.contents();
  ASSERT_EQ(pasted.annotations.size(), 6u);
  f.editor.undo();
  EXPECT_EQ(f.contents().annotations.size(), 3u);
  f.editor.redo();
  // Redo must bring back the three pasted annotations with their data and shifted offsets, not
  // just the text.
  EXPECT_EQ(f.contents(), pasted);
}

TEST(ClipboardInsertMarkdown, InsertsStyledTextAsOneStep) {
  ClipboardFixture f(with_blocks("start end", {paragraph()}));
  f.edit_parts([&](auto& parts) { parts.front_matter = "title: kept"; });
  f.caret(6);
  // The inserted text's own front matter is dropped, and no line feed is kept after "item", so the
  // last inserted line runs into "end".
  f.editor.insert_markdown("---\ntitle: dropped\n---\nA **bold** [link](https://a.example)\n\n- item\n");
  EXPECT_EQ(f.text(), "start A bold link\nitemend");
  EXPECT_EQ(f.editor.document().front_matter(), "title: kept");
  EXPECT_EQ(f.editor.document().spans(), make_spans({{0, 8, ""}, {8, 12, "b"}, {12, 25, ""}}));
  ASSERT_EQ(f.editor.document().annotations().size(), 1u);
  // The inserted text starts at 6, and "link" begins 7 bytes into "A bold link", which gives 13 to
  // 17.
  EXPECT_EQ(f.editor.document().annotations()[0], (Annotation{LinkData{"https://a.example", ""}, 13, 17}));
  // The caret's line keeps its kind; the line after the text takes it too.
  EXPECT_EQ(f.blocks(), "Paragraph s | Paragraph");
  EXPECT_EQ(f.editor.caret().head, 22u);
  // The clipboard's state is not touched.
  EXPECT_FALSE(f.editor.last_copy_hash.has_value());

  const ParsedDocument inserted = f.contents();
  f.editor.undo();
  EXPECT_EQ(f.text(), "start end");
  EXPECT_TRUE(f.editor.document().annotations().empty());
  f.editor.redo();
  EXPECT_EQ(f.contents(), inserted);
}

TEST(ClipboardInsertMarkdown, AtALineStartTheFirstLineTakesTheInsertedKind) {
  ClipboardFixture f(with_blocks("body", {paragraph()}));
  f.editor.insert_markdown("# Title\n\ntext\n");
  EXPECT_EQ(f.text(), "Title\ntextbody");
  // The insertion starts at offset 0, so the first line holds no old text before it and becomes a
  // heading. The last line ends in "body" and stays a paragraph.
  EXPECT_EQ(f.blocks(), "Heading(1) | Paragraph");
  f.editor.insert_markdown("");  // nothing parsed, nothing done
  f.editor.insert_markdown("---\na: b\n---\n");
  // The single step is the first insertion. Front matter on its own leaves no text to insert, so
  // like the empty string it records nothing.
  EXPECT_EQ(f.editor.history().undo.size(), 1u);
}

}  // namespace
}  // namespace tessary::editor
