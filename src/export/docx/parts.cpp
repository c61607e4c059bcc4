/*
 * Builds the XML parts of a .docx package by appending to strings, with no XML library in between.
 * package_parts first gives relationship ids to the fixed parts, then sends the body through a
 * BodyWriter, which takes the following ids for hyperlinks and adds their entries to the same
 * relationships string. That string can therefore be closed only after the body, and the styles
 * part is also made later because it depends on whether a link was written. Child elements are
 * appended in the order the schema sets, so a new property has to be written at its schema
 * position, not just at the end.
 */
#include <algorithm>
#include <string_view>
#include <variant>

#include "export/docx/package.h"
#include "export/docx/xml.h"

namespace tessary::exporting::docx {
namespace {

constexpr std::string_view XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Starts with a space so that it can follow a root element's name directly, as in "<w:styles" and
// then this.
constexpr std::string_view W_NAMESPACES =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
// A prefix ending in a slash: callers add the last word, such as "styles" or "hyperlink", to get
// the full type.
constexpr std::string_view RELATIONSHIP_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view MAIN_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
// The text width of a page of the readers' default set-up (Letter or A4
// with one-inch margins, rounded down), shared by columns of no set width.
constexpr std::uint32_t TEXT_WIDTH = 9360;

// The character style of link text, as Word names it. LibreOffice also
// exports a link to PDF only when its text has a character style.
constexpr std::string_view HYPERLINK_STYLE = "Hyperlink";

// Names as they stand in the archive, with no leading slash. The relationship targets in
// package_parts are relative to word/ and are spelled out there ("styles.xml", "header1.xml"), so
// renaming a part means changing both places.
constexpr std::string_view DOCUMENT_PART = "word/document.xml";
constexpr std::string_view STYLES_PART = "word/styles.xml";
constexpr std::string_view NUMBERING_PART = "word/numbering.xml";
constexpr std::string_view DEFAULT_HEADER_PART = "word/header1.xml";
constexpr std::string_view FIRST_HEADER_PART = "word/header2.xml";

void number(std::string& out, std::uint32_t value) { out += std::to_string(value); }

// ` name="value"` with the value escaped.
void attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_xml_attribute(out, value);
  out += '"';
}

// Digits need no escaping, so this overload skips append_xml_attribute. The argument's type picks
// the overload, which lets value_element take text and numbers alike.
void attribute(std::string& out, std::string_view name, std::uint32_t value) {
  out += ' ';
  out += name;
  out += "=\"";
  number(out, value);
  out += '"';
}

// `<w:name w:val="value"/>`
template <typename Value>
void value_element(std::string& out, std::string_view name, const Value& value) {
  out += '<';
  out += name;
  attribute(out, "w:val", value);
  out += "/>";
}

std::string_view justification_name(Justification justification) {
  // Left leaves the switch and shares the final return, which also gives every path a value.
  switch (justification) {
    case Justification::Center: return "center";
    case Justification::Right: return "right";
    case Justification::Left: break;
  }
  return "left";
}

// The children of w:rPr in their schema order: rStyle, rFonts, b, bCs, i,
// iCs, strike, dstrike, sz, szCs, highlight.
void run_properties(std::string& out, const RunProperties& properties) {
  // Unset properties write no element at all. The comparison uses the defaulted operator== and so
  // covers a newly added field by itself, but the field still has to be written below.
  if (properties == RunProperties{}) return;
  out += "<w:rPr>";
  if (properties.style_id) value_element(out, "w:rStyle", *properties.style_id);
  // All four slots get the same face, so text does not change font when Word assigns its
  // characters to another script.
  if (properties.fonts) {
    out += "<w:rFonts";
    attribute(out, "w:ascii", properties.fonts->all);
    attribute(out, "w:hAnsi", properties.fonts->all);
    attribute(out, "w:eastAsia", properties.fonts->all);
    attribute(out, "w:cs", properties.fonts->all);
    out += "/>";
  }
  // Word takes bold and italic for complex scripts from separate elements, so each flag writes a
  // pair.
  if (properties.bold) out += "<w:b/><w:bCs/>";
  if (properties.italic) out += "<w:i/><w:iCs/>";
  if (properties.strike) out += "<w:strike/><w:dstrike w:val=\"0\"/>";
  // Half-points go out unchanged: a size of 24 gives 12-point text in both elements.
  if (properties.size) {
    value_element(out, "w:sz", *properties.size);
    value_element(out, "w:szCs", *properties.size);
  }
  if (properties.highlight) value_element(out, "w:highlight", *properties.highlight);
  out += "</w:rPr>";
}

void run(std::string& out, const Run& run) {
  out += "<w:r>";
  run_properties(out, run.properties);
  if (run.breaks == Break::Page) out += "<w:br w:type=\"page\"/>";
  if (run.breaks == Break::TextWrapping) out += "<w:br/>";
  // The test is for presence, not for content: an empty string still writes an empty w:t, while an
  // absent text leaves a run with only its properties and break.
  if (run.text) {
    // Without "preserve" Word trims the spaces at either end of a run.
    out += "<w:t xml:space=\"preserve\">";
    append_xml_text(out, *run.text);
    out += "</w:t>";
  }
  out += "</w:r>";
}

// The children of w:pPr in their schema order: pStyle, keepNext, numPr,
// spacing, ind, jc, outlineLvl.
void paragraph_properties(std::string& out, const ParagraphProperties& properties) {
  // As with runs, a paragraph with nothing set gets no w:pPr and takes everything from its style
  // and the defaults.
  if (properties == ParagraphProperties{}) return;
  out += "<w:pPr>";
  if (properties.style_id) value_element(out, "w:pStyle", *properties.style_id);
  if (properties.keep_next) out += "<w:keepNext/>";
  if (properties.numbering) {
    out += "<w:numPr>";
    value_element(out, "w:ilvl", properties.numbering->level);
    value_element(out, "w:numId", properties.numbering->instance);
    out += "</w:numPr>";
  }
  // Only the attributes that are set are written, so the others still come from the style. With
  // before = 120 alone the element is <w:spacing w:before="120"/>.
  if (properties.spacing) {
    out += "<w:spacing";
    if (properties.spacing->before) attribute(out, "w:before", *properties.spacing->before);
    if (properties.spacing->after) attribute(out, "w:after", *properties.spacing->after);
    // The auto rule makes the value count in 240ths of a line, so 360 means one and a half lines.
    // The two attributes go out together because the rule decides how the number is read.
    if (properties.spacing->line_auto) {
      attribute(out, "w:line", *properties.spacing->line_auto);
      out += " w:lineRule=\"auto\"";
    }
    out += "/>";
  }
  if (properties.indentation) {
    out += "<w:ind";
    if (properties.indentation->left) attribute(out, "w:left", *properties.indentation->left);
    if (properties.indentation->hanging) attribute(out, "w:hanging", *properties.indentation->hanging);
    if (properties.indentation->first_line) attribute(out, "w:firstLine", *properties.indentation->first_line);
    out += "/>";
  }
  // A justification explicitly set to Left is written too, which lets a paragraph override a
  // centred style; only an absent one is left to the style.
  if (properties.justification) value_element(out, "w:jc", justification_name(*properties.justification));
  if (properties.outline_level) value_element(out, "w:outlineLvl", std::uint32_t{*properties.outline_level});
  out += "</w:pPr>";
}

// Writes the body, handing out the relationship ids of hyperlinks from
// `next_id` on and collecting their targets.
class BodyWriter {
 public:
  // Both strings are held by reference, so they must outlive the writer, and the relationships
  // element must still be open while it writes. next_id has to lie above every id already used in
  // that string, or two entries would share an id.
  BodyWriter(std::string& out, std::uint32_t next_id, std::string& relationships)
      : out_(out), next_id_(next_id), relationships_(relationships) {}

