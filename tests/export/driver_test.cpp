// The walk over a recording writer: the call sequences of small documents,
// and properties of random ones.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "export/driver.h"
#include "export/recording_writer.h"
#include "export/random_export_document.h"

namespace tessary::exporting {
namespace {

using document::Annotation;
using document::Block;
using document::BlockKind;
using document::ColumnAlign;
using document::InlineSpan;
using document::InlineStyle;
using document::LinkData;
using document::ParsedDocument;
using document::TableData;
using testing::RecordingWriter;

// Runs the export walk over small and random documents and judges it by the calls a
// RecordingWriter logged. Small documents are compared call by call, through walk. For random
// ones, lines_of folds the calls back into lines, and these are compared with lines worked out
// directly from the text and the blocks. The recorder can also fail at a chosen call, which shows
// that the walk stops there and hands the error on.
constexpr InlineStyle PLAIN{};
constexpr InlineStyle BOLD{.bold = true};

Block block(BlockKind kind, std::uint8_t depth = 0, bool continuation = false, bool space_after = false) {
  return {std::move(kind), depth, continuation, space_after};
}

// Block k describes line k of the text, lines being split at line feeds, so "a\nb" goes with two
// blocks. Span and annotation offsets count bytes and leave out the end: {0, 1} in "ab" is just
// the a.
ParsedDocument make(std::string text, std::vector<Block> blocks, std::vector<InlineSpan> spans = {},
                    std::vector<Annotation> annotations = {}) {
  // Without spans, one plain span covers the whole text, so a case lists spans only where styles
  // matter. The size has to be read here, before the return moves the text away.
  if (spans.empty() && !text.empty()) spans.push_back({0, text.size(), PLAIN});
  return {std::move(text), std::move(blocks), std::move(spans), std::move(annotations), std::nullopt};
}

// Returns the calls between "begin_document" and "finish", which are checked here once so that the
// cases need not list them. The range leaves out the first and the last call, so at least two must
// have been recorded.
std::vector<std::string> walk(const ParsedDocument& document) {
  RecordingWriter writer;
  const ExportBytes bytes = export_single_document(document.text, document, writer);
  EXPECT_TRUE(bytes.has_value());
  EXPECT_EQ(writer.calls.front(), "begin_document");
  EXPECT_EQ(writer.calls.back(), "finish");
  return {writer.calls.begin() + 1, writer.calls.end() - 1};
}

struct WalkCase {
  const char* name;
  ParsedDocument document;
  std::vector<std::string> calls;
};

// A tab ends a cell and what follows the last tab is one more, so "a\tb\t" has three. The header
// call comes once, after a table's first row; the annotated table gives "header 1 3", a number for
// each of its two columns, and a table without TableData a bare "header". In the snapping case "é"
// is bytes 0 to 2: the bold end 1 moves back to 0, which leaves no bold text, and the link 1 to 9
// becomes 0 to 3, the whole line.
TEST(ExportWalkTest, CallsTheWriterLineByLine) {
  // Has the same range as the bold span it is used with, so that case fixes the order at the end
  // of a line: the link ends first, then the style goes back to plain.
  const Annotation link{LinkData{"u", ""}, 0, 2};
  const WalkCase cases[] = {
      {"empty document", make("", {block(BlockKind::paragraph())}), {}},
      {"a last empty paragraph line is skipped",
       make("a\n", {block(BlockKind::paragraph()), block(BlockKind::paragraph())}),
       {"begin Paragraph 0", "text a", "end Paragraph"}},
      {"lines beyond the blocks are skipped", make("a\nb", {block(BlockKind::paragraph())}),
       {"begin Paragraph 0", "text a", "end Paragraph"}},
      {"an empty paragraph with space after is kept",
       make("", {block(BlockKind::paragraph(), 0, false, true)}), {"begin Paragraph 0", "end Paragraph space"}},
      {"an empty list item is kept", make("", {block(BlockKind::unordered_list_item(), 1)}),
       {"begin UnorderedListItem 1", "end UnorderedListItem"}},
      {"a row ending in a tab has a last empty cell", make("a\tb\t", {block(BlockKind::table_row())}),
       {"begin TableRow 0", "cell 0", "text a", "end_cell", "cell 1", "text b", "end_cell", "cell 2", "end_cell",
        "end TableRow", "header"}},
      {"adjacent rows share one header; a paragraph starts a new table",
       make("a\nb\nc\nd",
            {block(BlockKind::table_row()), block(BlockKind::table_row()), block(BlockKind::paragraph()),
             block(BlockKind::table_row())},
            {}, {{TableData{{ColumnAlign::Left, ColumnAlign::Right}}, 0, 3}}),
       {"begin TableRow 0", "cell 0", "text a", "end_cell", "end TableRow", "header 1 3", "begin TableRow 0",
        "cell 0", "text b", "end_cell", "end TableRow", "begin Paragraph 0", "text c", "end Paragraph",
        "begin TableRow 0", "cell 0", "text d", "end_cell", "end TableRow", "header"}},
      {"a style change only where the style changes",
       make("ab", {block(BlockKind::paragraph())}, {{0, 1, BOLD}, {1, 2, PLAIN}}),
       {"begin Paragraph 0", "style b", "text a", "style plain", "text b", "end Paragraph"}},
      {"a line ending in bold resets the style",
       make("ab", {block(BlockKind::paragraph())}, {{0, 1, PLAIN}, {1, 2, BOLD}}),
       {"begin Paragraph 0", "text a", "style b", "text b", "style plain", "end Paragraph"}},
      {"a link over the whole line ends before the style reset",
       make("ab", {block(BlockKind::paragraph())}, {{0, 2, BOLD}}, {link}),
       {"begin Paragraph 0", "style b", "begin_annotation link u", "text ab", "end_annotation link u",
        "style plain", "end Paragraph"}},
      {"a link ending at the next span's start: the style change comes first",
       make("abc", {block(BlockKind::paragraph())}, {{0, 2, PLAIN}, {2, 3, BOLD}}, {{LinkData{"u", ""}, 0, 2}}),
       {"begin Paragraph 0", "begin_annotation link u", "text ab", "style b", "end_annotation link u", "text c",
        "style plain", "end Paragraph"}},
      {"a link inside a span splits its text; one ends before the next begins",
       make("abcd", {block(BlockKind::paragraph())}, {},
            {{LinkData{"u", ""}, 1, 2}, {LinkData{"v", ""}, 2, 3}}),
       {"begin Paragraph 0", "text a", "begin_annotation link u", "text b", "end_annotation link u",
        "begin_annotation link v", "text c", "end_annotation link v", "text d", "end Paragraph"}},
      {"a link across two lines is begun and ended in each",
       make("ab\ncd", {block(BlockKind::paragraph()), block(BlockKind::paragraph())}, {},
            {{LinkData{"u", ""}, 1, 4}}),
       {"begin Paragraph 0", "text a", "begin_annotation link u", "text b", "end_annotation link u",
        "end Paragraph", "begin Paragraph 0", "begin_annotation link u", "text c", "end_annotation link u",
        "text d", "end Paragraph"}},
      // Offsets inside a character, or past the text, are moved back to a
      // boundary: no piece is ever cut inside "é".
      {"offsets inside a character are snapped back",
       make("\xC3\xA9x", {block(BlockKind::paragraph())}, {{0, 1, BOLD}, {1, 3, PLAIN}},
            {{LinkData{"u", ""}, 1, 9}}),
       {"begin Paragraph 0", "begin_annotation link u", "text \xC3\xA9x", "end_annotation link u", "end Paragraph"}},
  };
  // The name is printed on a mismatch, and the remaining cases still run.
  for (const WalkCase& c : cases) EXPECT_EQ(walk(c.document), c.calls) << c.name;
}

// A break carries the name of the document that follows it, so "One.md" appears in no call.
// However many documents there are, begin_document and finish come once.
TEST(ExportWalkTest, DocumentsAreSeparatedByBreaksWithTheirNames) {
  const std::vector<NamedDocument> documents = {
      {"One.md", make("a", {block(BlockKind::paragraph())})},
      {"Two.md", make("b", {block(BlockKind::paragraph())})},
      {"Three.md", make("c", {block(BlockKind::paragraph())})},
  };
  RecordingWriter writer;
  ASSERT_TRUE(export_documents(documents, writer).has_value());
  const std::vector<std::string> expected = {
      "begin_document", "begin Paragraph 0", "text a", "end Paragraph", "break Two.md", "begin Paragraph 0",
      "text b", "end Paragraph", "break Three.md", "begin Paragraph 0", "text c", "end Paragraph", "finish"};
  EXPECT_EQ(writer.calls, expected);
}

// What the recorded calls of one document say about each exported line.
struct LineRecord {
  // The text pieces joined. Cell borders arrive as calls of their own, so a table row's tabs are
  // missing here.
  std::string text;
  // Turns false when an annotation ends without having begun, or is still open at the end of its
  // cell or line.
  bool balanced = true;
  // Turns false when a style call names the style already in force.
  bool styles_change = true;
};

// Replays the calls in order, keeping the current style and the number of open annotations. The
// prefixes with a trailing space matter: "begin " does not match "begin_annotation" or
// "begin_document", and "end " does not match "end_annotation". Calls such as "header" and
// "finish" match no branch and change nothing.
std::vector<LineRecord> lines_of(const std::vector<std::string>& calls) {
  std::vector<LineRecord> lines;
  int open_annotations = 0;
  std::string style = "plain";
  bool in_line = false;
  for (const std::string& call : calls) {
    // A begin ending in " cont" goes on with the last line instead of adding one. With no line yet
    // there is nothing to continue, so it counts as a new line, just as the random test counts it.
    if (call.starts_with("begin ") && (!call.ends_with(" cont") || lines.empty())) {
      lines.push_back({});
      in_line = true;
      // Every line and every cell is taken to start plain, so "style plain" directly after a begin
      // counts as a needless change.
      style = "plain";
    } else if (call.starts_with("begin ")) {
      style = "plain";
    } else if (call.starts_with("text ")) {
      // in_line turns true with the first line and stays so; it keeps back() from being called on
      // an empty vector.
      if (in_line) lines.back().text += call.substr(5);
    } else if (call.starts_with("begin_annotation")) {
      ++open_annotations;
    } else if (call.starts_with("end_annotation")) {
      if (--open_annotations < 0) lines.back().balanced = false;
    } else if (call == "end_cell" || call.starts_with("end ")) {
      // Annotations must be closed at the end of each cell, not only of the line. The count then
      // starts again from zero, so one left open is held against its own line and not the later
      // ones.
      if (open_annotations != 0) lines.back().balanced = false;
      open_annotations = 0;
      style = "plain";
    } else if (call.starts_with("cell ")) {
      style = "plain";
    } else if (call.starts_with("style ")) {
      if (call.substr(6) == style) lines.back().styles_change = false;
      style = call.substr(6);
    }
  }
  return lines;
}

// The fixed seed gives the same random numbers on every run, so the round named in a failure can
// be run again.
TEST(ExportWalkTest, RandomDocumentsKeepTheirTextAndBalance) {
  std::mt19937_64 random(20261217);
  for (int round = 0; round < 300; ++round) {
    const ParsedDocument document = testing::random_export_document(random, 1 + random() % 12);
    RecordingWriter writer;
    ASSERT_TRUE(export_single_document(document.text, document, writer).has_value());

    // The lines the walk exports, with their text as the pieces should join.
    std::vector<std::string> expected;
    // From here the expected lines are worked out without the walk: start is the first byte of
    // line k, and feed the line feed that ends it.
    std::size_t start = 0;
    for (std::size_t k = 0; k < document.blocks.size(); ++k) {
      const std::size_t feed = document.text.find('\n', start);
      std::string line = document.text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
      const Block& b = document.blocks[k];
      // Only an empty paragraph without space after is skipped. An empty list item, for one, still
      // adds an empty string, so that the line counts agree.
      if (!line.empty() || !b.kind.is(document::BlockTag::Paragraph) || b.space_after) {
        // "a\tb" is expected as "ab", since the walk turns tabs into cell calls and not into text.
        if (b.kind.is(document::BlockTag::TableRow)) std::erase(line, '\t');
        // A continuation's text joins the line it continues.
        if (b.continuation && !expected.empty()) {
          expected.back() += line;
        } else {
          expected.push_back(line);
        }
      }
      // The text has run out of lines, so any blocks left over have none to describe.
      if (feed == std::string::npos) break;
      start = feed + 1;
    }
    const std::vector<LineRecord> lines = lines_of(writer.calls);
    // Must stop the test on a mismatch, as the loop below indexes both vectors by the same i.
    ASSERT_EQ(lines.size(), expected.size()) << "round " << round;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, expected[i]) << "round " << round << " line " << i;
      EXPECT_TRUE(lines[i].balanced) << "round " << round << " line " << i;
      EXPECT_TRUE(lines[i].styles_change) << "round " << round << " line " << i;
    }

    // A writer failing at its n-th call gets nothing after it.
    const std::size_t total = writer.calls.size();
    // Tries every call as the failing one, from begin_document at n = 0 to finish at total - 1.
    for (std::size_t n = 0; n < total; ++n) {
      RecordingWriter failing(n);
      const ExportBytes result = export_single_document(document.text, document, failing);
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), ExportError::format("stop"));
      // The failing call is recorded too, marked "failed: ", so failing at n = 2 leaves three
      // calls.
      ASSERT_EQ(failing.calls.size(), n + 1);
      EXPECT_TRUE(failing.calls.back().starts_with("failed: "));
    }
  }
}

TEST(ExportWalkTest, ErrorsHaveTheirDebugForm) {
  // A format message is put in quotes with its own quotes escaped, while an io message stands as
  // it is.
  EXPECT_EQ(ExportError::format("bad \"x\"").debug_form(), "Format(\"bad \\\"x\\\"\")");
  EXPECT_EQ(ExportError::io("disk full").debug_form(), "Io(disk full)");
}

}  // namespace
}  // namespace tessary::exporting
