// The package writer on its own: escaping, link targets, the parts and their
// order, well-formed XML, relationships that resolve, the schema's child
// order and reproducible bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "export/docx/package.h"
#include "export/docx/xml.h"
#include "export/docx_check.h"
#include "support/test_requirements.h"

namespace tessary::exporting::docx {
namespace {

// Text and attribute forms are tested side by side because they differ: quotes, tabs and line
// feeds are escaped in attributes, where a parser would turn raw tabs and line feeds into spaces,
// and stay as they are in text. A carriage return is written as &#13; in both, since a parser
// reads a raw one as a line feed.
TEST(DocxXmlTest, EscapesTextAndAttributesAndDropsWhatXmlForbids) {
  struct Row {
    std::string input;
    std::string text;
    std::string attribute;
  };
  // The input with a NUL passes its length of 15, as a C string would end at the NUL. Its literal
  // is split after \x07 and \x1B because the "e" that follows is a hex digit and would join the
  // escape. U+FFFE and U+FFFF are dropped as whole characters, while their neighbour U+FFFD stays.
  const Row rows[] = {
      {"a < b & c > d", "a &lt; b &amp; c &gt; d", "a &lt; b &amp; c &gt; d"},
      {"say \"hi\"", "say \"hi\"", "say &quot;hi&quot;"},
      {"tab\tfeed\ncr\r", "tab\tfeed\ncr&#13;", "tab&#9;feed&#10;cr&#13;"},
      {std::string("nul\0bel\x07" "esc\x1B" "end", 15), "nulbelescend", "nulbelescend"},
      {"\xEF\xBF\xBEx\xEF\xBF\xBFy\xEF\xBF\xBD", "xy\xEF\xBF\xBD", "xy\xEF\xBF\xBD"},
      {"caf\xC3\xA9 \xE2\x80\x94", "caf\xC3\xA9 \xE2\x80\x94", "caf\xC3\xA9 \xE2\x80\x94"},
  };
  for (const Row& row : rows) {
    std::string text;
    append_xml_text(text, row.input);
    EXPECT_EQ(text, row.text) << row.input;
    std::string attribute;
    append_xml_attribute(attribute, row.input);
    EXPECT_EQ(attribute, row.attribute) << row.input;
  }
  // Of the 9 bytes the NUL, the vertical tab and the three bytes of U+FFFF go; the ordinary tab is
  // allowed in XML and stays.
  EXPECT_EQ(without_forbidden_characters(std::string("a\0b\x0B\tc\xEF\xBF\xBF", 9)), "ab\tc");
}

TEST(DocxXmlTest, LinkTargetsBecomeUris) {
  // A percent sign stays when two hex digits follow, so an encoded address is not encoded twice:
  // in "%41%4g%" the %41 stays, and the other two signs become %25. The first # starts the
  // fragment and stays, and a second one becomes %23. Characters outside ASCII are encoded byte by
  // byte.
  const std::pair<std::string, std::string> rows[] = {
      {"https://example.org/a?b=c&d=e#top", "https://example.org/a?b=c&d=e#top"},
      {"https://example.org/my page", "https://example.org/my%20page"},
      {"https://example.org/caf\xC3\xA9", "https://example.org/caf%C3%A9"},
      {"a<b>\"{}|\\^`", "a%3Cb%3E%22%7B%7D%7C%5C%5E%60"},
      {"100%", "100%25"},
      {"%41%4g%", "%41%254g%25"},
      {"x#one#two", "x#one%23two"},
      {std::string("tab\tnul\0", 8), "tab%09nul%00"},
      {"mailto:me@example.org", "mailto:me@example.org"},
  };
  for (const auto& [url, target] : rows) EXPECT_EQ(percent_encode_target(url), target) << url;
}

Run plain(std::string text) {
  Run run;
  run.text = std::move(text);
  return run;
}

// A document with one of everything the writers build.
Document sample_document() {
  // The tests below count on this content: two links, two tables, one style, two headers and the
  // heading as first paragraph. A change here must be matched in their expectations.
  Document document;
  Paragraph heading;
  // One paragraph carries many properties at once, so that the schema check has many neighbouring
  // elements whose order can be wrong.
  heading.properties.style_id = "Heading1";
  heading.properties.justification = Justification::Center;
  heading.properties.indentation = Indentation{720, std::nullopt, 0};
  heading.properties.spacing = Spacing{120, 200, 480};
  // Points at numbering instance 2, which is defined below on abstract numbering 1.
  heading.properties.numbering = NumberingReference{2, 1};
  heading.properties.keep_next = true;
  heading.properties.outline_level = 0;
  // The spaces at both ends are needed later, where the text read back must still have them.
  heading.children.emplace_back(plain(" Title "));
  document.body.emplace_back(std::move(heading));

  Paragraph text;
  Run styled = plain("every property");
  styled.properties = RunProperties{"Strong", Fonts{"Courier New"}, true, true, true, 24, "yellow"};
  text.children.emplace_back(std::move(styled));
  Run line_break;
  line_break.breaks = Break::TextWrapping;
  text.children.emplace_back(std::move(line_break));
  text.children.emplace_back(Hyperlink{"https://example.org/a b", {plain("first")}});
  text.children.emplace_back(Hyperlink{"https://example.org/caf\xC3\xA9", {plain("second")}});
  text.children.emplace_back(SimpleField{" PAGE ", {plain("1")}});
  document.body.emplace_back(std::move(text));

  Table table;
  table.borders = TableBorders::None;
  table.width = 9360;
  // The two columns add up to the table's width: 6000 + 3360 = 9360.
  table.grid = {6000, 3360};
  TableCell left;
  left.width = 6000;
  // The left cell gets an empty paragraph and the right one gets none. Word needs a paragraph at
  // the end of a cell, so the packer has to supply the missing one.
  left.paragraphs.emplace_back();
  TableCell right;
  right.width = 3360;
  table.rows.push_back(TableRow{{std::move(left), std::move(right)}});
  document.body.emplace_back(std::move(table));
  // This table has no grid and rows of one and three cells, so the packer must work out three
  // columns from the widest row.
  Table ragged;
  ragged.rows.push_back(TableRow{{TableCell{}}});
  ragged.rows.push_back(TableRow{{TableCell{}, TableCell{}, TableCell{}}});
  document.body.emplace_back(std::move(ragged));

  document.abstract_numberings.push_back(AbstractNumbering{1, {NumberingLevel{}, NumberingLevel{}}});
  document.numbering_instances.push_back(NumberingInstance{2, 1, 1, 2});
  Style normal;
  normal.id = "Normal";
  normal.name = "Normal";
  normal.is_default = true;
  normal.primary = true;
  normal.based_on = "Other";
  normal.next = "Normal";
  normal.paragraph.spacing = Spacing{std::nullopt, std::nullopt, 480};
  normal.paragraph.indentation = Indentation{std::nullopt, std::nullopt, 720};
  normal.run.fonts = Fonts{"Times New Roman"};
  normal.run.size = 24;
  document.styles.push_back(std::move(normal));
  document.defaults = DocumentDefaults{Fonts{"Times New Roman"}, 24};
  document.page = PageSetup{};
  Paragraph header;
  header.children.emplace_back(plain("Surname / KEY / "));
  header.children.emplace_back(SimpleField{" PAGE ", {plain("1")}});
  document.default_header = Header{{std::move(header)}};
  // An empty header is not the same as none: it still gives a header part and switches on the
  // separate first page.
  document.first_header = Header{};
  return document;
}

// Tests that read a finished archive back use this fixture; the string tests above need no outside
// tools.
class DocxPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSARY_REQUIRE_OR_SKIP(testing::tool_available("unzip"), "unzip is not installed");
    TESSARY_REQUIRE_OR_SKIP(testing::tool_available("xmllint"), "xmllint is not installed");
  }
};

