// The PDF writer's markup: exact output of small documents, and escaping
// that leaves no character of the text special.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/driver.h"
#include "export/typeset_writer.h"

namespace tessary::exporting {
namespace {

using document::Annotation;
using document::Block;
using document::BlockKind;
using document::ColumnAlign;
using document::ImageData;
using document::InlineSpan;
using document::InlineStyle;
using document::LinkData;
using document::ParsedDocument;
using document::TableData;

// What the writer emits before any text when the paper is "a4". `body_of` cuts it off, so a change
// to the page set-up is corrected here and not in every case.
constexpr std::string_view SET_UP =
    "#set page(paper: \"a4\", margin: (top: 2.5cm, bottom: 2.5cm, x: 3cm))\n#set text(size: 11pt)\n"
    "#set par(justify: false, leading: 0.65em)\n\n";

// The flags are positional: depth, then continuation, then space after. A heading with space after
// therefore has to spell out 0 and false first.
Block block(BlockKind kind, std::uint8_t depth = 0, bool continuation = false, bool space_after = false) {
  return {std::move(kind), depth, continuation, space_after};
}

// Without spans, the whole text becomes one plain span, so cases about blocks need not list any.
// Empty text gets none. There should be one block for each line of the text.
ParsedDocument make(std::string text, std::vector<Block> blocks, std::vector<InlineSpan> spans = {},
                    std::vector<Annotation> annotations = {}) {
  if (spans.empty() && !text.empty()) spans.push_back({0, text.size(), {}});
  return {std::move(text), std::move(blocks), std::move(spans), std::move(annotations), std::nullopt};
}

ParsedDocument paragraph(std::string text, InlineStyle style = {}) {
  // The size is read before the move because the order in which arguments are evaluated is not
  // fixed; the span could otherwise be built from a string that was already emptied.
  const std::uint64_t size = text.size();
  return make(std::move(text), {block(BlockKind::paragraph())}, {{0, size, style}});
}

// Makes the calls of an export by hand and takes the markup instead of finishing, because
// finishing fails without an engine, and a null one is passed here. The break is written only
// between documents, never before the first.
std::string markup_of(const std::vector<NamedDocument>& documents, std::string paper = "a4") {
  TypesetPdfWriter writer(std::move(paper), nullptr);
  EXPECT_TRUE(writer.begin_document());
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (i > 0) {
      EXPECT_TRUE(writer.document_break(documents[i].name));
    }
    EXPECT_TRUE(export_paragraphs(documents[i].document.text, documents[i].document, writer));
  }
  return writer.take_markup();
}

std::string body_of(const ParsedDocument& document) {
  const std::string markup = markup_of({{"a.md", document}});
  EXPECT_TRUE(markup.starts_with(SET_UP)) << markup;
  // The minimum keeps `substr` from throwing when the markup is shorter than the set-up. The
  // expectation above does not stop the test, so this line also runs after a mismatch.
  return markup.substr(std::min(SET_UP.size(), markup.size()));
}

// `body` is the exact markup after the set-up, including the newlines at its end.
struct MarkupCase {
  const char* name;
  ParsedDocument document;
  std::string body;
};

TEST(TypesetPdfWriterTest, WritesTheDocumentAsMarkup) {
  // The range 0 to 7 covers both rows, "a\tb\nc\td", and leaves out the newline before "e". The
  // two alignments also set the column count; the case without them falls back to one left-aligned
  // column, although its rows have two cells.
  const Annotation table_annotation{TableData{{ColumnAlign::Left, ColumnAlign::Right}}, 0, 7};
  const MarkupCase cases[] = {
      {"a paragraph is a paragraph of its own", paragraph("Hello"), "Hello\n\n"},
      {"the markup's characters are escaped", paragraph("a_b*c #1"), "a\\_b\\*c \\#1\n\n"},
      {"bold italic", paragraph("x", {.bold = true, .italic = true}), "#strong[#emph[x];];\n\n"},
      {"bold struck out", paragraph("x", {.bold = true, .strikethrough = true}), "#strike[#strong[x];];\n\n"},
      {"highlighted", paragraph("x", {.highlight = true}), "#highlight[x];\n\n"},
      {"code is raw", paragraph("x*y", {.code = true}), "`x*y`\n\n"},
      {"code with a backtick, a quote and a backslash", paragraph("a`\"\\", {.code = true}),
       "#raw(\"a`\\\"\\\\\");\n\n"},
      {"a heading", make("Intro", {block(BlockKind::heading(2))}), "== Intro\n"},
      {"a heading with space after", make("Intro", {block(BlockKind::heading(2), 0, false, true)}),
       "== Intro\n\n"},
      {"an ordered item at depth 1", make("two", {block(BlockKind::ordered_list_item(), 1)}), "  + two\n"},
      {"a table with alignments",
       make("a\tb\nc\td\ne", {block(BlockKind::table_row()), block(BlockKind::table_row()), block(BlockKind::paragraph())},
            {}, {table_annotation}),
       "#table(columns: 2, align: (left, right), [a], [b], [c], [d])\n\ne\n\n"},
      {"a table without alignments",
       make("a\tb\nc\td", {block(BlockKind::table_row()), block(BlockKind::table_row())}),
       "#table(columns: 1, align: (left), [a], [b], [c], [d])\n\n"},
      {"a quote", make("q", {block(BlockKind::blockquote())}), "#quote(block: true)[q]\n"},
      {"a link in a table cell",
       make("x", {block(BlockKind::table_row())}, {}, {{LinkData{"u", ""}, 0, 1}}),
       "#table(columns: 1, align: (left), [#link(\"u\")[x];])\n\n"},
      {"a scene break and the line after it",
       make("\nb", {block(BlockKind::scene_break()), block(BlockKind::paragraph())}),
       "#align(center)[\\* \\* \\*]\nb\n\n"},
      // No character of the text is read as markup.
      {"comments, dashes, spaces and markers stay text", paragraph("a//b c ~ -- --- -? x"),
       "a\\/\\/b c \\~ \\-\\- \\-\\-\\- \\-? x\n\n"},
      {"line-start markers stay text", paragraph("= - + / 1. x"), "\\= \\- \\+ \\/ 1\\. x\n\n"},
      {"the engine's other line breaks become spaces", paragraph("a\xE2\x80\xA8" "b\vc\xC2\x85" "d\xE2\x80\xA9" "e\ff\rg"),
       "a b c d e f g\n\n"},
      {"text after a call is not its argument",
       make("x(2019).y", {block(BlockKind::paragraph())}, {}, {{LinkData{"u", ""}, 0, 1}}),
       "#link(\"u\")[x];(2019)\\.y\n\n"},
      {"a url is a quoted string",
       make("x", {block(BlockKind::paragraph())}, {}, {{LinkData{"a\"b\\c", ""}, 0, 1}}),
       "#link(\"a\\\"b\\\\c\")[x];\n\n"},
      {"a link without a url is its text",
       make("x", {block(BlockKind::paragraph())}, {}, {{LinkData{"", ""}, 0, 1}}), "x\n\n"},
      {"emphasis touching letters", make("xyz", {block(BlockKind::paragraph())}, {{0, 1, {}}, {1, 2, {.bold = true}}, {2, 3, {}}}),
       "x#strong[y];z\n\n"},
      // A linked image's alternative text reaches the markup escaped.
      {"a linked image",
       make("C#]", {block(BlockKind::paragraph())}, {},
            {{ImageData{"p.png", ""}, 0, 3}, {LinkData{"u", ""}, 0, 3}}),
       "#link(\"u\")[\\[Image: C\\#\\]\\]];\n\n"},
      // Continuations stay on their block's markup line.
      {"a continued paragraph",
       make("a\n- b", {block(BlockKind::paragraph()), block(BlockKind::paragraph(), 0, true)}),
       "a \\ \\- b\n\n"},
      {"a continued numbered item keeps its list",
       make("a\nb\nc", {block(BlockKind::ordered_list_item()), block(BlockKind::ordered_list_item(), 0, true),
                        block(BlockKind::ordered_list_item())}),
       "+ a \\ b\n+ c\n"},
      {"a continued quote stays in its quote",
       make("a\nb\nc", {block(BlockKind::blockquote()), block(BlockKind::blockquote(), 0, true),
                        block(BlockKind::paragraph())}),
       "#quote(block: true)[a \\ b]\nc\n\n"},
      {"consecutive paragraph lines are paragraphs",
       make("a\nb", {block(BlockKind::paragraph()), block(BlockKind::paragraph())}), "a\n\nb\n\n"},
  };
  // The cases are independent, each with a new writer, so one failure does not hide the others.
  for (const MarkupCase& c : cases) EXPECT_EQ(body_of(c.document), c.body) << c.name;
}

// Calls the writer directly, with an image over an empty range and no text between its beginning
// and end. The label then has to come from the image's title, "Fig".
TEST(TypesetPdfWriterTest, ImagesBreaksAndPaper) {
  TypesetPdfWriter writer("us-letter", nullptr);
  const Annotation image{ImageData{"p.png", "Fig"}, 0, 0};
  ASSERT_TRUE(writer.begin_document());
  ASSERT_TRUE(writer.begin_block(block(BlockKind::table_row())));
  ASSERT_TRUE(writer.begin_cell(0));
  ASSERT_TRUE(writer.begin_annotation(image));
  ASSERT_TRUE(writer.end_annotation(image));
  ASSERT_TRUE(writer.end_cell());
  ASSERT_TRUE(writer.end_block(block(BlockKind::table_row())));
  // The table is closed in the markup before the page break is written, and the break does not
  // print the name of the next document.
  ASSERT_TRUE(writer.document_break("Two.md"));
  const std::string markup = writer.take_markup();
  EXPECT_TRUE(markup.starts_with("#set page(paper: \"us-letter\", ")) << markup;
  EXPECT_TRUE(markup.ends_with("\n\n#table(columns: 1, align: (left), [\\[Image: Fig\\]])\n\n#pagebreak()\n\n"))
      << markup;
}

TEST(TypesetPdfWriterTest, WithoutAnEngineFinishFails) {
  TypesetPdfWriter writer("a4", nullptr);
  ASSERT_TRUE(writer.begin_document());
  // Beginning a document succeeds without an engine; only finishing needs one, and it returns an
  // error with a message instead of crashing.
  const ExportBytes bytes = writer.finish();
  ASSERT_FALSE(bytes);
  EXPECT_TRUE(bytes.error().message().starts_with("PDF generation failed: "));
}

}  // namespace
}  // namespace tessary::exporting
