// The standard manuscript: its fields from the settings and the title, the
// title page, the body's formatting, the running header and the package.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "export/docx_check.h"
#include "export/docx_model.h"
#include "export/driver.h"
#include "export/shunn_fields.h"
#include "export/shunn_writer.h"
#include "markdown/from_markdown.h"
#include "support/test_requirements.h"

namespace tessary::exporting {
namespace {

// The rows sit on both sides of each change of rounding step. 1,449 goes to the nearest 100, 1,749
// to the nearest 500 (the nearest 100 would be 1,700) and 20,499 to the nearest 1,000. Exact
// halves round up, as 50 and 20,500 show.
TEST(ShunnFieldsTest, RoundsTheWordCount) {
  const std::pair<std::uint32_t, std::string> rows[] = {
      {0, "about 0 words"},           {49, "about 0 words"},          {50, "about 100 words"},
      {1449, "about 1,400 words"},    {1450, "about 1,500 words"},    {1749, "about 1,500 words"},
      {1750, "about 2,000 words"},    {19749, "about 19,500 words"},  {19750, "about 20,000 words"},
      {20499, "about 20,000 words"},  {20500, "about 21,000 words"},  {123456, "about 123,000 words"},
      {1234567, "about 1,235,000 words"},
      // The halfway sum passes 32 bits.
      {std::numeric_limits<std::uint32_t>::max(), "about 4,294,967,000 words"},
      {std::numeric_limits<std::uint32_t>::max() - 200, "about 4,294,967,000 words"},
  };
  // The count is printed on failure because neighbouring rows can expect the same line.
  for (const auto& [count, line] : rows) EXPECT_EQ(word_count_line(count), line) << count;
}

TEST(ShunnFieldsTest, TakesTheTitlesKeyword) {
  // The keyword is the first word that is not an article, in capitals and without the punctuation
  // around it; the hyphen inside "my-novel" stays. A title made only of articles is used whole.
  // The sharp s row needs one letter to become two, and its literal is split because the "e" would
  // otherwise be read as part of the hex escape. The last titled row is separated by ideographic
  // spaces, so splitting at ASCII blanks alone would fail it.
  const std::pair<std::string, std::string> rows[] = {
      {"The Long Night", "LONG"},
      {"A Tale", "TALE"},
      {"\xE2\x80\x9CHello,\xE2\x80\x9D she said", "HELLO"},
      {"the", "THE"},
      {"The An A", "THE AN A"},
      {"my-novel", "MY-NOVEL"},
      {"stra\xC3\x9F" "e", "STRASSE"},
      {"  \xE2\x80\x94 An \xC3\xA9t\xC3\xA9!", "\xC3\x89T\xC3\x89"},
      {"1984", "1984"},
      {"\xE3\x80\x80The\xE3\x80\x80Ni\xC3\xB1o", "NI\xC3\x91O"},
      {"", ""},
  };
  for (const auto& [title, keyword] : rows) EXPECT_EQ(title_keyword(title), keyword) << title;
}

TEST(ShunnFieldsTest, ReadsTheAuthorAndTheContactLines) {
  // One set of settings and an optional title, followed by the fields expected from them. `name`
  // only labels failures.
  struct Row {
    std::string name;
    settings::Settings settings;
    std::optional<std::string> title;
    std::string byline;
    std::string surname;
    std::vector<std::string> contact_lines;
    std::string manuscript_title;
  };
  // The settings build on one another by copying, so the author's name and its outer spaces carry
  // over into the pen name and contact cases.
  settings::Settings three_words;
  three_words.author_name = "  Mary Ann Evans ";
  settings::Settings pen_name = three_words;
  // A pen name changes only the byline. The surname and the first contact line still come from the
  // author's name, as the expected rows show.
  pen_name.pen_name = " George Eliot ";
  settings::Settings blank_pen_name = three_words;
  blank_pen_name.pen_name = "   ";
  settings::Settings contact = three_words;
  // Mixes both line endings, inner padding and a trailing blank line. The address has to come out
  // as two trimmed lines, "12 High Street" and "Lowtown", with no empty line after them.
  contact.contact_address = "12 High Street\r\n Lowtown \n\n";
  contact.contact_phone = " 555 0100 ";
  contact.contact_email = "mae@example.org";
  // Values that are present but blank must give the same result as values that are absent.
  settings::Settings blank_contact;
  blank_contact.contact_phone = " ";
  blank_contact.contact_email = "";
  const std::vector<Row> rows = {
      {"three words", three_words, "The Mill", "Mary Ann Evans", "Evans", {"Mary Ann Evans"}, "The Mill"},
      {"pen name", pen_name, "The Mill", "George Eliot", "Evans", {"Mary Ann Evans"}, "The Mill"},
      {"blank pen name", blank_pen_name, "The Mill", "Mary Ann Evans", "Evans", {"Mary Ann Evans"}, "The Mill"},
      {"contact lines", contact, "The Mill",  "Mary Ann Evans", "Evans",
       {"Mary Ann Evans", "12 High Street", "Lowtown", "555 0100", "mae@example.org"}, "The Mill"},
      {"nothing set", {}, std::nullopt, "", "", {}, "Folder Name"},
      {"blank values", blank_contact, "   ", "", "", {}, "Folder Name"},
  };
  for (const Row& row : rows) {
    // The folder name is the fallback for a missing or blank title and is passed with spaces
    // around it to show that it is trimmed as well.
    const ShunnFields fields = shunn_fields(row.settings, row.title, " Folder Name ", 7);
    EXPECT_EQ(fields.byline, row.byline) << row.name;
    EXPECT_EQ(fields.surname, row.surname) << row.name;
    EXPECT_EQ(fields.contact_lines, row.contact_lines) << row.name;
    EXPECT_EQ(fields.title, row.manuscript_title) << row.name;
    // The keyword is compared with that of the expected title, so it has to follow the fallback to
    // the folder name too.
    EXPECT_EQ(fields.keyword, title_keyword(row.manuscript_title)) << row.name;
    // The count is kept exact in the fields; rounding belongs to `word_count_line`.
    EXPECT_EQ(fields.word_count, 7u);
  }
}

TEST(ShunnFieldsTest, TheWordCountOfDocumentsSaturates) {
  const std::vector<NamedDocument> documents = {{"a.md", markdown::from_markdown("one two three")},
                                                {"b.md", markdown::from_markdown("don't stop")}};
  // The sum runs over all documents, and the apostrophe does not split a word: 3 + 2 = 5.
  EXPECT_EQ(total_word_count(documents), 5u);
}

// The byline and the surname come from different names on purpose, so a writer that mixed them up
// would fail. The count 1450 is a rounding boundary and must appear on the title page as "about
// 1,500 words".
ShunnFields fields(std::vector<std::string> contact_lines = {"Mary Ann Evans", "mae@example.org"}) {
  ShunnFields result;
  result.byline = "George Eliot";
  result.surname = "Evans";
  result.title = "The Mill";
  result.keyword = "MILL";
  result.contact_lines = std::move(contact_lines);
  result.word_count = 1450;
  return result;
}

// Runs the whole export but returns the document model that reached the packer, so tests can check
// the structure without unpacking a file. Every document gets the same name, which must not appear
// in the manuscript.
docx::Document model_of(const std::vector<std::string>& markdown, ShunnFields values = fields()) {
  testing::CapturingPacker packer;
  ShunnDocxWriter writer(std::move(values), packer.packer());
  std::vector<NamedDocument> named;
  for (const std::string& text : markdown) named.push_back({"name.md", markdown::from_markdown(text)});
  // "packed" is the capturing packer's result. Comparing it shows that the export succeeded and
  // that the packer's bytes are passed on unchanged.
  EXPECT_EQ(export_documents(named, writer), ExportBytes("packed"));
  return packer.captured;
}

// An empty double-spaced paragraph, used to push the title down the page; 480 is two lines in
// Word's units of 1/240 line.
constexpr std::string_view DROP = "P(sp=l480){r}";

// The title page, whose centred lines and table cells take back Normal's
// first-line indentation.
TEST(ShunnWriterTest, BeginsWithTheTitlePage) {
  struct Row {
    std::string name;
    ShunnFields values;
    std::string table;
    std::string byline;
  };
  // Without contact lines the left cell still holds one empty paragraph, since Word requires a
  // paragraph in every table cell. The byline keeps its "by " even without a name.
  ShunnFields anonymous = fields({});
  anonymous.byline = "";
  const std::vector<Row> rows = {
      {"contact lines", fields(),
       "T{[P(ind=f0){r'Mary Ann Evans'}P(ind=f0){r'mae@example.org'}|P(ind=f0 jc=right){r'about 1,500 words'}]}",
       "P(sp=l480 ind=f0 jc=center){r'by George Eliot'}"},
      {"no settings", anonymous, "T{[P(ind=f0){r}|P(ind=f0 jc=right){r'about 1,500 words'}]}",
       "P(sp=l480 ind=f0 jc=center){r'by '}"},
  };
  for (const Row& row : rows) {
    const docx::Document document = model_of({"Text."}, row.values);
    std::vector<std::string> expected = {row.table};
    // Ten empty paragraphs come between the contact table and the title, and one more between the
    // byline and the text. Together with the table, the title and the byline they make the 14
    // entries that the body test removes.
    for (int i = 0; i < 10; ++i) expected.emplace_back(DROP);
    expected.push_back("P(sp=l480 ind=f0 jc=center){r'The Mill'}");
    expected.push_back(row.byline);
    expected.emplace_back(DROP);
    expected.push_back("P(style=Normal){r'Text.'}");
    EXPECT_EQ(testing::describe_body(document), expected) << row.name;
    const auto& table = std::get<docx::Table>(document.body.front());
    EXPECT_EQ(table.borders, docx::TableBorders::None);
    // The width of the text: a Letter page of 12240 twentieths of a point less two margins of 1440
    // leaves 9360. The columns 6000 and 3360 add up to it, and the cells must repeat the widths of
    // the grid.
    EXPECT_EQ(table.width, 9360u);
    EXPECT_EQ(table.grid, (std::vector<std::uint32_t>{6000, 3360}));
    EXPECT_EQ(table.rows[0].cells[0].width, 6000u);
    EXPECT_EQ(table.rows[0].cells[1].width, 3360u);
  }
}

TEST(ShunnWriterTest, FormatsTheBodyAsAManuscript) {
  struct Row {
    std::string name;
    std::vector<std::string> markdown;
    std::vector<std::string> body;
  };
  // The expected strings are in the notation of `describe_body`, where "ind=f0" is a first-line
  // indent of zero and "ind=l720" a left indent. Centred lines have to cancel the first-line
  // indent of Normal, or they would sit to the right of the centre. Ordinary paragraphs name only
  // the style and inherit the rest.
  const std::vector<Row> rows = {
      {"heading: centred, in the body style", {"# Chapter One"}, {"P(style=Normal ind=f0 jc=center){r'Chapter One'}"}},
      {"styles by character style; code in the body font",
       {"**b** *i* ***bi*** `c` ~~s~~"},
       {"P(style=Normal){r[style=Strong]'b' r' ' r[style=Emphasis]'i' r' ' r[style=StrongEmphasis]'bi' r' ' r'c' r' ' "
        "r[strike]'s'}"}},
      {"lists: no bullet, no number", {"- one\n1. two"}, {"P(style=Normal){r'one'}", "P(style=Normal){r'two'}"}},
      {"rule and scene break: a centred #", {"a\n\n---\n\nb"},
       {"P(style=Normal){r'a'}", "P(sp=l480 ind=f0 jc=center){r'#'}", "P(style=Normal){r'b'}"}},
      {"quote", {"> q"}, {"P(style=Normal ind=l720){r'q'}"}},
      {"documents on new pages, without their names", {"one", "two"},
       {"P(style=Normal){r'one'}", "P{page}", "P(style=Normal){r'two'}"}},
      {"a link", {"see [here](https://x.org)"}, {"P(style=Normal){r'see ' link(https://x.org){r'here'}}"}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> body = testing::describe_body(model_of(row.markdown));
    // Drops the title page: one table, ten empty paragraphs, the title, the byline and one more
    // empty paragraph. If the title page changes length, this number has to change with it.
    body.erase(body.begin(), body.begin() + 14);
    EXPECT_EQ(body, row.body) << row.name;
  }
}

TEST(ShunnWriterTest, FinishesWithTheHeaderStylesAndPage) {
  const docx::Document document = model_of({"Text."});
  ASSERT_TRUE(document.default_header);
  ASSERT_EQ(document.default_header->paragraphs.size(), 1u);
  // The 1 is only the stored result of the PAGE field; a word processor replaces it with the real
  // page number.
  EXPECT_EQ(testing::describe(document.default_header->paragraphs[0]),
            "P(jc=right){r'Evans / MILL / ' field( PAGE ){r'1'}}");
  // The first page's header exists but is empty, which keeps the running header off the title
  // page.
  ASSERT_TRUE(document.first_header);
  EXPECT_TRUE(document.first_header->paragraphs.empty());
  EXPECT_EQ(document.page, docx::PageSetup{});
  EXPECT_EQ(document.defaults, (docx::DocumentDefaults{docx::Fonts{"Times New Roman"}, 24}));
  // List items are written as plain paragraphs, so no numbering is defined.
  EXPECT_TRUE(document.abstract_numberings.empty());
  ASSERT_EQ(document.styles.size(), 4u);
  EXPECT_EQ(document.styles[0].id, "Normal");
  EXPECT_TRUE(document.styles[0].is_default);
  // Double spacing and a first-line indent of 720 twentieths of a point, half an inch, set once in
  // the default style.
  EXPECT_EQ(testing::describe(document.styles[0].paragraph), "sp=l480 ind=f720");
  EXPECT_EQ(document.styles[0].run.fonts, docx::Fonts{"Times New Roman"});
  EXPECT_EQ(document.styles[0].run.size, 24u);
  // Bold italic needs a style of its own because a run can name only one character style. The test
  // reads it by position, so the order of the styles matters here.
  EXPECT_EQ(document.styles[3].id, "StrongEmphasis");
  EXPECT_EQ(document.styles[3].name, "Strong Emphasis");
  EXPECT_EQ(document.styles[3].type, docx::StyleType::Character);
  EXPECT_TRUE(document.styles[3].run.bold && document.styles[3].run.italic);

  // An empty surname leaves its separator in place, so the header begins with " / ".
  ShunnFields anonymous = fields({});
  anonymous.surname = "";
  EXPECT_EQ(testing::describe(model_of({"x"}, anonymous).default_header->paragraphs[0]),
            "P(jc=right){r' / MILL / ' field( PAGE ){r'1'}}");
}

TEST(ShunnWriterTest, ThePackageSetsUpLetterPagesWithTheRunningHeader) {
  TESSARY_REQUIRE_OR_SKIP(testing::tool_available("unzip"), "unzip is not installed");
  TESSARY_REQUIRE_OR_SKIP(testing::tool_available("xmllint"), "xmllint is not installed");
  // No packer is passed, so this writer produces a real package, unlike the one in `model_of`.
  ShunnDocxWriter writer(fields());
  // Between them the two documents have a heading, emphasis, a scene break, a table and a link
  // whose target contains a space, so the checks below cover the XML of each.
  const std::vector<NamedDocument> named = {
      {"a.md", markdown::from_markdown("# One\n\nSome *text*.\n\n* * *\n\nMore.")},
      {"b.md", markdown::from_markdown("| a | b |\n|---|---|\n| c | d |\n\n[link](https://x.org/a b)")}};
  const ExportBytes bytes = export_documents(named, writer);
  ASSERT_TRUE(bytes);
  const testing::UnpackedPackage package = testing::unpack(*bytes);
  ASSERT_EQ(package.problem, "");
  // The list is exact and ordered: an added part, such as one for numbering, fails here.
  EXPECT_EQ(package.names,
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                      "word/_rels/document.xml.rels", "word/styles.xml", "word/header1.xml",
                                      "word/header2.xml"}));
  // Each part must be well-formed and also keep its child elements in schema order, which an XML
  // parser alone does not check.
  for (const auto& [name, xml] : package.parts) {
    EXPECT_EQ(testing::xmllint_complaints(xml), "") << name;
    EXPECT_EQ(testing::schema_order_problem(*testing::parse_xml(xml)), "") << name;
  }
  const auto document = testing::parse_xml(package.parts.at("word/document.xml"));
  const testing::XmlElement* section = document->child("w:body")->child("w:sectPr");
  ASSERT_NE(section, nullptr);
  // In twentieths of a point, 12240 by 15840 is 612 by 792 points, which is Letter size; the
  // margins of 1440 are one inch.
  EXPECT_EQ(section->child("w:pgSz")->attributes, (std::map<std::string, std::string>{{"w:w", "12240"}, {"w:h", "15840"}}));
  EXPECT_EQ(section->child("w:pgMar")->attributes,
            (std::map<std::string, std::string>{{"w:top", "1440"}, {"w:right", "1440"}, {"w:bottom", "1440"},
                                                {"w:left", "1440"}, {"w:header", "851"}, {"w:footer", "992"},
                                                {"w:gutter", "0"}}));
  // Without this element Word ignores the first-page header and would print the running header on
  // the title page.
  EXPECT_NE(section->child("w:titlePg"), nullptr);
  const auto relationships = testing::parse_xml(package.parts.at("word/_rels/document.xml.rels"));
  // The section names its headers by relationship id, so the ids are resolved to file names first.
  // An id without a relationship gives an empty name and fails the comparison.
  std::map<std::string, std::string> targets;
  for (const testing::XmlElement* entry : relationships->all("Relationship")) {
    targets[entry->attribute("Id")] = entry->attribute("Target");
  }
  std::map<std::string, std::string> headers;
  for (const testing::XmlElement* reference : section->all("w:headerReference")) {
    headers[reference->attribute("w:type")] = targets[reference->attribute("r:id")];
  }
  EXPECT_EQ(headers, (std::map<std::string, std::string>{{"default", "header1.xml"}, {"first", "header2.xml"}}));
  // The text includes the stored result of the page field, hence the final 1.
  EXPECT_EQ(testing::parse_xml(package.parts.at("word/header1.xml"))->run_text(), "Evans / MILL / 1");
  EXPECT_EQ(testing::parse_xml(package.parts.at("word/header2.xml"))->run_text(), "");
  const auto header = testing::parse_xml(package.parts.at("word/header1.xml"));
  const auto field = header->all("w:fldSimple");
  ASSERT_EQ(field.size(), 1u);
  EXPECT_EQ(field[0]->attribute("w:instr"), " PAGE ");