TEST_F(DocxPackageTest, ThePartsComeInOrderWellFormedNamedAndResolved) {
  const std::expected<std::string, std::string> bytes = pack_document(sample_document());
  ASSERT_TRUE(bytes) << bytes.error();
  const testing::UnpackedPackage package = testing::unpack(*bytes);
  ASSERT_EQ(package.problem, "");
  // The names are compared as a list, so a missing part, an extra part and a changed order all
  // fail.
  EXPECT_EQ(package.names,
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                      "word/_rels/document.xml.rels", "word/styles.xml", "word/numbering.xml",
                                      "word/header1.xml", "word/header2.xml"}));
  for (const auto& [name, xml] : package.parts) EXPECT_EQ(testing::xmllint_complaints(xml), "") << name;

  // Every part but the relationships has its content type named.
  const auto types = testing::parse_xml(package.parts.at("[Content_Types].xml"));
  ASSERT_TRUE(types);
  std::set<std::string> overridden;
  for (const testing::XmlElement* entry : types->all("Override")) overridden.insert(entry->attribute("PartName"));
  for (const std::string& name : package.names) {
    if (name.ends_with(".rels") || name == "[Content_Types].xml") continue;
    EXPECT_TRUE(overridden.contains("/" + name)) << name;
  }

  // Every r:id of the document and the headers names a relationship; the
  // links are external, with URIs for targets.
  const auto relationships = testing::parse_xml(package.parts.at("word/_rels/document.xml.rels"));
  ASSERT_TRUE(relationships);
  // The pointers lead into the parsed relationships tree, which must stay alive as long as this
  // map is used.
  std::map<std::string, const testing::XmlElement*> by_id;
  for (const testing::XmlElement* entry : relationships->all("Relationship")) by_id[entry->attribute("Id")] = entry;
  // The sample's headers hold no links, so for them the reference loops find nothing and the
  // schema check does the work.
  for (const std::string part : {"word/document.xml", "word/header1.xml", "word/header2.xml"}) {
    const auto root = testing::parse_xml(package.parts.at(part));
    ASSERT_TRUE(root) << part;
    for (const std::string element : {"w:hyperlink", "w:headerReference"}) {
      for (const testing::XmlElement* reference : root->all(element)) {
        EXPECT_TRUE(by_id.contains(reference->attribute("r:id"))) << part << " " << reference->attribute("r:id");
      }
    }
    EXPECT_EQ(testing::schema_order_problem(*root), "") << part;
  }
  const auto document = testing::parse_xml(package.parts.at("word/document.xml"));
  const std::vector<const testing::XmlElement*> links = document->all("w:hyperlink");
  // Stops the test before the indexing below if a link is missing.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(by_id.at(links[0]->attribute("r:id"))->attribute("Target"), "https://example.org/a%20b");
  EXPECT_EQ(by_id.at(links[1]->attribute("r:id"))->attribute("Target"), "https://example.org/caf%C3%A9");
  EXPECT_EQ(by_id.at(links[1]->attribute("r:id"))->attribute("TargetMode"), "External");
  // Link text wears the Hyperlink character style, which the package
  // defines; without one LibreOffice drops the link from a PDF.
  EXPECT_EQ(links[0]->child("w:r")->child("w:rPr")->child("w:rStyle")->attribute("w:val"), "Hyperlink");
  const auto styles = testing::parse_xml(package.parts.at("word/styles.xml"));
  std::vector<std::string> style_ids;
  for (const testing::XmlElement* style : styles->all("w:style")) style_ids.push_back(style->attribute("w:styleId"));
  // A list rather than a set, so that order and duplicates count too. The sample defines just
  // Normal; the packer adds Hyperlink.
  EXPECT_EQ(style_ids, (std::vector<std::string>{"Normal", "Hyperlink"}));
  for (const std::string part : {"word/styles.xml", "word/numbering.xml"}) {
    EXPECT_EQ(testing::schema_order_problem(*testing::parse_xml(package.parts.at(part))), "") << part;
  }

  // Spaces at the ends of a run survive; every table has a grid as wide as
  // its widest row; the first-page header is selected.
  EXPECT_EQ(document->all("w:p")[0]->run_text(), " Title ");
  for (const testing::XmlElement* t : document->all("w:t")) EXPECT_EQ(t->attribute("xml:space"), "preserve");
  const std::vector<const testing::XmlElement*> tables = document->all("w:tbl");
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0]->all("w:gridCol").size(), 2u);
  EXPECT_EQ(tables[0]->all("w:gridCol")[0]->attribute("w:w"), "6000");
  EXPECT_EQ(tables[1]->all("w:gridCol").size(), 3u);
  // Looks at the second cell, the one that had no paragraph in the model.
  EXPECT_EQ(tables[0]->child("w:tr")->all("w:tc")[1]->all("w:p").size(), 1u) << "a cell ends in a paragraph";
  // The section properties must be the body's last child, and w:titlePg inside them makes Word use
  // the first-page header.
  const testing::XmlElement* section = document->child("w:body")->children.back().get();
  EXPECT_EQ(section->name, "w:sectPr");
  EXPECT_NE(section->child("w:titlePg"), nullptr);
}

