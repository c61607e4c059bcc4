// Writing what was read is a fixed point after one pass, for the CommonMark
// examples, the corpus and generated Markdown.
#include <gtest/gtest.h>

#include <random>

#include "corpus/corpus.h"
#include "document/document.h"
#include "markdown/from_markdown.h"
#include "markdown/markdown_test_support.h"
#include "markdown/to_markdown.h"

namespace tessary::markdown {
namespace {

using testing::describe;

// Checks w(r(w(r(m)))) == w(r(m)) and the invariants of both documents.
::testing::AssertionResult is_fixed_point(const std::string& markdown) {
  document::ParsedDocument first = from_markdown(markdown);
  if (auto problem = document::Document::from_parsed(first).check_invariants()) {
    return ::testing::AssertionFailure() << "invariants: " << *problem << "\n" << describe(first);
  }
  std::string written = to_markdown(first);
  document::ParsedDocument second = from_markdown(written);
  if (auto problem = document::Document::from_parsed(second).check_invariants()) {
    return ::testing::AssertionFailure() << "invariants after a write: " << *problem;
  }
  std::string rewritten = to_markdown(second);
  if (rewritten != written) {
    return ::testing::AssertionFailure() << "input:\n" << markdown << "\nfirst write:\n" << written
                                         << "\nsecond write:\n" << rewritten << "\nfirst read:\n" << describe(first)
                                         << "second read:\n" << describe(second);
  }
  return ::testing::AssertionSuccess();
}

TEST(MarkdownRoundTrip, CommonMarkExamplesAreFixedPointsAfterOnePass) {
  auto examples = testing::load_commonmark_examples();
  ASSERT_GT(examples.size(), 600u);
  int failures = 0;
  for (const auto& example : examples) {
    auto result = is_fixed_point(example.markdown);
    if (!result) {
      ++failures;
      if (failures <= 15) ADD_FAILURE() << example.file << " example " << example.number << "\n" << result.message();
    }
  }
  EXPECT_EQ(failures, 0);
}

// Emphasis runs that cross are split where the outer one ends. A piece that
// then starts with white space must be trimmed, or its marker is dropped
// with the style of the text after the space; and the pieces must nest as
// unsplit runs over the same text do, or the second write reorders markers.
TEST(MarkdownRoundTrip, CrossingEmphasisRunsAreFixedPointsAndKeepTheirStyle) {
  EXPECT_TRUE(is_fixed_point("*~*~***s*** =~"));
  EXPECT_EQ(to_markdown(from_markdown("*~*~***s*** =~")), "*\\~**~~s~~*** ~~\\=~~\n");

  using document::InlineSpan;
  using document::InlineStyle;
  const InlineStyle italic{.italic = true}, struck{.strikethrough = true};
  const InlineStyle both{.italic = true, .strikethrough = true};
  // "ab cd": italic over "ab ", strikethrough over "b cd".
  document::ParsedDocument crossing;
  crossing.text = "ab cd";
  crossing.blocks = {document::Block{}};
  crossing.spans = {InlineSpan{0, 1, italic}, InlineSpan{1, 3, both}, InlineSpan{3, 5, struck}};
  std::string written = to_markdown(crossing);
  EXPECT_EQ(written, "*a~~b~~* ~~cd~~\n");
  document::ParsedDocument back = from_markdown(written);
  ASSERT_EQ(back.text, "ab cd");
  EXPECT_TRUE(back.spans.back().style.strikethrough) << written;
  EXPECT_TRUE(is_fixed_point(written));
}

TEST(MarkdownRoundTrip, CorpusIsAFixedPointAfterOnePass) {
  EXPECT_TRUE(is_fixed_point(corpus::generate_novel({.words = 30000})));
}

}  // namespace
}  // namespace tessary::markdown

