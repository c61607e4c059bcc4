/*
 * Feeds Markdown strings to from_markdown and compares the resulting text, blocks, spans,
 * annotations and front matter with expected values. The rule behind many of the checks is that
 * each line of the text belongs to one block, so several tests also pass the result through
 * Document::from_parsed and check_invariants. The later tests turn to input that strains this
 * model: extreme nesting, malformed bytes, unusual line ends, oversized tables and blocks inside
 * tight list items.
 */
#include "markdown/from_markdown.h"

#include <gtest/gtest.h>

#include "document/document.h"
#include "markdown/markdown_test_support.h"
#include "support/random_document.h"

namespace tessary::markdown {
namespace {

using namespace document;
using testing::block_of;
using testing::describe;

// The expected blocks in the table below are built from these. The _SA forms differ only in having
// space_after set.
const Block P = block_of(BlockKind::paragraph());
const Block P_SA = block_of(BlockKind::paragraph(), 0, false, true);
const Block UL = block_of(BlockKind::unordered_list_item());
const Block UL_SA = block_of(BlockKind::unordered_list_item(), 0, false, true);

struct ReadCase {
  const char* name;
  std::string markdown;
  std::string text;
  std::vector<Block> blocks;
};

TEST(FromMarkdown, TextAndBlocks) {
  // Only the last item of a tight list carries space_after, so "- a\n- b" expects false, then
  // true; in a loose list both items have it. Breaks and rules own an empty line, which is why two
  // asterisk rules give the text "\n": two empty lines for two blocks.
  const ReadCase cases[] = {
      {"empty", "", "", {P}},
      {"soft break joins lines", "a\nb", "a b", {P}},
      {"blank line separates paragraphs", "a\n\nb", "a\nb", {P_SA, P}},
      {"heading then paragraph", "# T\n\nx", "T\nx", {block_of(BlockKind::heading(1)), P}},
      {"tight list", "- a\n- b", "a\nb", {UL, UL_SA}},
      {"loose list", "- a\n\n- b", "a\nb", {UL_SA, UL_SA}},
      {"nested ordered list", "1. a\n   1. b", "a\nb",
       {block_of(BlockKind::ordered_list_item()), block_of(BlockKind::ordered_list_item(), 1, false, true)}},
      {"quote paragraphs", "> a\n>\n> b", "a\nb",
       {block_of(BlockKind::blockquote(), 0, false, true), block_of(BlockKind::blockquote())}},
      {"nested quote", "> > a", "a", {block_of(BlockKind::blockquote(), 1)}},
      {"fenced code keeps its first info word", "```toml extra\nx\n\ny\n```", "x\n\ny",
       {block_of(BlockKind::code_block("toml")), block_of(BlockKind::code_block("toml")),
        block_of(BlockKind::code_block("toml"))}},
      {"asterisk rules are scene breaks", "***\n\n* * *", "\n", {block_of(BlockKind::scene_break()), block_of(BlockKind::scene_break())}},
      {"other rules are horizontal", "a\n\n---\n\n___", "a\n\n", {P, block_of(BlockKind::horizontal_rule()), block_of(BlockKind::horizontal_rule())}},
      {"image without alt text leaves nothing", "![](x.png)", "", {P}},
      {"hard break makes a continuation", "a\\\nb", "a\nb", {P, block_of(BlockKind::paragraph(), 0, true)}},
      {"unclosed front matter is body", "---\nno closing", "\nno closing", {block_of(BlockKind::horizontal_rule()), P}},
      {"html is dropped", "a <span>b</span>", "a b", {P}},
      {"first number is not kept", "3. a", "a", {block_of(BlockKind::ordered_list_item(), 0, false, true)}},
  };
  for (const ReadCase& c : cases) {
    ParsedDocument doc = from_markdown(c.markdown);
    EXPECT_EQ(doc.text, c.text) << c.name << "\n" << describe(doc);
    EXPECT_EQ(doc.blocks, c.blocks) << c.name << "\n" << describe(doc);
    // check_invariants yields a value only when it finds a problem, so a false result means the
    // document is valid.
    EXPECT_FALSE(Document::from_parsed(doc).check_invariants()) << c.name;
  }
}

TEST(FromMarkdown, FrontMatterIsKeptVerbatim) {
  ParsedDocument doc = from_markdown("---\ntitle: x\n---\nBody");
  ASSERT_TRUE(doc.front_matter);
  EXPECT_EQ(*doc.front_matter, "---\ntitle: x\n---\n");
  EXPECT_EQ(doc.text, "Body");
  // The trailing space after the opener and the CRLF line ends must come back byte for byte, not
  // normalised as they are in the body.
  ParsedDocument plus = from_markdown("+++ \r\na = 1\r\n+++\r\nBody");
  ASSERT_TRUE(plus.front_matter);
  EXPECT_EQ(*plus.front_matter, "+++ \r\na = 1\r\n+++\r\n");
  // Four dashes do not open front matter, even with a matching closing line.
  EXPECT_FALSE(from_markdown("----\nx\n----\n").front_matter);
}

TEST(FromMarkdown, StylesLinksAndTables) {
  ParsedDocument doc = from_markdown("a==b==c *i* **b** ~~s~~ `c`");
  EXPECT_EQ(doc.text, "abc i b s c");
  // Spans are half-open byte ranges that cover the text without gaps, markers excluded. In "abc i
  // b s c" the highlighted b is [1, 2), and the plain run [2, 4) holds the c and the space after
  // it.
  std::vector<InlineSpan> expected = testing::make_spans(
      {{0, 1, ""}, {1, 2, "h"}, {2, 4, ""}, {4, 5, "i"}, {5, 6, ""}, {6, 7, "b"}, {7, 8, ""}, {8, 9, "s"}, {9, 10, ""}, {10, 11, "c"}});
  EXPECT_EQ(doc.spans, expected) << describe(doc);

  ParsedDocument link = from_markdown("[site](u \"t\")");
  ASSERT_EQ(link.annotations.size(), 1u);
  EXPECT_EQ(link.annotations[0], (Annotation{LinkData{"u", "t"}, 0, 4}));

  ParsedDocument table = from_markdown("| A | B |\n| :-- | --: |\n| 1 | 2 |");
  EXPECT_EQ(table.text, "A\tB\n1\t2");
  EXPECT_EQ(table.blocks, (std::vector<Block>{block_of(BlockKind::table_row()), block_of(BlockKind::table_row())}));
  ASSERT_EQ(table.annotations.size(), 1u);
  // The separator row gives no block or text, only the column alignments. One annotation covers
  // both rows: "A\tB\n1\t2" is 7 bytes long, hence [0, 7).
  EXPECT_EQ(table.annotations[0], (Annotation{TableData{{ColumnAlign::Left, ColumnAlign::Right}}, 0, 7}));
}

// "==" is a highlight only in text: link destinations, autolinks, inline
// HTML and code keep it, and an escaped "=" is a literal.
TEST(FromMarkdown, HighlightOnlyInText) {
  struct Case {
    const char* markdown;
    const char* text;
    bool any_highlight;
    const char* url;
  };
  // An opening "==" needs no closing partner: "x == y" loses its marker, keeps both spaces and is
  // highlighted from there on. A null url means the row makes no claim about annotations.
  const Case cases[] = {
      {"[x](http://a.org/?q==1)", "x", false, "http://a.org/?q==1"},
      {"<http://a.org/?q==1>", "http://a.org/?q==1", false, "http://a.org/?q==1"},
      {"`a==b` and <b title=\"a==b\">", "a==b and ", false, nullptr},
      {"```\na==b\n```", "a==b", false, nullptr},
      {"a\\==b", "a==b", false, nullptr},
      {"a=\\=b", "a==b", false, nullptr},
      {"x == y", "x  y", true, nullptr},
      {"[a==b==](u)", "ab", true, "u"},
      {"Title\n=====", "Title", false, nullptr},
  };
  for (const Case& c : cases) {
    ParsedDocument doc = from_markdown(c.markdown);
    EXPECT_EQ(doc.text, c.text) << c.markdown;
    bool highlighted = std::any_of(doc.spans.begin(), doc.spans.end(), [](const InlineSpan& s) { return s.style.highlight; });
    EXPECT_EQ(highlighted, c.any_highlight) << c.markdown << "\n" << describe(doc);
    if (c.url) {
      ASSERT_EQ(doc.annotations.size(), 1u) << c.markdown;
      EXPECT_EQ(std::get<LinkData>(doc.annotations[0].kind).url, c.url);
    }
  }
  // No highlight reaches past the end of its line.
  ParsedDocument doc = from_markdown("a == b\\\nc");
  EXPECT_EQ(doc.text, "a  b\nc");
  // The highlight opened on the first line is never closed, yet the last span, which holds the c
  // after the hard break, must be plain.
  EXPECT_FALSE(doc.spans.back().style.highlight) << describe(doc);
}

TEST(FromMarkdown, DeepNestingSaturatesDepths) {
  // Depth counts from 0 and is held in eight bits, so 300 quote levels would reach 299 and wrap to
  // 43 if the value were not capped at 255.
  std::string quotes(300, '>');
  ParsedDocument quoted = from_markdown(quotes + " deep");
  ASSERT_EQ(quoted.blocks.size(), 1u);
  EXPECT_EQ(quoted.blocks[0].kind, BlockKind::blockquote());
  EXPECT_EQ(quoted.blocks[0].depth, 255);

  std::string list;
  // Each item is indented two more spaces than the one before, the width of "- ", so it nests
  // inside that item. Depth follows the level exactly until the cap: 200 at index 200, but 255 at
  // index 299.
  for (int depth = 0; depth < 300; ++depth) list += std::string(static_cast<std::size_t>(depth) * 2, ' ') + "- x\n";
  ParsedDocument nested = from_markdown(list);
  ASSERT_EQ(nested.blocks.size(), 300u);
  EXPECT_EQ(nested.blocks[200].depth, 200);
  EXPECT_EQ(nested.blocks[299].depth, 255);
  EXPECT_FALSE(Document::from_parsed(nested).check_invariants());
}

TEST(FromMarkdown, BadBytesAndLineEnds) {
  // Three malformed sequences become one U+FFFD each: the lone FF, the C3 whose next byte is no
  // continuation, and the two-byte start of a three-byte character cut off by the end of input.
  ParsedDocument invalid = from_markdown("a\xFF" "b\xC3(c\xE2\x82");
  EXPECT_EQ(invalid.text, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD(c\xEF\xBF\xBD");
  // The explicit length keeps the bytes after the NUL; a plain C string would end at "a".
  ParsedDocument nul = from_markdown(std::string("a\0b", 3));
  EXPECT_EQ(nul.text, "a\xEF\xBF\xBD" "b");
  // A lone carriage return counts as a line end, so two in a row make a blank line and separate
  // paragraphs.
  EXPECT_EQ(from_markdown("a\r\rb\r").text, "a\nb");
  EXPECT_EQ(from_markdown("a\r\n\r\nb\r\n").text, "a\nb");
  // Character references for line ends never break the one-block-per-line rule.
  ParsedDocument references = from_markdown("a&#10;b&#13;c [x](<u&#10;v> \"t&#10;\")");
  EXPECT_EQ(references.text, "a b c x");
  EXPECT_FALSE(Document::from_parsed(references).check_invariants());
}

// A table the parser would pad to a huge number of cells stays text.
TEST(FromMarkdown, HugeTablesStayParagraphText) {
  // The rows hold one cell each, but as a table they would be padded to 2000 columns: 100 short
  // rows would turn into 200000 cells.
  std::string header = "|";
  for (int i = 0; i < 2000; ++i) header += " h |";
  std::string separator = "|";
  for (int i = 0; i < 2000; ++i) separator += " - |";
  std::string markdown = header + "\n" + separator + "\n";
  for (int i = 0; i < 100; ++i) markdown += "| x\n";
  ParsedDocument doc = from_markdown(markdown);
  EXPECT_TRUE(std::none_of(doc.blocks.begin(), doc.blocks.end(), [](const Block& b) { return b.kind.is(BlockTag::TableRow); }));
  // The separator row survives as text only if no table was made, and the count of x shows that no
  // row was lost.
  EXPECT_NE(doc.text.find(" - | - |"), std::string::npos);
  EXPECT_EQ(std::count(doc.text.begin(), doc.text.end(), 'x'), 100);

  // An ordinary table must still be read as one, so the limit does not reject tables as such.
  ParsedDocument small = from_markdown("| a | b |\n| - | - |\n| 1 | 2 |");
  EXPECT_EQ(small.blocks.size(), 2u);
  EXPECT_TRUE(small.blocks[0].kind.is(BlockTag::TableRow));
}

// Blocks inside a tight list item end the item's line first.
TEST(FromMarkdown, BlocksInsideTightItemsKeepOneBlockPerLine) {
  for (const char* markdown : {"- a\n  # h\n- b", "- a\n  ```\n  x\n  ```\n- b", "- a\n  | x |\n  | - |\n- b", "- a\n  ***\n- b", "- a\n  > q"}) {
    ParsedDocument doc = from_markdown(markdown);
    EXPECT_FALSE(Document::from_parsed(doc).check_invariants()) << markdown;
    // The item's own text must end at a line break before the inner block starts; otherwise two
    // blocks would share a line.
    EXPECT_EQ(doc.text.substr(0, 2), "a\n") << markdown << "\n" << describe(doc);
  }
}

}  // namespace
}  // namespace tessary::markdown