  const auto styles = testing::parse_xml(package.parts.at("word/styles.xml"));
  const testing::XmlElement* defaults = styles->child("w:docDefaults")->child("w:rPrDefault")->child("w:rPr");
  // All four script slots name the font. If one were left out, Word could choose another font for
  // characters of that script.
  EXPECT_EQ(defaults->child("w:rFonts")->attributes,
            (std::map<std::string, std::string>{{"w:ascii", "Times New Roman"}, {"w:hAnsi", "Times New Roman"},
                                                {"w:eastAsia", "Times New Roman"}, {"w:cs", "Times New Roman"}}));
  // Word gives sizes in half-points, so 24 is 12 point.
  EXPECT_EQ(defaults->child("w:sz")->attribute("w:val"), "24");
  // All matches are collected instead of stopping at the first, so a second default paragraph
  // style would fail too.
  std::vector<std::string> default_paragraph_styles;
  for (const testing::XmlElement* style : styles->all("w:style")) {
    if (style->attribute("w:default") == "1" && style->attribute("w:type") == "paragraph") {
      default_paragraph_styles.push_back(style->attribute("w:styleId"));
    }
  }
  EXPECT_EQ(default_paragraph_styles, std::vector<std::string>{"Normal"});
}

}  // namespace
}  // namespace tessary::exporting