  void paragraph(const Paragraph& paragraph) {
    out_ += "<w:p>";
    paragraph_properties(out_, paragraph.properties);
    for (const ParagraphChild& child : paragraph.children) {
      if (const auto* plain = std::get_if<Run>(&child)) {
        run(out_, *plain);
      } else if (const auto* link = std::get_if<Hyperlink>(&child)) {
        hyperlink(*link);
      } else {
        // The last case takes whatever is neither a run nor a hyperlink. std::get throws if that
        // is not a SimpleField, so a new ParagraphChild alternative needs its own branch before
        // this one.
        const auto& field = std::get<SimpleField>(child);
        out_ += "<w:fldSimple";
        attribute(out_, "w:instr", field.instruction);
        out_ += '>';
        for (const Run& inner : field.runs) run(out_, inner);
        out_ += "</w:fldSimple>";
      }
    }
    out_ += "</w:p>";
  }

  // Tells only about what has been written so far, so it should be asked after the last paragraph
  // or table.
  bool has_links() const { return has_links_; }

  // Writes the table's properties, its column grid and then its rows. The widest row sets the
  // number of columns; a shorter row is written with just the cells it has, not filled up.
  void table(const Table& table) {
    std::size_t columns = 0;
    for (const TableRow& row : table.rows) columns = std::max(columns, row.cells.size());
    // Without a single cell in its rows the table is left out entirely, which also keeps the
    // division by columns below from dividing by zero.
    if (columns == 0) return;
    // The children of w:tblPr in their schema order: tblW, tblBorders.
    out_ += "<w:tbl><w:tblPr>";
    if (table.width) {
      out_ += "<w:tblW";
      attribute(out_, "w:w", *table.width);
      out_ += " w:type=\"dxa\"/>";
    } else {
      out_ += "<w:tblW w:w=\"0\" w:type=\"auto\"/>";
    }
    // Each string holds the attributes and the closing "/>", so the loop below needs to add only
    // the name of the side. Border sizes are eighths of a point: 4 is a half-point line.
    const std::string_view border = table.borders == TableBorders::Single
                                        ? " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
                                        : " w:val=\"none\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>";
    out_ += "<w:tblBorders>";
    for (const std::string_view side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
      out_ += "<w:";
      out_ += side;
      out_ += border;
    }
    out_ += "</w:tblBorders></w:tblPr><w:tblGrid>";
    // Integer division drops the remainder: four columns with no table width get 9360 / 4 = 2340
    // each, and seven get 1337, one twip short of the full width in total.
    const auto share = static_cast<std::uint32_t>(table.width.value_or(TEXT_WIDTH) / columns);
    for (std::size_t column = 0; column < columns; ++column) {
      out_ += "<w:gridCol";
      // The given grid counts only when it has exactly one width per column. With any other
      // length, empty included, every column gets the equal share.
      attribute(out_, "w:w", table.grid.size() == columns ? table.grid[column] : share);
      out_ += "/>";
    }
    out_ += "</w:tblGrid>";
    for (const TableRow& row : table.rows) {
      out_ += "<w:tr>";
      for (const TableCell& cell : row.cells) {
        out_ += "<w:tc>";
        if (cell.width) {
          out_ += "<w:tcPr><w:tcW";
          attribute(out_, "w:w", *cell.width);
          out_ += " w:type=\"dxa\"/></w:tcPr>";
        }
        // A cell must end with a paragraph.
        if (cell.paragraphs.empty()) out_ += "<w:p/>";
        // Cell paragraphs go through the same method as body paragraphs, so links in tables draw
        // on the same id counter.
        for (const Paragraph& inner : cell.paragraphs) paragraph(inner);
        out_ += "</w:tc>";
      }
      out_ += "</w:tr>";
    }
    out_ += "</w:tbl>";
  }