// The document is built twice from scratch, so that nothing carried over from the first packing
// can make the bytes equal. Clock times in the archive entries would break this, hence the check
// of their dates.
TEST_F(DocxPackageTest, TheSameDocumentGivesTheSameBytesWithFixedDates) {
  const std::expected<std::string, std::string> first = pack_document(sample_document());
  const std::expected<std::string, std::string> second = pack_document(sample_document());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);

  testing::TemporaryFolder folder;
  testing::write_text_file(folder / "a.docx", *first);
  const testing::CommandResult listing = testing::run_command("unzip -Z " + testing::quoted(folder / "a.docx"));
  ASSERT_EQ(listing.status, 0) << listing.output;
  std::size_t entries = 0;
  // In this listing "defN" marks a deflated entry and the date follows after one space, so the 15
  // characters from at + 5 are the date and time. The fixed value is the earliest date the ZIP
  // format can hold.
  for (std::size_t at = listing.output.find("defN"); at != std::string::npos;
       at = listing.output.find("defN", at + 1)) {
    ++entries;
    EXPECT_EQ(listing.output.substr(at + 5, 15), "80-Jan-01 00:00") << listing.output;
  }
  // Eight is the number of parts in the sample's package. Without this check the loop would pass
  // on a listing where it found no entry.
  EXPECT_EQ(entries, 8u) << listing.output;
}

}  // namespace
}  // namespace tessary::exporting::docx
