// The Word writer's model for the walk's calls, and its packages: numbering,
// styles, schema order and text for random documents and the corpus.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "export/docx/xml.h"
#include "export/docx_check.h"
#include "export/docx_model.h"
#include "export/docx_writer.h"
#include "export/driver.h"
#include "export/random_export_document.h"
#include "export/recording_writer.h"
#include "markdown/from_markdown.h"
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

// Makes the record for one line of text; the lines of a document and its blocks pair up in order.
Block block(BlockKind kind, std::uint8_t depth = 0, bool continuation = false, bool space_after = false) {
  return {std::move(kind), depth, continuation, space_after};
}

// Builds a document from text whose lines are split by line feeds and whose table cells are split
// by tabs. Offsets in spans and annotations count bytes of the whole text, the end excluded: 4 to
// 8 in "abcdefgh" is "efgh".
ParsedDocument make(std::string text, std::vector<Block> blocks, std::vector<InlineSpan> spans = {},
                    std::vector<Annotation> annotations = {}) {
  // Without spans the whole text becomes one plain span, so a case lists spans just when it tests
  // styles. Empty text gets none.
  if (spans.empty() && !text.empty()) spans.push_back({0, text.size(), {}});
  return {std::move(text), std::move(blocks), std::move(spans), std::move(annotations), std::nullopt};
}

// Runs the real export up to the packing step and returns the model that the packer was given.
docx::Document model_of(const std::vector<ParsedDocument>& documents) {
  // Declared before the writer because the writer's packer function points back into this object.
  testing::CapturingPacker packer;
  DocxWriter writer(packer.packer());
  std::vector<NamedDocument> named;
  for (std::size_t i = 0; i < documents.size(); ++i) named.push_back({"Doc" + std::to_string(i) + ".md", documents[i]});
  // The result can equal "packed" when the export succeeded and handed on what the capturing
  // packer returned. It is an EXPECT because gtest's ASSERT macros cannot be used in a function
  // that returns a value.
  EXPECT_EQ(export_documents(named, writer), ExportBytes("packed"));
  return packer.captured;
}

std::vector<std::string> body_of(const std::vector<ParsedDocument>& documents) {
  return testing::describe_body(model_of(documents));
}

// Names the order of the flags for the cases below: bold, italic, code, strike, highlight.
InlineStyle style(bool bold, bool italic, bool code = false, bool strike = false, bool highlight = false) {
  return {bold, italic, code, strike, highlight};
}