 private:
  void hyperlink(const Hyperlink& link) {
    // Each link takes a fresh id, even when its URL has been used before, and the same number
    // joins the entry in the relationships to the element in the body.
    const std::uint32_t id = next_id_++;
    relationships_ += "<Relationship Id=\"rId";
    number(relationships_, id);
    relationships_ += "\" Type=\"";
    relationships_ += RELATIONSHIP_TYPE;
    relationships_ += "hyperlink\"";
    // Two steps in this order: percent-encoding makes the URL a valid target, then attribute()
    // escapes what XML reserves. An & in a query string passes the first step and becomes &amp; in
    // the second.
    attribute(relationships_, "Target", percent_encode_target(link.url));
    // External marks the target as an address outside the package; otherwise it would be looked up
    // as a part inside the archive.
    relationships_ += " TargetMode=\"External\"/>";
    out_ += "<w:hyperlink r:id=\"rId";
    number(out_, id);
    out_ += "\">";
    for (const Run& inner : link.runs) {
      // A run that names its own character style keeps it, since a run can hold only one; the
      // others get the link style on a copy, as the model is const.
      if (inner.properties.style_id) {
        run(out_, inner);
        continue;
      }
      Run styled = inner;
      styled.properties.style_id = std::string(HYPERLINK_STYLE);
      run(out_, styled);
    }
    out_ += "</w:hyperlink>";
    // Tells styles_part that the link style is in demand.
    has_links_ = true;
  }

