#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/highlighter.h"

namespace tessary::syntax {
namespace {

using document::StyledLine;
using document::StyledRun;

constexpr std::uint32_t kSize = 17;

SyntaxHighlighter test_highlighter() {
  theme::Theme theme;
  theme.text = {0.9f, 0.8f, 0.7f, 1.0f};
  theme.cursor = {0.1f, 0.2f, 0.3f, 1.0f};
  theme.decoration = {0.4f, 0.5f, 0.6f, 0.9f};
  return SyntaxHighlighter::from_theme(theme);
}

// A run as "[start,end)" + colour letter + face, with "h" for highlight and
// "s" for strike-through: T text, M marker, C code (and url: the theme gives
// both the decoration colour), L link.
std::string describe(const std::vector<StyledRun>& runs, const SyntaxHighlighter& h) {
  std::string out;
  for (const StyledRun& run : runs) {
    char color = '?';
    if (run.color == h.text_color) color = 'T';
    if (run.color == h.marker_color) color = 'M';
    if (run.color == h.code_color) color = 'C';
    if (run.color == h.link_color) color = 'L';
    if (!out.empty()) out += ' ';
    out += "[" + std::to_string(run.start) + "," + std::to_string(run.end) + ")" + color +
           std::to_string(run.face);
    if (run.highlight) out += 'h';
    if (run.strikethrough) out += 's';
    EXPECT_EQ(run.size, kSize);
    EXPECT_FALSE(run.inline_code);
  }
  return out;
}

std::vector<std::string> describe_lines(const std::string& source, FenceState start = {}) {
  SyntaxHighlighter h = test_highlighter();
  h.set_fence_state(start);
  Rope rope(source);
  std::vector<std::string> out;
  for (std::uint64_t line = 0; line < rope.len_lines(); ++line) {
    out.push_back(describe(highlight_markdown_line(h, rope, line, kSize).runs, h));
  }
  return out;
}

TEST(SyntaxHighlighter, TakesItsColoursFromTheTheme) {
  SyntaxHighlighter h = test_highlighter();
  EXPECT_EQ(h.text_color, (Color{0.9f, 0.8f, 0.7f, 1.0f}));
  EXPECT_EQ(h.marker_color, (Color{0.9f, 0.8f, 0.7f, 0.35f}));
  EXPECT_EQ(h.code_color, (Color{0.4f, 0.5f, 0.6f, 0.9f}));
  EXPECT_EQ(h.link_color, (Color{0.1f, 0.2f, 0.3f, 1.0f}));
  EXPECT_EQ(h.url_color, h.code_color);
  EXPECT_FALSE(h.in_fence);
}

struct LineCase {
  const char* line;
  const char* runs;
};

class SingleLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(SingleLine, GivesTheExpectedRuns) {
  SyntaxHighlighter h = test_highlighter();
  std::vector<StyledRun> runs = highlight_line_text(h, GetParam().line, kSize);
  EXPECT_EQ(describe(runs, h), GetParam().runs) << "line: " << GetParam().line;
  EXPECT_FALSE(h.in_fence);
}

INSTANTIATE_TEST_SUITE_P(
    RawLines, SingleLine,
    ::testing::Values(
        // Inline constructs.
        LineCase{"a **b** c", "[0,2)T4 [2,4)M4 [4,5)T5 [5,7)M4 [7,9)T4"},
        LineCase{"**unclosed *it*", "[0,1)T4 [1,2)M4 [2,11)T6 [11,12)M4 [12,15)T4"},
        LineCase{"[text](url)", "[0,1)M4 [1,5)L4 [5,7)M4 [7,10)C4 [10,11)M4"},
        LineCase{"![alt](img.png)", "[0,2)M4 [2,5)L4 [5,7)M4 [7,14)C4 [14,15)M4"},
        LineCase{"`x` a ==b c==", "[0,1)M4 [1,2)C4 [2,3)M4 [3,6)T4 [6,8)M4 [8,11)T4h [11,13)M4"},
        LineCase{"~~gone~~", "[0,2)M4 [2,6)T4s [6,8)M4"},
        LineCase{"**a *b* c**", "[0,2)M4 [2,9)T5 [9,11)M4"},
        LineCase{"a****", "[0,1)T4 [1,3)M4 [3,3)T5 [3,5)M4"},
        LineCase{"``", "[0,1)M4 [1,1)C4 [1,2)M4"},
        LineCase{"[](u)", "[0,1)M4 [1,1)L4 [1,3)M4 [3,4)C4 [4,5)M4"},
        LineCase{"!x [a](b)", "[0,3)T4 [3,4)M4 [4,5)L4 [5,7)M4 [7,8)C4 [8,9)M4"},
        LineCase{"![a] [b](c)", "[0,5)T4 [5,6)M4 [6,7)L4 [7,9)M4 [9,10)C4 [10,11)M4"},
        LineCase{"**a***b**", "[0,2)M4 [2,4)T5 [4,6)M4 [6,9)T4"},
        LineCase{"a *", "[0,3)T4"},
        LineCase{"\xC3\xA9*\xC3\xA9*", "[0,2)T4 [2,3)M4 [3,5)T6 [5,6)M4"},
        LineCase{"=a= ~b~", "[0,7)T4"},
        // Headings.
        LineCase{"#### word", "[0,5)M4 [5,9)T5"},
        LineCase{"####### word", "[0,12)T4"},
        LineCase{"#word", "[0,5)T4"},
        LineCase{" # word", "[0,7)T4"},
        LineCase{"# ", "[0,2)M4 [2,2)T5"},
        LineCase{"# a *b*", "[0,2)M4 [2,4)T5 [4,5)M4 [5,6)T7 [6,7)M4"},
        LineCase{"## `x` y", "[0,3)M4 [3,4)M4 [4,5)C4 [5,6)M4 [6,8)T5"},
        LineCase{"# ==a==", "[0,2)M4 [2,4)M4 [4,5)T5h [5,7)M4"},
        // Thematic breaks and line prefixes.
        LineCase{"* * *", "[0,5)M4"},
        LineCase{"- - -", "[0,5)M4"},
        LineCase{" ___ ", "[0,5)M4"},
        LineCase{"-- -x", "[0,5)T4"},
        LineCase{"* word", "[0,2)M4 [2,6)T4"},
        LineCase{"  + *a*", "[0,4)M4 [4,5)M4 [5,6)T6 [6,7)M4"},
        LineCase{"   > word", "[0,5)M4 [5,9)T4"},
        LineCase{">word", "[0,1)M4 [1,5)T4"},
        LineCase{"a > b", "[0,5)T4"},
        LineCase{"12) word", "[0,4)M4 [4,8)T4"},
        LineCase{"3. x", "[0,3)M4 [3,4)T4"},
        LineCase{"12)word", "[0,7)T4"},
        LineCase{"1.", "[0,2)T4"},
        LineCase{"1. ", "[0,3)M4"},
        LineCase{"", ""}));

TEST(SyntaxHighlighter, FenceLinesOpenAndCloseCodeBlocks) {
  // Inside a block nothing is coloured but as code; the heading after it is.
  EXPECT_EQ(describe_lines("```\n# word\n```\n# word"),
            (std::vector<std::string>{"[0,3)M4", "[0,6)C4", "[0,3)M4", "[0,2)M4 [2,6)T5"}));
  // A fence with a language word opens a block; an empty line inside keeps
  // it open and yields no runs.
  EXPECT_EQ(describe_lines("````rust\n\nlet a = *b*;\n````\n*b*"),
            (std::vector<std::string>{"[0,8)M4", "", "[0,12)C4", "[0,4)M4", "[0,1)M4 [1,2)T6 [2,3)M4"}));
  // Leading white space, Unicode included, does not stop a fence line.
  EXPECT_EQ(describe_lines("  ~~~\n\xC2\xA0x\n\xC2\xA0~~~\ny"),
            (std::vector<std::string>{"[0,5)M4", "[0,3)C4", "[0,5)M4", "[0,1)T4"}));
  // Two markers are not a fence.
  EXPECT_EQ(describe_lines("``\nx"), (std::vector<std::string>{"[0,1)M4 [1,1)C4 [1,2)M4", "[0,1)T4"}));
}

TEST(SyntaxHighlighter, OnlyAFenceOfTheSameCharacterAndAtLeastTheOpeningLengthCloses) {
  // A block fenced with four backquotes holds a line of three: it stays open.
  EXPECT_EQ(describe_lines("````\n```\n# code\n````\n# h"),
            (std::vector<std::string>{"[0,4)M4", "[0,3)C4", "[0,6)C4", "[0,4)M4", "[0,2)M4 [2,3)T5"}));
  // Tildes are not closed by backquotes, and a longer run closes.
  EXPECT_EQ(describe_lines("~~~\n```\n~~~~~\nx"),
            (std::vector<std::string>{"[0,3)M4", "[0,3)C4", "[0,5)M4", "[0,1)T4"}));
}

TEST(SyntaxHighlighter, StyledLineFieldsDescribeTheSourceLine) {
  SyntaxHighlighter h = test_highlighter();
  Rope rope("# a\n\nb");
  StyledLine first = highlight_markdown_line(h, rope, 0, kSize);
  EXPECT_EQ(first.text, "# a");
  EXPECT_EQ(first.start, 0u);
  EXPECT_EQ(first.end, 3u);
  EXPECT_TRUE(first.has_newline);
  EXPECT_TRUE(first.kind.is(document::BlockTag::Paragraph));
  EXPECT_FALSE(first.space_after);
  EXPECT_EQ(first.depth, 0);
  StyledLine empty = highlight_markdown_line(h, rope, 1, kSize);
  EXPECT_TRUE(empty.runs.empty());
  EXPECT_EQ(empty.start, 4u);
  StyledLine last = highlight_markdown_line(h, rope, 2, kSize);
  EXPECT_EQ(last.start, 5u);
  EXPECT_EQ(last.end, 6u);
  EXPECT_FALSE(last.has_newline);
  StyledLine past = highlight_markdown_line(h, rope, 9, kSize);
  EXPECT_TRUE(past.runs.empty());
  EXPECT_EQ(past.start, 6u);
}

TEST(SyntaxHighlighter, LinesThatCrossRopeChunksAreStyledWhole) {
  // Long lines are stored across several chunks of the rope.
  std::string bold = "**" + std::string(5000, 'b') + "**";
  std::string source = std::string(3000, 'x') + "\n" + bold + "\n```\n" + std::string(4000, 'c') + "\n```";
  std::vector<std::string> lines = describe_lines(source);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "[0,3000)T4");
  EXPECT_EQ(lines[1], "[0,2)M4 [2,5002)T5 [5002,5004)M4");
  EXPECT_EQ(lines[2], "[0,3)M4");
  EXPECT_EQ(lines[3], "[0,4000)C4");
  EXPECT_EQ(lines[4], "[0,3)M4");
}

TEST(SyntaxHighlighter, UnclosedOpenersOnALongLineStayPlainText) {
  // Every opener lacks its closer; the scan must still finish (and quickly).
  std::string line;
  for (int i = 0; i < 20000; ++i) line += "[![(`*";
  SyntaxHighlighter h = test_highlighter();
  std::vector<StyledRun> runs = highlight_line_text(h, line, kSize);
  // The backquotes and stars pair up with their neighbours; brackets never
  // find a "](" and stay plain.
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().end, line.size());
  for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i].start, runs[i - 1].end);
}

}  // namespace
}  // namespace tessary::syntax