// Each case goes through the export driver and the writer, and the model is compared as strings.
// One string stands for one body item, so lines that join into one paragraph or one table give
// fewer strings than blocks.
TEST(DocxWriterTest, BuildsTheModelOfEachKindOfLine) {
  struct Row {
    std::string name;
    std::vector<ParsedDocument> documents;
    std::vector<std::string> body;
  };
  // The cases fix the writer's limits as well as its plain output. Heading 9 falls back to
  // Heading6, and a bullet at depth 12 to level 8, the last of nine. A quote is indented by 720
  // for each depth counted from one, so depth 1 gives 1440. Space after sets sp=a200 in place of
  // the rule's own b120a120. An empty line between table rows gives no paragraph and leaves them
  // in one table.
  const std::vector<Row> rows = {
      {"one line", {make("Hello", {block(BlockKind::paragraph())})}, {"P{r'Hello'}"}},
      {"styles",
       {make("abcdefghij", {block(BlockKind::paragraph())},
             {{0, 2, style(true, true)}, {2, 4, style(false, false, true, false, true)}, {4, 6, style(false, false, false, true)},
              {6, 10, {}}})},
       {"P{r[b,i]'ab' r[font=Courier New,hl=yellow]'cd' r[strike]'ef' r'ghij'}"}},
      {"continuations",
       {make("a\nb\nc", {block(BlockKind::paragraph()), block(BlockKind::paragraph(), 0, true),
                         block(BlockKind::paragraph(), 0, true)})},
       {"P{r'a' br r'b' br r'c'}"}},
      {"heading levels, clamped",
       {make("x\ny\nz", {block(BlockKind::heading(2)), block(BlockKind::heading(6)), block(BlockKind::heading(9))})},
       {"P(style=Heading2){r'x'}", "P(style=Heading6){r'y'}", "P(style=Heading6){r'z'}"}},
      {"rule and scene break",
       {make("\n", {block(BlockKind::horizontal_rule()), block(BlockKind::scene_break())})},
       {"P(sp=b120a120){}", "P(jc=center){r'* * *'}"}},
      {"space after replaces the kind's spacing",
       {make("\nq", {block(BlockKind::horizontal_rule(), 0, false, true), block(BlockKind::blockquote(), 1, false, true)})},
       {"P(sp=a200){}", "P(sp=a200 ind=l1440){r'q'}"}},
      {"quote and code",
       {make("q\nc", {block(BlockKind::blockquote()), block(BlockKind::code_block("cpp"))})},
       {"P(ind=l720){r'q'}", "P{r'c'}"}},
      {"bullets, nested, and deeper than the last level",
       {make("a\nb\nc", {block(BlockKind::unordered_list_item()), block(BlockKind::unordered_list_item(), 1),
                         block(BlockKind::unordered_list_item(), 12)})},
       {"P(num=1/0){r'a'}", "P(num=1/1){r'b'}", "P(num=1/8){r'c'}"}},
      {"two documents",
       {make("a", {block(BlockKind::paragraph())}), make("b", {block(BlockKind::paragraph())})},
       {"P{r'a'}", "P(sp=b240a240){r}", "P{r'b'}"}},
      {"a table row",
       {make("a\tb", {block(BlockKind::table_row())})},
       {"T{[P{r'a'}|P{r'b'}]}"}},
      {"an empty cell",
       {make("a\t", {block(BlockKind::table_row())})},
       {"T{[P{r'a'}|P{}]}"}},
      {"a table, then a heading",
       {make("a\tb\nc\td\nH", {block(BlockKind::table_row()), block(BlockKind::table_row()), block(BlockKind::heading(1))})},
       {"T{[P{r'a'}|P{r'b'}] [P{r'c'}|P{r'd'}]}", "P(style=Heading1){r'H'}"}},
      {"two tables across a skipped empty line are one",
       {make("a\n\nb", {block(BlockKind::table_row()), block(BlockKind::paragraph()), block(BlockKind::table_row())})},
       {"T{[P{r'a'}] [P{r'b'}]}"}},
      {"a table ending each document",
       {make("a", {block(BlockKind::table_row())}), make("b", {block(BlockKind::table_row())})},
       {"T{[P{r'a'}]}", "P(sp=b240a240){r}", "T{[P{r'b'}]}"}},
      {"a link on the last four characters",
       {make("abcdefgh", {block(BlockKind::paragraph())}, {}, {{LinkData{"https://x.org", ""}, 4, 8}})},
       {"P{r'abcd' link(https://x.org){r'efgh'}}"}},
      {"an image: its url, then its text",
       {make("alt", {block(BlockKind::paragraph())}, {{0, 3, style(true, false)}}, {{ImageData{"p.png", ""}, 0, 3}})},
       {"P{r[b]'p.png' r[b]'alt'}"}},
      // Overlapping links keep all their text, each run in the link begun
      // last around it.
      {"overlapping links",
       {make("abcdef", {block(BlockKind::paragraph())}, {}, {{LinkData{"A", ""}, 0, 4}, {LinkData{"B", ""}, 2, 6}})},
       {"P{link(A){r'ab'} link(B){r'cd' r'ef'}}"}},
      {"a link inside a link",
       {make("abcdef", {block(BlockKind::paragraph())}, {}, {{LinkData{"A", ""}, 0, 6}, {LinkData{"B", ""}, 2, 4}})},
       {"P{link(A){r'ab'} link(B){r'cd'} link(A){r'ef'}}"}},
      {"a link in a cell",
       {make("a\tbc", {block(BlockKind::table_row())}, {}, {{LinkData{"u", ""}, 2, 4}})},
       {"T{[P{r'a'}|P{link(u){r'bc'}}]}"}},
      // A continuation right after a table row finds no paragraph open: its
      // line opens one of its kind, its text and its link kept.
      {"a continuation after a table row",
       {make("a\tb\ntail link", {block(BlockKind::table_row()), block(BlockKind::paragraph(), 0, true)}, {},
             {{LinkData{"u", ""}, 9, 13}})},
       {"T{[P{r'a'}|P{r'b'}]}", "P{r'tail ' link(u){r'link'}}"}},
      {"a continued list item after a table row",
       {make("a\nb", {block(BlockKind::table_row()), block(BlockKind::unordered_list_item(), 1, true)})},
       {"T{[P{r'a'}]}", "P(num=1/1){r'b'}"}},
      {"a continuation first in the export",
       {make("x", {block(BlockKind::blockquote(), 0, true)})},
       {"P(ind=l720){r'x'}"}},
  };
  // The case's name is attached to a failure, since the compared strings alone do not tell which
  // row they come from.
  for (const Row& row : rows) EXPECT_EQ(body_of(row.documents), row.body) << row.name;
}