  std::string& out_;
  std::uint32_t next_id_;
  std::string& relationships_;
  bool has_links_ = false;
};

// Type and target are appended as they are, without escaping, so this suits only fixed names like
// those package_parts passes. Hyperlink targets take the escaping path in BodyWriter::hyperlink.
void relationship(std::string& out, std::uint32_t id, std::string_view type, std::string_view target) {
  out += "<Relationship Id=\"rId";
  number(out, id);
  out += "\" Type=\"";
  out += RELATIONSHIP_TYPE;
  out += type;
  out += "\" Target=\"";
  out += target;
  out += "\"/>";
}

// Content types name parts by absolute path, so the slash missing from the part constants is added
// here: word/styles.xml becomes /word/styles.xml.
void override_type(std::string& out, std::string_view part, std::string_view type) {
  out += "<Override PartName=\"/";
  out += part;
  out += "\" ContentType=\"";
  out += MAIN_TYPE;
  out += type;
  out += "\"/>";
}

// The children of w:style in their schema order: name, basedOn, next,
// qFormat, pPr, rPr.
std::string styles_part(const Document& document, bool links) {
  std::string out(XML_DECLARATION);
  out += "<w:styles";
  out += W_NAMESPACES;
  out += '>';
  if (document.defaults) {
    out += "<w:docDefaults><w:rPrDefault>";
    // The defaults are carried in a RunProperties so that run_properties writes them with the same
    // font slots and size pair as any run.
    RunProperties defaults;
    defaults.fonts = document.defaults->fonts;
    defaults.size = document.defaults->size;
    // run_properties writes nothing for empty properties, so the empty element is written by hand.
    if (defaults == RunProperties{}) {
      out += "<w:rPr/>";
    } else {
      run_properties(out, defaults);
    }
    out += "</w:rPrDefault><w:pPrDefault/></w:docDefaults>";
  }
  for (const Style& style : document.styles) {
    out += "<w:style w:type=\"";
    out += style.type == StyleType::Paragraph ? "paragraph" : "character";
    out += '"';
    if (style.is_default) out += " w:default=\"1\"";
    attribute(out, "w:styleId", style.id);
    out += '>';
    value_element(out, "w:name", style.name);
    if (style.based_on) value_element(out, "w:basedOn", *style.based_on);
    if (style.next) value_element(out, "w:next", *style.next);
    if (style.primary) out += "<w:qFormat/>";
    // Paragraph properties belong only in paragraph styles, so those of a character style are not
    // written.
    if (style.type == StyleType::Paragraph) paragraph_properties(out, style.paragraph);
    run_properties(out, style.run);
    out += "</w:style>";
  }
  const bool link_style_defined =
      std::ranges::any_of(document.styles, [](const Style& style) { return style.id == HYPERLINK_STYLE; });
  // Linked runs refer to this style by id, so it is supplied when the document has links but no
  // style with that id. Adding it regardless would define the id twice.
  if (links && !link_style_defined) {
    out += "<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/>"
           "<w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr></w:style>";
  }
  out += "</w:styles>";
  return out;
}

std::string_view format_name(NumberFormat format) { return format == NumberFormat::Bullet ? "bullet" : "decimal"; }

// w:abstractNum before w:num; within w:lvl: start, numFmt, lvlText, lvlJc,
// pPr.
std::string numbering_part(const Document& document) {
  std::string out(XML_DECLARATION);
  out += "<w:numbering";
  out += W_NAMESPACES;
  out += '>';
  for (const AbstractNumbering& abstract : document.abstract_numberings) {
    out += "<w:abstractNum";
    attribute(out, "w:abstractNumId", abstract.id);
    out += "><w:multiLevelType w:val=\"hybridMultilevel\"/>";
    // A level's number is its position in the vector, from 0, and that is what
    // NumberingReference::level refers to.
    std::uint32_t level_index = 0;
    for (const NumberingLevel& level : abstract.levels) {
      out += "<w:lvl";
      attribute(out, "w:ilvl", level_index++);
      out += '>';
      value_element(out, "w:start", level.start);
      value_element(out, "w:numFmt", format_name(level.format));
      value_element(out, "w:lvlText", level.text);
      value_element(out, "w:lvlJc", justification_name(level.justification));
      out += "<w:pPr><w:ind";
      attribute(out, "w:left", level.left);
      attribute(out, "w:hanging", level.hanging);
      out += "/></w:pPr></w:lvl>";
    }
    out += "</w:abstractNum>";
  }
  for (const NumberingInstance& instance : document.numbering_instances) {
    out += "<w:num";
    attribute(out, "w:numId", instance.id);
    out += '>';
    value_element(out, "w:abstractNumId", instance.abstract_id);
    // Writes one override for each level from 0 up to override_levels - 1. A start of 5 with
    // override_levels 2 restarts levels 0 and 1 at 5; with override_levels 0 nothing is
    // overridden.
    if (instance.start_override) {
      for (std::uint32_t level = 0; level < instance.override_levels; ++level) {
        out += "<w:lvlOverride";
        attribute(out, "w:ilvl", level);
        out += '>';
        value_element(out, "w:startOverride", *instance.start_override);
        out += "</w:lvlOverride>";
      }
    }
    out += "</w:num>";
  }
  out += "</w:numbering>";
  return out;
}

std::string header_part(const Header& header) {
  std::string out(XML_DECLARATION);
  out += "<w:hdr";
  out += W_NAMESPACES;
  out += '>';
  // Headers get no relationships of their own: a link in one is written as
  // its runs.
  std::string unused_relationships;
  // The starting id and the string are placeholders: links are flattened below before the writer
  // sees them, so it hands out no id here.
  BodyWriter writer(out, 1, unused_relationships);
  if (header.paragraphs.empty()) out += "<w:p/>";
  for (const Paragraph& paragraph : header.paragraphs) {
    Paragraph flat{paragraph.properties, {}};
    for (const ParagraphChild& child : paragraph.children) {
      if (const auto* link = std::get_if<Hyperlink>(&child)) {
        // The runs of a link keep their own properties and do not get the link style, so they look
        // like the text around them.
        for (const Run& inner : link->runs) flat.children.emplace_back(inner);
      } else {
        // Fields are kept, so a page number in a header still works.
        flat.children.push_back(child);
      }
    }
    writer.paragraph(flat);
  }
  out += "</w:hdr>";
  return out;
}

}  // namespace

