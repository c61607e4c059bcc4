/*
 * Checks the Markdown writer by building small parsed documents in memory and comparing what
 * to_markdown returns. Layout, inline markers and links are pinned as exact strings, since a stray
 * blank line or space changes what Markdown means. Escaping, fences and front matter are also fed
 * back through from_markdown, where the text and block kinds must return unchanged. Each document
 * pairs a list of lines with one block per line; spans and annotations are then laid over the
 * joined text by offset, so changing a line means recomputing those offsets.
 */
#include "markdown/to_markdown.h"

#include <gtest/gtest.h>

#include "markdown/from_markdown.h"
#include "markdown/markdown_test_support.h"
#include "support/random_document.h"

namespace tessary::markdown {
namespace {

using namespace document;
using testing::block_of;
using testing::lines_document;

// One row of the layout table: the document to write and the complete output expected for it,
// final newline included. The name is printed when the strings differ.
struct WriteCase {
  const char* name;
  ParsedDocument document;
  std::string markdown;
};

// Builds the block for one line; the defaults give an unnested block that starts its own paragraph
// or item. A continuation belongs to the block before it, so the two lines are joined by a
// backslash line break instead of a blank line. With space_after set, an extra blank line follows,
// which is what turns a tight list loose.
Block kind(BlockKind k, std::uint8_t depth = 0, bool continuation = false, bool space_after = false) {
  return block_of(std::move(k), depth, continuation, space_after);
}

// Runs every row through to_markdown alone, without parsing the result back, so it fixes the
// chosen spelling as well as the meaning.
TEST(ToMarkdown, LineLayout) {
  const Block P = kind(BlockKind::paragraph());
  const Block UL = kind(BlockKind::unordered_list_item());
  const Block OL = kind(BlockKind::ordered_list_item());
  const Block BQ = kind(BlockKind::blockquote());
  const Block TR = kind(BlockKind::table_row());
  // Numbering is kept per depth: in a, b, c, d with b and c one level down, d is still written as
  // 2. A nested bullet differs, as the number after it starts again at 1. Depths 9 and 12 are
  // written as the second and third levels, indented by three and six spaces, so a depth need not
  // follow directly on its parent's.
  const WriteCase cases[] = {
      {"one empty paragraph", lines_document({""}, {P}), ""},
      {"two paragraphs", lines_document({"a", "b"}, {P, P}), "a\n\nb\n"},
      {"empty paragraph is skipped", lines_document({"a", "", "b"}, {P, P, P}), "a\n\nb\n"},
      {"empty paragraph with a blank after it", lines_document({"a", "", "b"}, {P, kind(BlockKind::paragraph(), 0, false, true), P}), "a\n\n\nb\n"},
      {"tight list", lines_document({"a", "b"}, {UL, UL}), "- a\n- b\n"},
      {"loose list", lines_document({"a", "b"}, {kind(BlockKind::unordered_list_item(), 0, false, true), UL}), "- a\n\n- b\n"},
      {"ordered numbering by depth", lines_document({"a", "b", "c", "d"}, {OL, kind(BlockKind::ordered_list_item(), 1), kind(BlockKind::ordered_list_item(), 1), OL}),
       "1. a\n   1. b\n   2. c\n2. d\n"},
      {"bullet under a number nests at the number's width", lines_document({"a", "x", "b"}, {OL, kind(BlockKind::unordered_list_item(), 1), OL}),
       "1. a\n   - x\n1. b\n"},
      {"quote lines", lines_document({"a", "b"}, {BQ, BQ}), "> a\n>\n> b\n"},
      {"nested quote lines", lines_document({"a", "b"}, {kind(BlockKind::blockquote(), 1), kind(BlockKind::blockquote(), 1)}), "> > a\n> >\n> > b\n"},
      {"heading then paragraph", lines_document({"T", "x"}, {kind(BlockKind::heading(2)), P}), "## T\n\nx\n"},
      {"paragraph continuation", lines_document({"a", "b"}, {P, kind(BlockKind::paragraph(), 0, true)}), "a\\\nb\n"},
      {"item continuation", lines_document({"a", "b"}, {UL, kind(BlockKind::unordered_list_item(), 0, true)}), "- a\\\n  b\n"},
      {"code block", lines_document({"x", "", "y"}, {kind(BlockKind::code_block("toml")), kind(BlockKind::code_block("toml")), kind(BlockKind::code_block("toml"))}),
       "```toml\nx\n\ny\n```\n"},
      {"leading spaces", lines_document({"  x"}, {P}), "&#32; x\n"},
      {"rule text is not written", lines_document({"a", "text"}, {P, kind(BlockKind::horizontal_rule())}), "a\n\n---\n"},
      {"scene break", lines_document({"a", ""}, {P, kind(BlockKind::scene_break())}), "a\n\n***\n"},
      {"table without annotation", lines_document({"A\tB", "1\t2"}, {TR, TR}), "| A | B |\n| --- | --- |\n| 1 | 2 |\n"},
      {"short table rows are padded", lines_document({"A\tB", "1"}, {TR, TR}), "| A | B |\n| --- | --- |\n| 1 |  |\n"},
      {"ordered items deeper than the counters", lines_document({"a", "b", "c"}, {OL, kind(BlockKind::ordered_list_item(), 9), kind(BlockKind::ordered_list_item(), 12)}),
       "1. a\n   1. b\n      1. c\n"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(to_markdown(c.document), c.markdown) << c.name;
}

// Front matter is written verbatim and set off from the body by one blank line. Column alignments
// come from an annotation on the table; without one the delimiter cells are plain dashes.
TEST(ToMarkdown, FrontMatterAndTableAlignments) {
  ParsedDocument doc = lines_document({"x"}, {kind(BlockKind::paragraph())});
  doc.front_matter = "---\nt: 1\n---\n";
  EXPECT_EQ(to_markdown(doc), "---\nt: 1\n---\n\nx\n");

  ParsedDocument table = lines_document({"A\tB", "1\t2"}, {kind(BlockKind::table_row()), kind(BlockKind::table_row())});
  // The range 0 to 7 covers the whole table: two rows of three characters plus the newline joining
  // them.
  table.annotations.push_back({TableData{{ColumnAlign::Left, ColumnAlign::Right}}, 0, 7});
  EXPECT_EQ(to_markdown(table), "| A | B |\n| :--- | ---: |\n| 1 | 2 |\n");
}

TEST(ToMarkdown, InlineMarkersAndLinks) {
  ParsedDocument bold = lines_document({"a bold b"}, {kind(BlockKind::paragraph())});
  // Spans cover the text from end to end, with an empty style for the plain parts; 2 to 6 is the
  // word bold.
  bold.spans = testing::make_spans({{0, 2, ""}, {2, 6, "b"}, {6, 8, ""}});
  EXPECT_EQ(to_markdown(bold), "a **bold** b\n");

  ParsedDocument link = lines_document({"site"}, {kind(BlockKind::paragraph())});
  link.annotations.push_back({LinkData{"u", ""}, 0, 4});
  EXPECT_EQ(to_markdown(link), "[site](u)\n");
  // A space in the target would end it early, so it becomes a character reference, while
  // parentheses in the target and quotes in the title get a backslash.
  link.annotations[0] = {LinkData{"a b(c)", "say \"hi\""}, 0, 4};
  EXPECT_EQ(to_markdown(link), "[site](a&#32;b\\(c\\) \"say \\\"hi\\\"\")\n");
  // Reading the link back proves the escapes decode to the original target and title, over the
  // same range of text.
  ParsedDocument back = from_markdown(to_markdown(link));
  ASSERT_EQ(back.annotations.size(), 1u);
  EXPECT_EQ(back.annotations[0], link.annotations[0]);

  std::string out;
  // The third flag is the one that yields the backquote: it is off here and on in the closing
  // call. Closing markers come out in the reverse of the opening order, so that the pairs nest
  // properly.
  push_open_markers(out, InlineStyle{}, InlineStyle{true, true, false, true, true});
  EXPECT_EQ(out, "==***~~");
  out.clear();
  push_close_markers(out, InlineStyle{true, true, true, true, true}, InlineStyle{});
  EXPECT_EQ(out, "`~~***==");
}

// Text that would be read as Markdown syntax is escaped so that it comes
// back as the same characters.
TEST(ToMarkdown, SyntaxInTextIsEscaped) {
  // Mixes syntax that matters at the start of a line, such as list markers and fences, with inline
  // syntax and with white space at the edges, which a parser would otherwise trim.
  const char* texts[] = {
      "# not a heading", "- not an item", "1. not a list", "2) nor this", "> not a quote", "+ plus",
      "*stars* and _underscores_", "a == b", "x==y==z", "=", "===", "[not](a link)", "<b>not html</b>",
      "&amp; stays", "back\\slash\\", "`not code`", "~~not struck~~", "trailing space ", "tab\t",
      "!", "a|b", "\\*", "---", "+++", "| - |", ":-|-:", "```x", "~~~y", "    four spaces",
  };
  for (const char* text : texts) {
    // The same text meets different rules behind a heading, item or quote prefix, so each one is
    // tried in all four kinds of block.
    for (BlockKind k : {BlockKind::paragraph(), BlockKind::heading(3), BlockKind::unordered_list_item(), BlockKind::blockquote()}) {
      ParsedDocument doc = lines_document({text}, {kind(k)});
      std::string written = to_markdown(doc);
      ParsedDocument back = from_markdown(written);
      EXPECT_EQ(back.text, text) << debug_form(k) << " written as " << written;
      // Equal text is not enough: a paragraph that came back as a list item could still hold the
      // same characters.
      EXPECT_EQ(back.blocks[0].kind, k) << text << " written as " << written;
    }
  }
}

TEST(ToMarkdown, NothingWrittenReadsBackAsFrontMatter) {
  // A leading rule with a later one would otherwise enclose the text
  // between them.
  ParsedDocument rules = lines_document({"", "body", ""}, {kind(BlockKind::horizontal_rule()), kind(BlockKind::paragraph()), kind(BlockKind::horizontal_rule())});
  // The first rule is written with underscores because dashes on the opening line could start
  // front matter; the later rule keeps its dashes.
  std::string written = to_markdown(rules);
  EXPECT_EQ(written, "___\n\nbody\n\n---\n");
  ParsedDocument back = from_markdown(written);
  EXPECT_FALSE(back.front_matter);
  // Rules carry no text, so they leave an empty line on either side of the body.
  EXPECT_EQ(back.text, "\nbody\n");
  // Here the delimiters are ordinary paragraph text, which must survive as characters instead of
  // enclosing the title line.
  for (const char* first : {"---", "+++"}) {
    ParsedDocument doc = lines_document({first, "title: x", first}, {kind(BlockKind::paragraph()), kind(BlockKind::paragraph()), kind(BlockKind::paragraph())});
    ParsedDocument read = from_markdown(to_markdown(doc));
    EXPECT_FALSE(read.front_matter) << first;
    EXPECT_EQ(read.text, doc.text) << first;
  }
}

// A code line starting with backquotes never closes the fence.
TEST(ToMarkdown, FenceIsLongerThanAnyBackquoteRunInTheCode) {
  // The longest run in the code is four backquotes, on an indented line, so the fence needs five.
  ParsedDocument doc = lines_document({"before", "```", "  ````", "x", "after"},
                                      {kind(BlockKind::paragraph()), kind(BlockKind::code_block("md")), kind(BlockKind::code_block("md")),
                                       kind(BlockKind::code_block("md")), kind(BlockKind::paragraph())});
  std::string written = to_markdown(doc);
  EXPECT_EQ(written, "before\n\n`````md\n```\n  ````\nx\n`````\n\nafter\n");
  ParsedDocument back = from_markdown(written);
  EXPECT_EQ(back.text, doc.text);
  EXPECT_EQ(back.blocks[1].kind, BlockKind::code_block("md"));
  EXPECT_EQ(back.blocks[4].kind, BlockKind::paragraph());
  // A language holding a backquote needs a tilde fence.
  ParsedDocument odd = lines_document({"x"}, {kind(BlockKind::code_block("a`b"))});
  EXPECT_EQ(to_markdown(odd), "~~~a`b\nx\n~~~\n");
  EXPECT_EQ(from_markdown(to_markdown(odd)).blocks[0].kind, BlockKind::code_block("a`b"));
}

TEST(ToMarkdown, UnrepresentableEmphasisIsLeftOutNotCorrupted) {
  // Emphasis with white space at its edges keeps its inner words; emphasis
  // the parser could not recognise is dropped, never turned into stars.
  ParsedDocument edges = lines_document({"a b c"}, {kind(BlockKind::paragraph())});
  // The italic range 1 to 4 includes the spaces around b. Stars next to those spaces would not
  // open or close emphasis, so the markers move inward to the letter.
  edges.spans = testing::make_spans({{0, 1, ""}, {1, 4, "i"}, {4, 5, ""}});
  EXPECT_EQ(to_markdown(edges), "a *b* c\n");
  ParsedDocument intraword = lines_document({"a.b"}, {kind(BlockKind::paragraph())});
  // Bold would have to open between a letter and a full stop, where Markdown does not recognise an
  // opening marker.
  intraword.spans = testing::make_spans({{0, 1, ""}, {1, 3, "b"}});
  EXPECT_EQ(to_markdown(intraword), "a.b\n");
  ParsedDocument crossing = lines_document({"one two three"}, {kind(BlockKind::paragraph())});
  // Bold covers 0 to 7 and italic 4 to 13, so neither contains the other. The check is on the text
  // alone; which styles survive is left open.
  crossing.spans = testing::make_spans({{0, 4, "b"}, {4, 7, "bi"}, {7, 13, "i"}});
  ParsedDocument back = from_markdown(to_markdown(crossing));
  EXPECT_EQ(back.text, crossing.text);
}

}  // namespace
}  // namespace tessary::markdown