// The definitions do not depend on the content: they are checked on a document that holds one
// plain paragraph and no list.
TEST(DocxWriterTest, NumberingDefinesNineLevelsOfBulletsAndNumbers) {
  const docx::Document document = model_of({make("a", {block(BlockKind::paragraph())})});
  // An abort here keeps the loop below from passing on an empty list.
  ASSERT_EQ(document.abstract_numberings.size(), 2u);
  for (const docx::AbstractNumbering& numbering : document.abstract_numberings) {
    // Id 1 is the bullets and id 2 the numbers; the instances refer to these ids.
    const bool bullets = numbering.id == 1;
    EXPECT_EQ(numbering.id, bullets ? 1u : 2u);
    ASSERT_EQ(numbering.levels.size(), 9u);
    for (std::uint32_t n = 0; n < 9; ++n) {
      const docx::NumberingLevel& level = numbering.levels[n];
      EXPECT_EQ(level.start, 1u);
      EXPECT_EQ(level.format, bullets ? docx::NumberFormat::Bullet : docx::NumberFormat::Decimal);
      // In Word's level text %1 stands for the counter of the first level, so n = 0 gives "%1."
      // and n = 1 gives "%2.". Each level thus shows its own number without those of the levels
      // above.
      EXPECT_EQ(level.text, bullets ? "\u2022" : "%" + std::to_string(n + 1) + ".");
      EXPECT_EQ(level.justification, docx::Justification::Left);
      // Levels step by 720, from 720 at the first to 6480 at the ninth.
      EXPECT_EQ(level.left, 720 * (n + 1));
      EXPECT_EQ(level.hanging, 360u);
    }
  }
  // The first instance is the one for bullets. It refers to abstract numbering 1 and, unlike the
  // ordered ones, has no start value, because bullets do not count.
  EXPECT_EQ(document.numbering_instances[0], (docx::NumberingInstance{1, 1, std::nullopt, 0}));
}

