// Inputs known to drive Markdown parsers into deep recursion or quadratic
// time. Each is large enough that a quadratic reader would not finish within
// the test timeout; the test checks the document's invariants and a write.
#include <gtest/gtest.h>

#include "document/document.h"
#include "markdown/from_markdown.h"
#include "markdown/to_markdown.h"

namespace tessary::markdown {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

struct Pathological {
  const char* name;
  std::string markdown;
};

std::vector<Pathological> pathological_inputs() {
  constexpr std::size_t N = 50000;
  std::string nested_list;
  for (std::size_t depth = 0; depth < 2000; ++depth) nested_list += std::string(depth * 2, ' ') + "- x\n";
  std::string wide_table = "|" + repeat(" h |", 2000) + "\n|" + repeat(" - |", 2000) + "\n" + repeat("| x |\n", 2000);
  std::string tall_table = "| a | b |\n| - | - |\n" + repeat("| x | y |\n", N);
  return {
      {"nested quotes", repeat(">", N) + " x"},
      {"nested bullet items on one line", repeat("- ", N) + "x"},
      {"nested ordered items on one line", repeat("1. ", N) + "x"},
      {"deeply indented list", nested_list},
      {"asterisks", repeat("*", N)},
      {"asterisk words", repeat("*a ", N)},
      {"alternating emphasis", repeat("*a_", N)},
      {"underscores", repeat("_", N)},
      {"open brackets", repeat("[", N)},
      {"closed brackets", repeat("[a]", N)},
      {"nested brackets", repeat("[", N) + "a" + repeat("]", N)},
      {"unclosed links", repeat("[a](", N)},
      {"image openers", repeat("![", N)},
      {"backquotes", repeat("`", N)},
      {"backquote runs", repeat("`a``", N)},
      {"tildes", repeat("~", N)},
      {"equals", repeat("=", N)},
      {"highlight pairs", repeat("a==", N)},
      {"escaped equals", repeat("\\=", N)},
      {"html comments", repeat("<!--", N)},
      {"html openers", repeat("<a", N)},
      {"entity openers", repeat("&#", N)},
      {"backslashes", repeat("\\", N)},
      {"wide table", wide_table},
      {"tall table", tall_table},
      {"many one-cell rows", "| a |\n| - |\n" + repeat("|\n", N)},
      {"nul bytes", repeat(std::string("a\0", 2), N)},
      {"invalid utf-8", repeat("\xC3\x28\xFF\xE2\x82", N)},
      {"carriage returns only", repeat("a\r", N)},
      {"crlf", repeat("- a\r\n", N)},
      {"blank lines", repeat("\n", N)},
      {"front matter opener", "---\n" + repeat("x\n", N)},
      {"fences", repeat("```\n", N)},
      {"link reference definitions", repeat("[a]: b\n", N) + repeat("[a]", N)},
  };
}

TEST(MarkdownPathological, FinishesWithValidDocuments) {
  for (const Pathological& input : pathological_inputs()) {
    document::ParsedDocument parsed = from_markdown(input.markdown);
    EXPECT_FALSE(document::Document::from_parsed(parsed).check_invariants()) << input.name;
    std::string written = to_markdown(parsed);
    document::ParsedDocument reread = from_markdown(written);
    EXPECT_FALSE(document::Document::from_parsed(reread).check_invariants()) << input.name;
  }
}

}  // namespace
}  // namespace tessary::markdown