namespace tessary::markdown {
namespace {

// Markdown stitched from syntax fragments, so that markers meet each other
// and the text in every arrangement.
std::string random_markdown(std::mt19937_64& random, std::size_t pieces) {
  static const char* const kFragments[] = {
      "a", "b", "word", " ", " ", "  ", "\t", "\n", "\n", "\n\n", "é", "—", "*", "**", "***", "_", "__",
      "==", "=", "===", "`", "``", "```", "~", "~~", "~~~", "[", "]", "](", "(", ")", "](u)", "](<a b>)",
      " \"t\")", "![", "<", ">", "<mark>", "</mark>", "<b>", "&amp;", "&#61;", "&#32;", "\\", "\\=", "\\*",
      "#", "# ", "## ", "- ", "+ ", "* ", "1. ", "2) ", "10. ", "> ", "> > ", "   ", "    ", "|", "| ",
      " |", "|---|", "| --- | :-: |", "---", "+++", "***\n", "___", "-", ":", "!", "&", "www.x.org",
      "<http://x.org/a==b>", "`a==b`", "\\\n", "  \n", "\r\n", "\r", "```toml\n", "~~~\n", "12.", "\xC3",
      "1.", "a_b", "x*y", "**a*", "*a**",
  };
  std::string out;
  for (std::size_t i = 0; i < pieces; ++i) out += kFragments[random() % std::size(kFragments)];
  return out;
}

TEST(MarkdownRoundTrip, GeneratedMarkdownIsAFixedPointAfterOnePass) {
  std::mt19937_64 random(20240611);
  int failures = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string markdown = random_markdown(random, 1 + random() % 40);
    auto result = is_fixed_point(markdown);
    if (!result) {
      ++failures;
      if (failures <= 8) ADD_FAILURE() << "round " << round << "\n" << result.message();
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tessary::markdown

#include "support/canonical_document.h"

namespace tessary::markdown {
namespace {

std::string first_difference(const document::ParsedDocument& expected, const document::ParsedDocument& actual) {
  if (expected.text != actual.text) return "text differs:\n" + describe(expected) + "read:\n" + describe(actual);
  for (std::size_t i = 0; i < std::max(expected.blocks.size(), actual.blocks.size()); ++i) {
    if (i >= expected.blocks.size() || i >= actual.blocks.size() || expected.blocks[i] != actual.blocks[i]) {
      return "block " + std::to_string(i) + " differs\n" + describe(expected) + "read:\n" + describe(actual);
    }
  }
  if (expected.spans != actual.spans) {
    for (std::size_t i = 0; i < std::max(expected.spans.size(), actual.spans.size()); ++i) {
      if (i >= expected.spans.size() || i >= actual.spans.size() || expected.spans[i] != actual.spans[i]) {
        std::size_t at = i < expected.spans.size() ? expected.spans[i].start : 0;
        return "span " + std::to_string(i) + " at " + std::to_string(at) + " differs; text there: " +
               expected.text.substr(at, 30);
      }
    }
  }
  if (expected.annotations != actual.annotations) return "annotations differ:\n" + describe(expected) + "read:\n" + describe(actual);
  return "front matter differs";
}

// Documents in the canonical form survive a write and a read exactly.
TEST(MarkdownRoundTrip, CanonicalDocumentsSurviveWriteAndRead) {
  std::mt19937_64 random(424242);
  int failures = 0;
  for (int round = 0; round < 3000; ++round) {
    document::ParsedDocument document = testing::canonical_document(random);
    ASSERT_FALSE(document::Document::from_parsed(document).check_invariants()) << describe(document);
    std::string written = to_markdown(document);
    document::ParsedDocument back = from_markdown(written);
    if (back != document) {
      ++failures;
      if (failures <= 5) {
        ADD_FAILURE() << "round " << round << "\nwritten:\n" << written << "\n" << first_difference(document, back);
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tessary::markdown

namespace tessary::markdown {
namespace {

// One line per block: its kind (with level or language), depth and text.
std::vector<std::string> shape_of(const document::ParsedDocument& document) {
  std::vector<std::string> shape;
  std::size_t start = 0;
  for (const document::Block& block : document.blocks) {
    std::size_t end = std::min(document.text.find('\n', start), document.text.size());
    shape.push_back(debug_form(block.kind) + " " + std::to_string(block.depth) + " " + document.text.substr(start, end - start));
    start = end + 1;
  }
  return shape;
}

struct StructureRow {
  const char* name;
  std::string markdown;
  std::vector<std::string> opened;
  // After a save and a reopen; empty when it is the same as `opened`.
  std::vector<std::string> reopened;
};

// Opening real Markdown and saving it keeps the structure the model holds:
// items at one depth stay siblings, text after a block inside a tight item is
// a line of its own, and an empty item keeps the item nested in it.
TEST(MarkdownRoundTrip, OpeningAndSavingKeepsStructure) {
  const std::string UL = "UnorderedListItem ", OL = "OrderedListItem ", P = "Paragraph ";
  const std::string CODE = "CodeBlock { lang: None } ", TR = "TableRow ";
  const StructureRow rows[] = {
      // The paragraph leaves the item; the items after it have no parent
      // item to nest in and move up a level together, still siblings.
      {"items after a later paragraph of an item", "- Item\n\n  Later paragraph.\n\n  - one\n  - two\n",
       {UL + "0 Item", P + "0 Later paragraph.", UL + "1 one", UL + "1 two"},
       {UL + "0 Item", P + "0 Later paragraph.", UL + "0 one", UL + "0 two"}},
      {"items after a fenced block of an item", "- Item\n\n  ```\n  code\n  ```\n\n  - one\n  - two\n  - three\n",
       {UL + "0 Item", CODE + "0 code", UL + "1 one", UL + "1 two", UL + "1 three"},
       {UL + "0 Item", CODE + "0 code", UL + "0 one", UL + "0 two", UL + "0 three"}},
      {"items keep their nesting after a paragraph", "- a\n\n  p\n\n  - b\n    - c\n  - d\n",
       {UL + "0 a", P + "0 p", UL + "1 b", UL + "2 c", UL + "1 d"},
       {UL + "0 a", P + "0 p", UL + "0 b", UL + "1 c", UL + "0 d"}},
      {"text after a code block in a tight item", "- item\n  ```\n  code\n  ```\n  tail\n- second\n",
       {UL + "0 item", CODE + "0 code", P + "0 tail", UL + "0 second"}, {}},
      {"text after a heading in a tight item", "- item\n  # H\n  tail\n- second\n",
       {UL + "0 item", "Heading(1) 0 H", P + "0 tail", UL + "0 second"}, {}},
      {"a heading after the list", "- item\n  ```\n  code\n  ```\n  tail\n\n# H\n",
       {UL + "0 item", CODE + "0 code", P + "0 tail", "Heading(1) 0 H"}, {}},
      {"a heading first in a tight item", "- # H\n  tail\n- second\n",
       {"Heading(1) 0 H", P + "0 tail", UL + "0 second"}, {}},
      {"an empty item holding a nested item", "- a\n  - - b\n", {UL + "0 a", UL + "1 ", UL + "2 b"}, {}},
      {"an empty numbered item holding a nested item", "1. a\n   1. 1. b\n", {OL + "0 a", OL + "1 ", OL + "2 b"}, {}},
      {"an empty item of another kind below an item", "- x\n  - a\n\n  1.\n- y\n",
       {UL + "0 x", UL + "1 a", OL + "1 ", UL + "0 y"}, {}},
      {"items after a heading keep their relations", "- a\n  -\n  - -\n-\n",
       {"Heading(2) 0 a", UL + "1 ", UL + "2 ", UL + "0 "}, {"Heading(2) 0 a", UL + "0 ", UL + "1 ", UL + "0 "}},
      // Found by the fuzzer.
      {"a tab inside a table cell is a space", "| a | b |\n| - | - |\n| x\ty | z |\n",
       {TR + "0 a\tb", TR + "0 x y\tz"}, {}},
      {"two tables in a row stay two", "l||\n-|-\n\nx\n|-\n", {TR + "0 l\t", TR + "0 x"}, {}},
      {"a link whose address holds a bar, in a table and outside",
       "| [a][] | [b](http://x/b\\|c) |\n| - | - |\n\n[c](http://x/c|d)\n\n[a]: http://x/a|b \"t|u\"\n",
       {TR + "0 a\tb", P + "0 c"}, {}},
      {"a form feed alone in a cell", "\f\n-|\n", {TR + "0 \f"}, {}},
      {"a break followed only by html leaves no empty line", "a  \n<d>\n\nb\n", {P + "0 a", P + "0 b"}, {}},
      {"an item's break followed only by html", "- a  \n  <d>\n- b\n", {UL + "0 a", UL + "0 b"}, {}},
      // The parser looks past tildes for the characters around an emphasis
      // marker; a marker that would not be read is left out.
      {"emphasis before a strikethrough", "*b~*~x~\n", {P + "0 b~x"}, {}},
      {"emphasis after a strikethrough", "~t~*~s*\n", {P + "0 t~s"}, {}},
      {"strong emphasis around tildes", "**_t_~*r~*x***\n", {P + "0 t*rx"}, {}},
  };
  for (const StructureRow& row : rows) {
    document::ParsedDocument opened = from_markdown(row.markdown);
    EXPECT_EQ(shape_of(opened), row.opened) << row.name << "\n" << describe(opened);
    std::string saved = to_markdown(opened);
    document::ParsedDocument reopened = from_markdown(saved);
    EXPECT_EQ(shape_of(reopened), row.reopened.empty() ? row.opened : row.reopened)
        << row.name << "\nsaved:\n" << saved << describe(reopened);
    EXPECT_EQ(to_markdown(reopened), saved) << row.name;
  }
}

}  // namespace
}  // namespace tessary::markdown