// Each ordered list is a numbering instance of its own that starts at 1; an
// item continues the list at its depth only across deeper items.
TEST(DocxWriterTest, OrderedListsRestartWhereANewListBegins) {
  // Ordered items may also be continuations, which belong to the item before them and must not
  // open a new list.
  const auto ordered = [](std::uint8_t depth, bool continuation = false) {
    return block(BlockKind::ordered_list_item(), depth, continuation);
  };
  const auto bullet = [](std::uint8_t depth) { return block(BlockKind::unordered_list_item(), depth); };
  struct Row {
    std::string name;
    std::vector<ParsedDocument> documents;
    std::vector<std::string> numbering;
  };
  // Gives "instance/level" for each numbered paragraph of the body. Plain paragraphs and tables
  // are passed over, so the list can be shorter than the document.
  const auto numbers = [](const docx::Document& document) {
    std::vector<std::string> out;
    for (const auto& item : document.body) {
      if (const auto* paragraph = std::get_if<docx::Paragraph>(&item); paragraph && paragraph->properties.numbering) {
        out.push_back(std::to_string(paragraph->properties.numbering->instance) + "/" +
                      std::to_string(paragraph->properties.numbering->level));
      }
    }
    return out;
  };
  // Instance 1 belongs to the bullets, so the first ordered list is 2. In the case of the
  // shallower item, "a" opens 2 at depth 0 and "x" opens 3 at depth 1. Then "b" goes on with 2, as
  // just a deeper item came between, but it ends the list of "x", so "y" opens 4. In the case with
  // continuations, "more" joins the paragraph of "m" and adds no entry.
  const std::vector<Row> rows = {
      {"a list, a paragraph, a list",
       {make("a\nb\np\nc", {ordered(0), ordered(0), block(BlockKind::paragraph()), ordered(0)})},
       {"2/0", "2/0", "3/0"}},
      {"numbered items under bullets",
       {make("a\nx\ny\nb\nz", {bullet(0), ordered(1), ordered(1), bullet(0), ordered(1)})},
       {"1/0", "2/1", "2/1", "1/0", "3/1"}},
      {"deeper items and continuations between",
       {make("a\nn\nm\nmore\nb", {ordered(0), bullet(1), ordered(2), ordered(2, true), ordered(0)})},
       {"2/0", "1/1", "3/2", "2/0"}},
      {"a bullet at the same depth ends the list",
       {make("a\nb\nc", {ordered(0), bullet(0), ordered(0)})},
       {"2/0", "1/0", "3/0"}},
      {"a shallower item ends the list",
       {make("a\nx\nb\ny", {ordered(0), ordered(1), ordered(0), ordered(1)})},
       {"2/0", "3/1", "2/0", "4/1"}},
      {"a table row ends the list",
       {make("a\nt\nb", {ordered(0), block(BlockKind::table_row()), ordered(0)})},
       {"2/0", "3/0"}},
      {"a document break ends the list",
       {make("a", {ordered(0)}), make("b", {ordered(0)})},
       {"2/0", "3/0"}},
  };
  for (const Row& row : rows) {
    const docx::Document document = model_of(row.documents);
    EXPECT_EQ(numbers(document), row.numbering) << row.name;
    // Every ordered instance starts each of its nine levels at 1.
    for (std::size_t i = 1; i < document.numbering_instances.size(); ++i) {
      // Ids follow the position in the list: index 1 holds id 2, index 2 holds id 3. The loop
      // starts at 1 to pass over the bullets' instance, and the 2 is the abstract numbering for
      // numbers.
      EXPECT_EQ(document.numbering_instances[i],
                (docx::NumberingInstance{static_cast<std::uint32_t>(i + 1), 2, 1, 9}))
          << row.name;
    }
  }
}

// What the walk told the writer, as the text each paragraph should show:
// forbidden characters dropped, a scene break's stars, an image's url
// before its text, and one empty paragraph between documents.
std::vector<std::string> expected_paragraph_texts(const std::vector<ParsedDocument>& documents) {
  // Works from the calls noted by a recording writer, not from the Word writer's output. Both are
  // driven by the same walk, so a difference between this result and the package points to the
  // Word writer or the packer.
  testing::RecordingWriter recording;
  std::vector<NamedDocument> named;
  for (const ParsedDocument& document : documents) named.push_back({"d.md", document});
  EXPECT_TRUE(export_documents(named, recording));
  std::vector<std::string> paragraphs;
  // True while there is a paragraph that can take text. Table rows, the end of a cell and document
  // breaks clear it.
  bool open = false;
  for (const std::string& call : recording.calls) {
    if (call.starts_with("begin ")) {
      const bool continuation = call.ends_with(" cont");
      // A continuation adds to the open paragraph, and its line break adds no character to the
      // expected text. With no paragraph open it falls through and starts one, as after a table
      // row or at the start of the export.
      if (continuation && open) continue;
      // The row itself is no paragraph. Its cells bring their own, one each, even when a cell is
      // empty.
      if (call.starts_with("begin TableRow")) {
        open = false;
        continue;
      }
      paragraphs.emplace_back(call.starts_with("begin SceneBreak") ? "* * *" : "");
      open = true;
    } else if (call.starts_with("cell ")) {
      paragraphs.emplace_back();
      open = true;
    } else if (call == "end_cell") {
      open = false;
    } else if (call.starts_with("break ")) {
      paragraphs.emplace_back();
      // The paragraph between documents must stay empty, so it is closed at once, and a
      // continuation that begins the next document gets a paragraph of its own.
      open = false;
    } else if (call.starts_with("text ") && open) {
      // 5 is the length of "text "; what follows is the text as recorded. Text that arrives with
      // no paragraph open is left out.
      paragraphs.back() += docx::without_forbidden_characters(call.substr(5));
    } else if (call.starts_with("begin_annotation image ") && open) {
      // The prefix is 23 characters long and the rest is taken as the url. As the annotation
      // begins before its text is written, the url comes first.
      paragraphs.back() += docx::without_forbidden_characters(call.substr(23));
    }
  }
  return paragraphs;
}

