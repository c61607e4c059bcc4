/*
 * Checks the word rule on short texts, then on documents. count_words takes a string and
 * word_count a Rope or a parsed Document; string and Rope have to agree, while a Document leaves
 * out the lines of code blocks. The last test compares all of them on a large generated text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "corpus/corpus.h"
#include "document/document.h"
#include "markdown/from_markdown.h"
#include "words/word_count.h"

namespace tessary::words {
namespace {

struct WordCase {
  const char* text;
  std::uint32_t words;
};

class CountWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(CountWords, FollowsTheWordRule) {
  EXPECT_EQ(count_words(GetParam().text), GetParam().words) << GetParam().text;
  // The same text through the Rope, which must not change the count.
  EXPECT_EQ(word_count(Rope(GetParam().text)), GetParam().words) << GetParam().text;
}

// Both kinds of apostrophe join letters, so "don't stop" is 2, while the point in "3.14"
// separates. The Markdown row counts bold, it, link and url, as raw text has no hidden parts. The
// last literal is split in two because "\xFFb" would read the b as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, CountWords,
    ::testing::Values(WordCase{"", 0}, WordCase{"  \n\t ", 0}, WordCase{"hello, world", 2},
                      WordCase{"don\xE2\x80\x99t", 1},                         // right single quotation mark
                      WordCase{"don't stop", 2},                               // apostrophe
                      WordCase{"rock \xE2\x80\x99n\xE2\x80\x99 roll", 3},      // rock ’n’ roll
                      WordCase{"l\xE2\x80\x99\xC3\xA9t\xC3\xA9", 1},           // l’été
                      WordCase{"a ' b", 3},                                    // a lone apostrophe is a word
                      WordCase{"3.14", 2}, WordCase{"na\xC3\xAFve caf\xC3\xA9", 2},
                      WordCase{"\xC2\xBD cup", 2},                             // ½: category No
                      WordCase{"\xD9\xA3\xD9\xA4", 1},                         // Arabic-Indic digits: Nd
                      WordCase{"\xE2\x85\xAB", 1},                             // Roman numeral twelve: Nl
                      WordCase{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 1},     // one run of Han letters
                      WordCase{"one\xE2\x80\x94two", 2},                       // an em dash separates
                      WordCase{"**bold** _it_ [link](url)", 4},
                      WordCase{"a\xFF" "b", 2}));                              // an invalid byte separates

TEST(WordCount, RichSkipsCodeBlockLinesAndRawCountsThemWithTheInfoWord) {
  const std::string source =
      "```rust\none two three four five six seven eight nine ten\n```\n\nthree little words\n";
  document::Document rich = document::Document::from_parsed(markdown::from_markdown(source));
  EXPECT_EQ(word_count(rich), 3u);
  // The info word "rust", ten words of code and three of prose make 14.
  EXPECT_EQ(word_count(Rope(source)), 14u);
}

TEST(WordCount, ALineBeyondTheBlocksTakesTheLastBlock) {
  document::ParsedDocument parsed;
  parsed.text = "a b\nc d\ne f";
  parsed.blocks = {document::Block{}, document::Block{document::BlockKind::code_block(), 0, false, false}};
  parsed.spans = {{0, parsed.text.size(), {}}};
  EXPECT_EQ(word_count(document::Document::from_parsed(parsed)), 2u);
}

TEST(WordCount, TheCorpusCountsAlikeByChunkAndAsOneString) {
  const std::string corpus = corpus::generate_novel();
  Rope rope(corpus);
  // A word that runs across the edge of two chunks must count once, as it does in the single
  // string.
  EXPECT_EQ(word_count(rope), count_words(corpus));

  // The rich rule against a line-by-line model.
  document::Document rich = document::Document::from_parsed(markdown::from_markdown(corpus));
  const std::string text = rich.text().to_string();
  std::istringstream lines(text);
  std::string line;
  std::uint64_t index = 0;
  std::uint32_t expected = 0;
  bool any_code = false;
  while (std::getline(lines, line)) {
    // Mirrors the rule for lines beyond the blocks by holding the index at the last one. This
    // needs at least one block, or size() - 1 would wrap.
    const document::Block& block = rich.blocks()[std::min<std::size_t>(index, rich.blocks().size() - 1)];
    if (block.kind.is(document::BlockTag::CodeBlock)) {
      any_code = true;
    } else {
      expected += count_words(line);
    }
    ++index;
  }
  // Without code in the corpus, skipping it would go untested and the comparison below would prove
  // less.
  EXPECT_TRUE(any_code);
  EXPECT_EQ(word_count(rich), expected);
  // A floor on the size, so that two small or zero counts cannot agree by chance.
  EXPECT_GT(expected, 140000u);
}

}  // namespace
}  // namespace tessary::words
