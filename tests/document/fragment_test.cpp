// Where a fragment fits: replace_range takes a fragment only when the blocks
// before the range, the fragment's blocks and the blocks after it give one
// block per line of the new text; anything else is refused before the
// document changes.
#include <gtest/gtest.h>

#include "document/document.h"
#include "support/random_document.h"
#include "support/refusal_scope.h"
#include "support/document_parts.h"

namespace tessary::document {
namespace {

// "Title\nbody" with a heading on the first line.
Document titled() {
  Document doc = testing::plain_document("Title\nbody");
  tessary::testing::edit_parts(doc, [&](auto& parts) { parts.blocks[0].kind = BlockKind::heading(1); });
  return doc;
}

// Plain text with one span and the given blocks.
ParsedDocument plain(std::string text, std::vector<Block> blocks = {}) {
  const std::uint64_t length = text.size();
  return ParsedDocument{std::move(text), std::move(blocks), {{0, length, InlineStyle{}}}, {}, std::nullopt};
}

TEST(DocumentFragment, PlacedWhereItFitsOrRefused) {
  const Block heading{BlockKind::heading(1)};
  const Block paragraph{};
  const Block quote{BlockKind::blockquote()};
  struct Case {
    const char* what;
    std::uint64_t start, end;
    ParsedDocument fragment;
    // Empty when refused.
    std::vector<Block> blocks;
    const char* text;
  };
  const Document doc = titled();
  const std::uint64_t end = doc.len();
  const Case cases[] = {
      // Cut up to the end, the fragment has the block of its last line; at a
      // range ending before the end that block would be one too many.
      {"tail at the start", 0, 0, doc.slice(6, end), {}, nullptr},
      {"tail over everything", 0, end, doc.slice(6, end), {paragraph}, "body"},
      {"tail over the tail", 6, end, doc.slice(6, end), {heading, paragraph}, "Title\nbody"},
      // Cut before the end, it lacks its last line's block: that line joins
      // the text after the range.
      {"head at the start", 0, 0, doc.slice(0, 6), {heading, heading, paragraph}, "Title\nTitle\nbody"},
      {"head inside a line", 2, 2, doc.slice(0, 6), {heading, heading, paragraph}, "TiTitle\ntle\nbody"},
      {"head at the end", end, end, doc.slice(0, 6), {}, nullptr},
      {"whole document at the start", 0, 0, doc.slice(0, end), {}, nullptr},
      {"whole document over everything", 0, end, doc.slice(0, end), {heading, paragraph}, "Title\nbody"},
      {"whole document past the end", 0, end + 9, doc.slice(0, end), {heading, paragraph}, "Title\nbody"},
      {"one line without blocks inside a line", 1, 3, plain("xyz"), {heading, paragraph}, "Txyzle\nbody"},
      {"one line without blocks over everything", 0, end, plain("xyz"), {paragraph}, "xyz"},
      {"two lines without blocks", 1, 3, plain("x\ny"), {}, nullptr},
      {"two lines with their one block", 1, 3, plain("x\ny", {quote}), {quote, heading, paragraph}, "Tx\nyle\nbody"},
      {"no spans over everything", 0, end, ParsedDocument{"xyz", {paragraph}, {}, {}, std::nullopt}, {paragraph}, "xyz"},
      {"no spans inside a line", 1, 3, ParsedDocument{"xyz", {}, {}, {}, std::nullopt}, {}, nullptr},
      {"spans leaving a gap", 1, 3,
       ParsedDocument{"xyz", {}, {{0, 1, InlineStyle{}}, {2, 3, InlineStyle{true}}}, {}, std::nullopt}, {}, nullptr},
      {"a span past the fragment's text", 0, 0,
       ParsedDocument{"ab", {}, {{0, 5, InlineStyle{}}}, {}, std::nullopt}, {}, nullptr},
      {"an annotation past the fragment's text", 0, 0,
       ParsedDocument{"ab", {}, {{0, 2, InlineStyle{}}}, {{LinkData{"u", ""}, 1, 3}}, std::nullopt}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document target = titled();
    const ParsedDocument before = target.to_parsed();
    const std::uint64_t version = target.edit_version();
    testing::RefusalScope refusals;
    EXPECT_EQ(target.fragment_fits(c.start, c.end, c.fragment), !c.blocks.empty());
    target.replace_range(c.start, c.end, c.fragment);
    if (c.blocks.empty()) {
      EXPECT_EQ(refusals.refusals(), 1u);
      EXPECT_EQ(target.to_parsed(), before);
      EXPECT_EQ(target.edit_version(), version);
    } else {
      EXPECT_EQ(refusals.refusals(), 0u);
      EXPECT_EQ(target.text().to_string(), c.text);
      EXPECT_EQ(target.blocks(), c.blocks);
      EXPECT_EQ(target.check_invariants(), std::nullopt);
    }
  }
}

// Every slice, put back where it was cut, fits; so does every slice put in
// place of a range that ends on the same side of the document's end.
TEST(DocumentFragment, SlicesFitWhereTheirEndsMatch) {
  std::mt19937_64 random(4242);
  for (int round = 0; round < 300; ++round) {
    Document doc = testing::random_document(random, 40);
    std::uint64_t a = testing::random_offset(random, doc);
    std::uint64_t b = testing::random_offset(random, doc);
    if (a > b) std::swap(a, b);
    const ParsedDocument fragment = doc.slice(a, b);
    EXPECT_TRUE(doc.fragment_fits(a, b, fragment)) << round;
    std::uint64_t c = testing::random_offset(random, doc);
    std::uint64_t d = testing::random_offset(random, doc);
    if (c > d) std::swap(c, d);
    const bool same_side = (b < doc.len()) == (d < doc.len());
    // A one-line fragment without blocks may also replace everything from
    // the first line on: the one line left then gets a default block.
    const bool replaces_everything = doc.text().line_of_offset(c) == 0 && d >= doc.len() &&
                                     fragment.text.find('\n') == std::string::npos;
    EXPECT_EQ(doc.fragment_fits(c, d, fragment), same_side || replaces_everything) << round;
  }
}

}  // namespace
}  // namespace tessary::document