// Unpacks the bytes and checks every part: xmllint, the schema's order and
// each paragraph's text.
void check_package(const std::vector<ParsedDocument>& documents, const std::string& bytes, bool run_xmllint) {
  // A failed ASSERT leaves just this function, not the test that called it, so a caller's later
  // steps still run.
  const testing::UnpackedPackage package = testing::unpack(bytes);
  ASSERT_EQ(package.problem, "");
  for (const auto& [name, xml] : package.parts) {
    // The caller decides on xmllint, while parsing and the schema order are checked for each part
    // in any case.
    if (run_xmllint) {
      EXPECT_EQ(testing::xmllint_complaints(xml), "") << name;
    }
    const auto root = testing::parse_xml(xml);
    ASSERT_TRUE(root) << name;
    EXPECT_EQ(testing::schema_order_problem(*root), "") << name;
  }
  const auto root = testing::parse_xml(package.parts.at("word/document.xml"));
  std::vector<std::string> texts;
  for (const testing::XmlElement* paragraph : root->all("w:p")) texts.push_back(paragraph->run_text());
  // Paragraphs are read in document order, those in table cells included, and compared as whole
  // lists. A lost, extra or misplaced empty paragraph therefore fails too.
  EXPECT_EQ(texts, expected_paragraph_texts(documents));
}

std::string packed(const std::vector<ParsedDocument>& documents) {
  // Created without a packer argument, unlike in model_of, so the result is a real package.
  DocxWriter writer;
  std::vector<NamedDocument> named;
  for (const ParsedDocument& document : documents) named.push_back({"d.md", document});
  ExportBytes bytes = export_documents(named, writer);
  // The message is built just when the check fails, which is what makes the call to error() valid:
  // an expected that holds a value has no error to read.
  EXPECT_TRUE(bytes.has_value()) << bytes.error().debug_form();
  // After a failure the caller gets an empty string, and the test goes on with the failure noted.
  return bytes.value_or("");
}

// For tests that open the packed bytes; the tests on the model above run without these tools.
class DocxWriterPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSARY_REQUIRE_OR_SKIP(testing::tool_available("unzip"), "unzip is not installed");
    TESSARY_REQUIRE_OR_SKIP(testing::tool_available("xmllint"), "xmllint is not installed");
  }
};

TEST_F(DocxWriterPackageTest, RandomDocumentsKeepTheirTextInSchemaOrder) {
  // The export alphabet with what XML forbids or must escape.
  const std::string alphabet = std::string(testing::EXPORT_ALPHABET) + "\x01\x0B\x1F<&>\"\xEF\xBF\xBE\xEF\xBF\xBF";
  // The standard fixes this engine's sequence, so the seed gives the same numbers on each run. A
  // draw added or removed in the loop changes the documents of the rounds after it.
  std::mt19937_64 random(20261218);
  for (int round = 0; round < 60; ++round) {
    std::vector<ParsedDocument> documents;
    // One to three documents, so that breaks between documents come up as well as single exports.
    const std::size_t count = 1 + random() % 3;
    for (std::size_t i = 0; i < count; ++i) {
      documents.push_back(testing::random_export_document(random, 1 + random() % 14, alphabet));
    }
    const std::string bytes = packed(documents);
    // Adds the round to failures reported inside check_package, which does not know it.
    SCOPED_TRACE("round " + std::to_string(round));
    // xmllint runs in rounds 0, 10, 20, 30, 40 and 50, so 6 of the 60; the other checks run in
    // each round.
    check_package(documents, bytes, round % 10 == 0);
  }
}

