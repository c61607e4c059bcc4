// Inputs known to drive Markdown parsers into deep recursion or quadratic
// time. Each input is its own test with a short timeout of its own (see
// CMakeLists.txt), so an input that goes quadratic fails by name. Each is
// large enough that a quadratic reader or writer would not finish within that
// timeout, while the linear ones take a fraction of it even under the
// sanitizers. The test checks the document's invariants and a write.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "document/document.h"
#include "markdown/from_markdown.h"
#include "markdown/to_markdown.h"

namespace tessary::markdown {
namespace {

// The usual size; inputs whose every piece is costly for the parser (list
// items, table rows) use a fraction of it.
constexpr std::size_t N = 50000;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

struct Pathological {
  const char* name;  // letters, digits and underscores: it names the test
  std::string (*markdown)();
};

const Pathological kInputs[] = {
    {"nested_quotes", [] { return repeat(">", N) + " x"; }},
    {"nested_bullet_items_on_one_line", [] { return repeat("- ", N) + "x"; }},
    {"nested_ordered_items_on_one_line", [] { return repeat("1. ", N * 3 / 5) + "x"; }},
    {"deeply_indented_list",
     [] {
       std::string nested_list;
       for (std::size_t depth = 0; depth < 2000; ++depth) nested_list += std::string(depth * 2, ' ') + "- x\n";
       return nested_list;
     }},
    {"asterisks", [] { return repeat("*", N); }},
    {"asterisk_words", [] { return repeat("*a ", N); }},
    {"alternating_emphasis", [] { return repeat("*a_", N); }},
    {"underscores", [] { return repeat("_", N); }},
    {"open_brackets", [] { return repeat("[", N); }},
    {"closed_brackets", [] { return repeat("[a]", N); }},
    {"nested_brackets", [] { return repeat("[", N) + "a" + repeat("]", N); }},
    {"unclosed_links", [] { return repeat("[a](", N); }},
    {"image_openers", [] { return repeat("![", N); }},
    {"backquotes", [] { return repeat("`", N); }},
    {"backquote_runs", [] { return repeat("`a``", N); }},
    {"tildes", [] { return repeat("~", N); }},
    {"equals", [] { return repeat("=", N); }},
    {"highlight_pairs", [] { return repeat("a==", N * 3 / 5); }},
    {"escaped_equals", [] { return repeat("\\=", N); }},
    {"html_comments", [] { return repeat("<!--", N); }},
    {"html_openers", [] { return repeat("<a", N); }},
    {"entity_openers", [] { return repeat("&#", N); }},
    {"backslashes", [] { return repeat("\\", N); }},
    {"wide_table",
     [] { return "|" + repeat(" h |", 2000) + "\n|" + repeat(" - |", 2000) + "\n" + repeat("| x |\n", 2000); }},
    // A table (the cell count stays under the one past which it is kept as text).
    {"tall_table", [] { return "| a | b |\n| - | - |\n" + repeat("| x | y |\n", N * 2 / 5); }},
    {"many_one_cell_rows", [] { return "| a |\n| - |\n" + repeat("|\n", N); }},
    {"nul_bytes", [] { return repeat(std::string("a\0", 2), N); }},
    {"invalid_utf8", [] { return repeat("\xC3\x28\xFF\xE2\x82", N); }},
    {"carriage_returns_only", [] { return repeat("a\r", N); }},
    {"crlf", [] { return repeat("- a\r\n", N / 2); }},
    {"blank_lines", [] { return repeat("\n", N); }},
    {"front_matter_opener", [] { return "---\n" + repeat("x\n", N); }},
    {"fences", [] { return repeat("```\n", N); }},
    {"link_reference_definitions", [] { return repeat("[a]: b\n", N * 3 / 5) + repeat("[a]", N * 3 / 5); }},
};

void PrintTo(const Pathological& input, std::ostream* out) { *out << input.name; }

class MarkdownPathological : public ::testing::TestWithParam<Pathological> {};

TEST_P(MarkdownPathological, FinishesWithValidDocuments) {
  std::string markdown = GetParam().markdown();
  document::ParsedDocument parsed = from_markdown(markdown);
  EXPECT_FALSE(document::Document::from_parsed(parsed).check_invariants());
  std::string written = to_markdown(parsed);
  document::ParsedDocument reread = from_markdown(written);
  EXPECT_FALSE(document::Document::from_parsed(reread).check_invariants());
}

INSTANTIATE_TEST_SUITE_P(Inputs, MarkdownPathological, ::testing::ValuesIn(kInputs),
                         [](const ::testing::TestParamInfo<Pathological>& info) { return info.param.name; });

}  // namespace
}  // namespace tessary::markdown