std::vector<PackagePart> package_parts(const Document& document) {
  // These two flags decide which optional parts exist. The relationships, the content types and
  // the list of parts all test them and must agree, or the package would name a part it does not
  // hold.
  const bool numbering = !document.abstract_numberings.empty() || !document.numbering_instances.empty();
  const bool headers = document.default_header || document.first_header;

  std::string relationships(XML_DECLARATION);
  relationships += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  // Ids run on from the fixed parts to the links. With numberings and headers, styles is rId1,
  // numbering rId2, the headers rId3 and rId4, and the first link rId5; with neither, the first
  // link is rId2.
  std::uint32_t next_id = 1;
  relationship(relationships, next_id++, "styles", "styles.xml");
  if (numbering) relationship(relationships, next_id++, "numbering", "numbering.xml");
  std::uint32_t default_header_id = 0;
  std::uint32_t first_header_id = 0;
  // One header is enough for both parts to be made; the one that is absent is written as an empty
  // header.
  if (headers) {
    default_header_id = next_id++;
    relationship(relationships, default_header_id, "header", "header1.xml");
    first_header_id = next_id++;
    relationship(relationships, first_header_id, "header", "header2.xml");
  }

  std::string body(XML_DECLARATION);
  body.reserve(4096);
  body += "<w:document";
  body += W_NAMESPACES;
  body += "><w:body>";
  BodyWriter writer(body, next_id, relationships);
  for (const BodyItem& item : document.body) {
    if (const auto* paragraph = std::get_if<Paragraph>(&item)) {
      writer.paragraph(*paragraph);
    } else {
      writer.table(std::get<Table>(item));
    }
  }
  // The children of w:sectPr in their schema order: headerReference,
  // pgSz, pgMar, titlePg.
  if (document.page || headers) {
    body += "<w:sectPr>";
    if (headers) {
      body += "<w:headerReference w:type=\"default\" r:id=\"rId";
      number(body, default_header_id);
      body += "\"/>";
      // The default header is always referred to here, but the first-page one only when the
      // document sets it.
      if (document.first_header) {
        body += "<w:headerReference w:type=\"first\" r:id=\"rId";
        number(body, first_header_id);
        body += "\"/>";
      }
    }
    if (document.page) {
      const PageSetup& page = *document.page;
      body += "<w:pgSz";
      attribute(body, "w:w", page.width);
      attribute(body, "w:h", page.height);
      body += "/><w:pgMar";
      attribute(body, "w:top", page.top);
      attribute(body, "w:right", page.right);
      attribute(body, "w:bottom", page.bottom);
      attribute(body, "w:left", page.left);
      attribute(body, "w:header", page.header);
      attribute(body, "w:footer", page.footer);
      attribute(body, "w:gutter", page.gutter);
      body += "/>";
    }
    // Word uses the first-page header only with this switch on.
    if (document.first_header) body += "<w:titlePg/>";
    body += "</w:sectPr>";
  }
  body += "</w:body></w:document>";
  // Closed only now, because the writer has been adding link entries up to this point.
  relationships += "</Relationships>";

  std::string content_types(XML_DECLARATION);
  content_types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
  content_types +=
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  // The default for .xml is a generic type, so each WordprocessingML part needs an override to say
  // what it is.
  override_type(content_types, DOCUMENT_PART, "document.main+xml");
  override_type(content_types, STYLES_PART, "styles+xml");
  if (numbering) override_type(content_types, NUMBERING_PART, "numbering+xml");
  if (headers) {
    override_type(content_types, DEFAULT_HEADER_PART, "header+xml");
    override_type(content_types, FIRST_HEADER_PART, "header+xml");
  }
  content_types += "</Types>";

  // Ids are local to their relationships part, so this rId1 does not clash with the one for the
  // styles.
  std::string package_relationships(XML_DECLARATION);
  package_relationships +=
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "officeDocument\" Target=\"word/document.xml\"/></Relationships>";

  std::vector<PackagePart> parts;
  parts.push_back({"[Content_Types].xml", std::move(content_types)});
  parts.push_back({"_rels/.rels", std::move(package_relationships)});
  parts.push_back({std::string(DOCUMENT_PART), std::move(body)});
  parts.push_back({"word/_rels/document.xml.rels", std::move(relationships)});
  // The body has been moved away by now, which does no harm as has_links reads only the writer's
  // own flag.
  parts.push_back({std::string(STYLES_PART), styles_part(document, writer.has_links())});
  if (numbering) parts.push_back({std::string(NUMBERING_PART), numbering_part(document)});
  if (headers) {
    parts.push_back({std::string(DEFAULT_HEADER_PART), header_part(document.default_header.value_or(Header{}))});
    parts.push_back({std::string(FIRST_HEADER_PART), header_part(document.first_header.value_or(Header{}))});
  }
  return parts;
}

}  // namespace tessary::exporting::docx
