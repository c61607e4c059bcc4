// The HTML page: the exact output of small documents, and pages of random
// documents and of the corpus read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "export/driver.h"
#include "export/html_check.h"
#include "export/html_writer.h"
#include "export/random_export_document.h"
#include "export/recording_writer.h"
#include "markdown/from_markdown.h"
#include "support/temporary_folder.h"
#include "support/test_requirements.h"

namespace tessary::exporting {
namespace {

using document::Annotation;
using document::Block;
using document::BlockKind;
using document::ImageData;
using document::InlineSpan;
using document::InlineStyle;
using document::LinkData;
using document::ParsedDocument;

// Checks the HTML writer against exact output for small documents, and by reading the page back
// for large or random ones. Reading back uses read_page, which tells whether the tags nest and
// what text the page shows; visible_text works out the same text from a second walk over a
// RecordingWriter. Both are compared without white space, because the page has line feeds between
// its elements that are not in the document. xmllint then checks the markup independently.
constexpr std::string_view HEAD = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n";
// HEAD and TAIL have to match the writer's output byte for byte, because body_of cuts the page by
// their sizes.
constexpr std::string_view TAIL = "</body>\n</html>\n";

Block block(BlockKind kind, std::uint8_t depth = 0, bool continuation = false, bool space_after = false) {
  return {std::move(kind), depth, continuation, space_after};
}

ParsedDocument make(std::string text, std::vector<Block> blocks, std::vector<InlineSpan> spans = {},
                    std::vector<Annotation> annotations = {}) {
  // Gives text without spans a single plain one over all its bytes. It has to come before the
  // return, which moves the text away.
  if (spans.empty() && !text.empty()) spans.push_back({0, text.size(), {}});
  return {std::move(text), std::move(blocks), std::move(spans), std::move(annotations), std::nullopt};
}

std::string page_of(const ParsedDocument& document) {
  HtmlWriter writer;
  ExportBytes bytes = export_single_document(document.text, document, writer);
  EXPECT_TRUE(bytes.has_value());
  // A failed export is reported by the check above and then goes on as an empty page, so the
  // missing value is not read.
  return bytes.value_or("");
}

// The page between the head and the tail.
std::string body_of(const ParsedDocument& document) {
  const std::string page = page_of(document);
  EXPECT_TRUE(page.starts_with(HEAD));
  EXPECT_TRUE(page.ends_with(TAIL));
  // The checks above do not stop the function. On a page shorter than the head and tail together,
  // the length below would wrap around to a huge number, so the page is returned whole and the
  // comparison shows it.
  if (page.size() < HEAD.size() + TAIL.size()) return page;
  return page.substr(HEAD.size(), page.size() - HEAD.size() - TAIL.size());
}

// The body leaves out HEAD and TAIL, which body_of checks and removes.
struct PageCase {
  const char* name;
  ParsedDocument document;
  std::string body;
};

// An inner list stands inside the item above it, so that item's end tag waits until the depth
// falls: in "a\nb\nc" the paragraph c closes both lists. An image's text goes into its alt
// attribute, so styles within it have no place to be written. For bold starting inside a link, "ab
// c" has the link at 0 to 2 and bold at 1 to 4: at 2 the link can close only after the strong
// inside it, which then opens again for " c".
TEST(HtmlWriterTest, WritesEachLineAsItsElement) {
  constexpr InlineStyle BOLD{.bold = true};
  constexpr InlineStyle ITALIC{.italic = true};
  const PageCase cases[] = {
      {"heading and paragraph",
       make("Title\nText", {block(BlockKind::heading(1)), block(BlockKind::paragraph())}),
       "<h1>Title</h1>\n<p>Text</p>\n"},
      {"text is escaped", make("Tom & Jerry's <b> \"q\"", {block(BlockKind::paragraph())}),
       "<p>Tom &amp; Jerry's &lt;b&gt; &quot;q&quot;</p>\n"},
      {"a link with a title",
       make("x", {block(BlockKind::paragraph())}, {}, {{LinkData{"a.html", "T"}, 0, 1}}),
       "<p><a href=\"a.html\" title=\"T\">x</a></p>\n"},
      {"a link without a title", make("x", {block(BlockKind::paragraph())}, {}, {{LinkData{"a&b\"", ""}, 0, 1}}),
       "<p><a href=\"a&amp;b&quot;\">x</a></p>\n"},
      {"an image's alternative text is an escaped attribute",
       make("A < B", {block(BlockKind::paragraph())}, {}, {{ImageData{"p.png", ""}, 0, 5}}),
       "<p><img src=\"p.png\" alt=\"A &lt; B\"></p>\n"},
      {"nested lists close in order",
       make("a\nb\nc", {block(BlockKind::unordered_list_item()), block(BlockKind::unordered_list_item(), 1),
                        block(BlockKind::paragraph())}),
       "<ul>\n<li>a<ul>\n<li>b</li>\n</ul>\n</li>\n</ul>\n<p>c</p>\n"},
      {"a table with its header",
       make("a\tb\nc\td\ne", {block(BlockKind::table_row()), block(BlockKind::table_row()), block(BlockKind::paragraph())}),
       "<table>\n<thead>\n<tr><th>a</th><th>b</th></tr>\n</thead>\n<tbody>\n<tr><td>c</td><td>d</td></tr>\n"
       "</tbody>\n</table>\n<p>e</p>\n"},
      {"bold and highlighted then plain",
       make("ab", {block(BlockKind::paragraph())}, {{0, 1, {.bold = true, .highlight = true}}, {1, 2, {}}}),
       "<p><mark><strong>a</strong></mark>b</p>\n"},
      {"a scene break", make("", {block(BlockKind::scene_break())}),
       "<p class=\"scene-break\" style=\"text-align:center\">* * *</p>\n"},
      // Elements always nest: an element that closes takes the ones opened
      // inside it along, and those that still hold open again.
      {"bold italic then italic",
       make("ab", {block(BlockKind::paragraph())}, {{0, 1, {.bold = true, .italic = true}}, {1, 2, ITALIC}}),
       "<p><strong><em>a</em></strong><em>b</em></p>\n"},
      {"a link ending with the bold around it",
       make("x y z", {block(BlockKind::paragraph())}, {{0, 3, BOLD}, {3, 5, {}}}, {{LinkData{"u", ""}, 2, 3}}),
       "<p><strong>x <a href=\"u\">y</a></strong> z</p>\n"},
      {"bold starting inside a link",
       make("ab c", {block(BlockKind::paragraph())}, {{0, 1, {}}, {1, 4, BOLD}}, {{LinkData{"u", ""}, 0, 2}}),
       "<p><a href=\"u\">a<strong>b</strong></a><strong> c</strong></p>\n"},
      {"styles inside an image's alternative text write nothing",
       make("AB", {block(BlockKind::paragraph())}, {{0, 1, BOLD}, {1, 2, {}}}, {{ImageData{"p.png", "T"}, 0, 2}}),
       "<p><img src=\"p.png\" alt=\"AB\" title=\"T\"></p>\n"},
      // Items of one depth share their list, so numbers count on.
      {"ordered items share one list",
       make("a\nb", {block(BlockKind::ordered_list_item()), block(BlockKind::ordered_list_item())}),
       "<ol>\n<li>a</li>\n<li>b</li>\n</ol>\n"},
      {"a change of kind starts another list",
       make("a\nb", {block(BlockKind::unordered_list_item()), block(BlockKind::ordered_list_item())}),
       "<ul>\n<li>a</li>\n</ul>\n<ol>\n<li>b</li>\n</ol>\n"},
      {"a continuation stays in its paragraph",
       make("a\nb", {block(BlockKind::paragraph()), block(BlockKind::paragraph(), 0, true)}),
       "<p>a<br>b</p>\n"},
      {"a continued list item",
       make("a\nb\nc", {block(BlockKind::ordered_list_item()), block(BlockKind::ordered_list_item(), 0, true),
                        block(BlockKind::ordered_list_item())}),
       "<ol>\n<li>a<br>b</li>\n<li>c</li>\n</ol>\n"},
      {"a continued quote",
       make("a\nb", {block(BlockKind::blockquote()), block(BlockKind::blockquote(), 0, true)}),
       "<blockquote><p>a<br>b</p></blockquote>\n"},
      // A row that the walk takes for a new table's first (a skipped empty
      // line between) joins the open table without a second header end.
      {"rows across a skipped line keep one header",
       make("a\n\nb", {block(BlockKind::table_row()), block(BlockKind::paragraph()), block(BlockKind::table_row())}),
       "<table>\n<thead>\n<tr><th>a</th></tr>\n</thead>\n<tbody>\n<tr><td>b</td></tr>\n</tbody>\n</table>\n"},
  };
  // Compares whole strings, so line feeds between elements count as much as the tags.
  for (const PageCase& c : cases) EXPECT_EQ(body_of(c.document), c.body) << c.name;
}

// Calls the writer directly instead of through the walk, so the test itself has to keep the order:
// begin_document first, each begin matched by its end, finish last.
TEST(HtmlWriterTest, ImagesWithoutTextAndDocumentBreaks) {
  HtmlWriter writer;
  // The range is empty and no text call comes between begin and end, yet the image is still
  // written, with an empty alt.
  const Annotation image{ImageData{"p.png", ""}, 0, 0};
  ASSERT_TRUE(writer.begin_document());
  ASSERT_TRUE(writer.begin_block(block(BlockKind::unordered_list_item())));
  ASSERT_TRUE(writer.begin_annotation(image));
  ASSERT_TRUE(writer.end_annotation(image));
  ASSERT_TRUE(writer.end_block(block(BlockKind::unordered_list_item())));
  // The list is still open at this point, and the break has to close it before the rule. The name
  // goes into an HTML comment, where two hyphens in a row could end the comment early, so the
  // second one is expected as an entity.
  ASSERT_TRUE(writer.document_break("Two--\"x\".md"));
  const ExportBytes page = writer.finish();
  ASSERT_TRUE(page);
  // Compares everything after the head, so the tail is checked as well.
  EXPECT_EQ(page->substr(HEAD.size()),
            "<ul>\n<li><img src=\"p.png\" alt=\"\"></li>\n</ul>\n<hr>\n<!-- Two-&#45;&quot;x&quot;.md -->\n" +
                std::string(TAIL));
}

// What the page should show of a document: the text of its lines outside
// images, and the scene breaks' stars.
std::string visible_text(const ParsedDocument& document) {
  testing::RecordingWriter recorder;
  EXPECT_TRUE(export_single_document(document.text, document, recorder));
  std::string text;
  // Counts the images open at the moment. Their text ends up in an attribute, which read_page
  // passes over as part of a tag, so it must not be expected here.
  int in_image = 0;
  for (const std::string& call : recorder.calls) {
    if (call.starts_with("begin_annotation image")) ++in_image;
    if (call.starts_with("end_annotation image")) --in_image;
    // Drops the five characters of "text " and keeps the piece.
    if (call.starts_with("text ") && in_image == 0) text += call.substr(5);
    // A scene break has no text of its own in the document, but the page shows "* * *", which is
    // "***" once the spaces are gone. One that continues a line adds no stars.
    if (call.starts_with("begin SceneBreak") && !call.ends_with("cont")) text += "***";
  }
  return testing::without_white_space(text);
}

// xmllint's complaints about a page, one a line, apart from the mark element
// its HTML parser does not know.
std::vector<std::string> xmllint_complaints(const std::string& page) {
  testing::TemporaryFolder folder;
  testing::write_text_file(folder / "page.html", page);
  // xmllint writes its complaints to standard error and popen reads only standard output, so the
  // two are joined. With --noout the page itself is not printed among them.
  const std::string command = "xmllint --html --noout '" + (folder / "page.html").string() + "' 2>&1";
  std::vector<std::string> complaints;
  FILE* pipe = ::popen(command.c_str(), "r");
  // Returned as a complaint, so a test that expects an empty list fails instead of passing without
  // a check.
  if (!pipe) return {"cannot run xmllint"};
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string text(line);
    // Other lines, such as the piece of the page xmllint quotes under a complaint, are passed
    // over.
    if (text.find("error") != std::string::npos && text.find("Tag mark invalid") == std::string::npos) {
      complaints.push_back(text);
    }
  }
  ::pclose(pipe);
  return complaints;
}

// The tool is asked for before the first round, so the reading back also depends on it, although
// only some rounds run it.
TEST(HtmlWriterTest, RandomDocumentsGivePagesThatNestAndShowTheirText) {
  TESSARY_REQUIRE_OR_SKIP(testing::tool_available("xmllint"), "xmllint is not installed");
  std::mt19937_64 random(20261218);
  for (int round = 0; round < 400; ++round) {
    const ParsedDocument document = testing::random_export_document(random, 1 + random() % 14);
    const std::string page = page_of(document);
    const testing::PageReading reading = testing::read_page(page);
    // Stops here on bad nesting, because read_page then returns only the text up to the problem
    // and the comparison below would mean little.
    ASSERT_TRUE(reading.balanced) << reading.problem << "\n" << page;
    // The two sides are found separately: one from the finished page with its entities decoded,
    // the other from the recorded calls.
    EXPECT_EQ(testing::without_white_space(reading.text), visible_text(document)) << page;
    // Each check starts a process, so only rounds 0, 20, 40 and so on to 380 run it: 20 of the
    // 400.
    if (round % 20 == 0) {
      EXPECT_EQ(xmllint_complaints(page), std::vector<std::string>{}) << page;
    }
  }
}

TEST(HtmlWriterTest, TheCorpusGivesAPageThatNestsAndShowsItsText) {
  TESSARY_REQUIRE_OR_SKIP(testing::tool_available("xmllint"), "xmllint is not installed");
  // Here the blocks, spans and annotations come from the Markdown reader instead of being built by
  // the test, in one document far longer than the random ones.
  const ParsedDocument document = markdown::from_markdown(corpus::generate_novel({.words = 30000}));
  const std::string page = page_of(document);
  const testing::PageReading reading = testing::read_page(page);
  ASSERT_TRUE(reading.balanced) << reading.problem;
  // Reads the page and walks the document a second time, so text lost, doubled or moved anywhere
  // in the novel shows up as a difference.
  EXPECT_EQ(testing::without_white_space(reading.text), visible_text(document));
  EXPECT_EQ(xmllint_complaints(page), std::vector<std::string>{});
}

}  // namespace
}  // namespace tessary::exporting
