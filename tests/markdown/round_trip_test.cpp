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