TEST_F(DocxWriterPackageTest, TheCorpusKeepsItsTextAndItsLinks) {
  const ParsedDocument corpus = markdown::from_markdown(corpus::generate_novel({.words = 30000}));
  const std::string bytes = packed({corpus});
  check_package({corpus}, bytes, true);
  // Each link's text stands inside its hyperlink.
  const testing::UnpackedPackage package = testing::unpack(bytes);
  const auto root = testing::parse_xml(package.parts.at("word/document.xml"));
  std::vector<std::string> link_texts;
  // Expects one hyperlink element for each link. That holds for links that do not overlap: the
  // case "a link inside a link" above shows the outer one split in two.
  for (const testing::XmlElement* link : root->all("w:hyperlink")) link_texts.push_back(link->run_text());
  std::vector<std::string> expected;
  for (const Annotation& annotation : corpus.annotations) {
    if (std::holds_alternative<LinkData>(annotation.kind)) {
      // Start and end are byte offsets into the whole text, so their difference is the length. The
      // order of the annotations must be that of the links in the document for the lists to match.
      expected.push_back(corpus.text.substr(annotation.start, annotation.end - annotation.start));
    }
  }
  // Two empty lists would be equal, so the corpus must hold at least one link for the comparison
  // to mean anything.
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(link_texts, expected);
  // Exported twice, the same bytes.
  EXPECT_EQ(packed({corpus}), bytes);
}

TEST_F(DocxWriterPackageTest, StylesAndNumberingAreComplete) {
  const testing::UnpackedPackage package = testing::unpack(packed({make("a", {block(BlockKind::paragraph())})}));
  ASSERT_EQ(package.problem, "");
  // Six parts, as this export has no headers. The numbering part is there although the document
  // has no list.
  EXPECT_EQ(package.names,
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                      "word/_rels/document.xml.rels", "word/styles.xml", "word/numbering.xml"}));
  const auto numbering = testing::parse_xml(package.parts.at("word/numbering.xml"));
  ASSERT_TRUE(numbering);
  const std::vector<const testing::XmlElement*> abstracts = numbering->all("w:abstractNum");
  ASSERT_EQ(abstracts.size(), 2u);
  for (const testing::XmlElement* abstract : abstracts) {
    // Checked again on the XML, after the model test above, so that a level or indent lost in
    // packing is found.
    const std::vector<const testing::XmlElement*> levels = abstract->all("w:lvl");
    ASSERT_EQ(levels.size(), 9u);
    for (std::size_t n = 0; n < levels.size(); ++n) {
      EXPECT_EQ(levels[n]->attribute("w:ilvl"), std::to_string(n));
      EXPECT_EQ(levels[n]->child("w:pPr")->child("w:ind")->attribute("w:left"), std::to_string(720 * (n + 1)));
    }
  }
  const auto styles = testing::parse_xml(package.parts.at("word/styles.xml"));
  ASSERT_TRUE(styles);
  std::vector<std::string> defaults;
  // Points into the styles tree parsed above, which must outlive the map.
  std::map<std::string, const testing::XmlElement*> by_id;
  for (const testing::XmlElement* style : styles->all("w:style")) {
    by_id[style->attribute("w:styleId")] = style;
    // The type is checked too, because Word allows one default for each type of style, and a
    // default character style must not be counted here.
    if (style->attribute("w:default") == "1" && style->attribute("w:type") == "paragraph") {
      defaults.push_back(style->attribute("w:styleId"));
    }
  }
  EXPECT_EQ(defaults, std::vector<std::string>{"Normal"});
  // Word gives sizes in half-points, so 32 is 16 pt and 22 is 11 pt. Levels 5 and 6 share the
  // smallest size.
  const std::string sizes[] = {"32", "28", "26", "24", "22", "22"};
  for (int level = 1; level <= 6; ++level) {
    // Indexing puts a null pointer in the map for a missing id, which the next check then reports
    // with the level, where at() would throw.
    const testing::XmlElement* heading = by_id["Heading" + std::to_string(level)];
    ASSERT_NE(heading, nullptr) << level;
    // Word knows its built-in headings by the name "heading 1" in lower case, while paragraphs
    // refer to the id Heading1. Both spellings have to stay as they are.
    EXPECT_EQ(heading->child("w:name")->attribute("w:val"), "heading " + std::to_string(level));
    EXPECT_NE(heading->child("w:rPr")->child("w:b"), nullptr);
    EXPECT_EQ(heading->child("w:rPr")->child("w:sz")->attribute("w:val"), sizes[level - 1]);
    // Outline levels count from zero: Heading1 has 0 and Heading6 has 5.
    EXPECT_EQ(heading->child("w:pPr")->child("w:outlineLvl")->attribute("w:val"), std::to_string(level - 1));
  }
}

}  // namespace
}  // namespace tessary::exporting
