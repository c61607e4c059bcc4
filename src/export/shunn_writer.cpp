/*
 * Lays out a manuscript as a Word document: a title page, the text double-spaced in one font, and
 * a running header. begin_document puts the title page into the body ahead of the text, and finish
 * adds the header and page setup before the base class produces the bytes. In between,
 * paragraph_for and styled_run decide how blocks and text look. They refer by id to the styles
 * that new_shunn_document defines, so a style renamed there must be renamed in them too.
 */
#include "export/shunn_writer.h"

#include <utility>

namespace tessary::exporting {
namespace {

using document::BlockTag;

constexpr std::string_view MANUSCRIPT_FONT = "Times New Roman";
// Word counts font sizes in half points, so this is 12 pt.
constexpr std::uint32_t FONT_SIZE = 24;
// Line spacing counts 240 to a single line, so this is double.
constexpr std::uint32_t DOUBLE_SPACING = 480;
constexpr std::uint32_t FIRST_LINE_INDENT = 720;
constexpr std::uint32_t QUOTE_INDENT = 720;
// The two cell widths below add up to this, 6000 + 3360; change the three together.
constexpr std::uint32_t TITLE_TABLE_WIDTH = 9360;
constexpr std::uint32_t CONTACT_WIDTH = 6000;
constexpr std::uint32_t COUNT_WIDTH = 3360;
constexpr int TITLE_DROP_LINES = 10;

docx::Style character_style(std::string id, std::string name, bool bold, bool italic) {
  docx::Style style;
  style.id = std::move(id);
  style.type = docx::StyleType::Character;
  style.name = std::move(name);
  style.run.bold = bold;
  style.run.italic = italic;
  return style;
}

docx::Paragraph double_spaced_empty() {
  docx::Paragraph paragraph;
  paragraph.properties.spacing = docx::Spacing{std::nullopt, std::nullopt, DOUBLE_SPACING};
  paragraph.children.emplace_back(docx::Run{});
  return paragraph;
}

// Normal indents every first line; a centred line would be centred in what
// is left of it, a quarter inch right of the middle, so it takes the
// indentation back.
docx::Paragraph centred(std::string text) {
  docx::Paragraph paragraph;
  paragraph.properties.spacing = docx::Spacing{std::nullopt, std::nullopt, DOUBLE_SPACING};
  paragraph.properties.indentation = docx::Indentation{std::nullopt, std::nullopt, 0};
  paragraph.properties.justification = docx::Justification::Center;
  paragraph.children.emplace_back(text_run(std::move(text), {}));
  return paragraph;
}

// The title page's cells line up with the table's edges.
docx::Paragraph unindented(docx::ParagraphChild child) {
  docx::Paragraph paragraph;
  paragraph.properties.indentation = docx::Indentation{std::nullopt, std::nullopt, 0};
  paragraph.children.push_back(std::move(child));
  return paragraph;
}

}  // namespace

// Normal is the default style, so paragraphs that name no style, such as the contact lines, take
// their font, size and spacing from it.
docx::Document new_shunn_document() {
  docx::Document document;
  docx::Style normal;
  normal.id = "Normal";
  normal.name = "Normal";
  normal.is_default = true;
  normal.run.fonts = docx::Fonts{std::string(MANUSCRIPT_FONT)};
  normal.run.size = FONT_SIZE;
  normal.paragraph.spacing = docx::Spacing{std::nullopt, std::nullopt, DOUBLE_SPACING};
  // Inherited by every paragraph based on Normal; one that must start at the margin sets its own
  // first-line value of 0.
  normal.paragraph.indentation = docx::Indentation{std::nullopt, std::nullopt, FIRST_LINE_INDENT};
  document.styles.push_back(std::move(normal));
  document.styles.push_back(character_style("Emphasis", "Emphasis", false, true));
  document.styles.push_back(character_style("Strong", "Strong", true, false));
  // A run carries a single style id, so bold and italic together need a style of their own.
  document.styles.push_back(character_style("StrongEmphasis", "Strong Emphasis", true, true));
  return document;
}

ShunnDocxWriter::ShunnDocxWriter(ShunnFields fields, docx::Packer packer)
    : DocxWriterBase(new_shunn_document(), std::move(packer)), fields_(std::move(fields)) {}

// The combined case is tested first; otherwise bold italic text would match bold alone and lose
// its italics. Strikethrough and highlight are set directly on the run and so go with any of the
// styles.
docx::Run ShunnDocxWriter::styled_run(std::string text) const {
  docx::RunProperties properties;
  if (style().bold && style().italic) {
    properties.style_id = "StrongEmphasis";
  } else if (style().bold) {
    properties.style_id = "Strong";
  } else if (style().italic) {
    properties.style_id = "Emphasis";
  }
  properties.strike = style().strikethrough;
  if (style().highlight) properties.highlight = "yellow";
  // Code keeps the manuscript's font.
  return text_run(std::move(text), std::move(properties));
}

ExportStep ShunnDocxWriter::begin_document() {
  docx::TableCell contact;
  contact.width = CONTACT_WIDTH;
  for (const std::string& line : fields_.contact_lines) contact.paragraphs.push_back(unindented(text_run(line, {})));
  // A table cell must hold at least one paragraph, even when there are no contact lines.
  if (contact.paragraphs.empty()) contact.paragraphs.push_back(unindented(docx::Run{}));
  docx::TableCell count;
  count.width = COUNT_WIDTH;
  docx::Paragraph count_line = unindented(text_run(word_count_line(fields_.word_count), {}));
  count_line.properties.justification = docx::Justification::Right;
  count.paragraphs.push_back(std::move(count_line));
  docx::Table title_table;
  title_table.borders = docx::TableBorders::None;
  title_table.width = TITLE_TABLE_WIDTH;
  title_table.grid = {CONTACT_WIDTH, COUNT_WIDTH};
  // The cells follow the order of the grid: contact block first, word count second.
  title_table.rows.push_back(docx::TableRow{{std::move(contact), std::move(count)}});
  core().append_to_body(std::move(title_table));

  // Empty lines push the title down the page.
  for (int line = 0; line < TITLE_DROP_LINES; ++line) core().append_to_body(double_spaced_empty());
  core().append_to_body(centred(fields_.title));
  core().append_to_body(centred("by " + fields_.byline));
  core().append_to_body(double_spaced_empty());
  return {};
}

// Starts the next document on a new page without printing its name. The paragraph and table in
// progress are ended first, so that the break comes after them.
ExportStep ShunnDocxWriter::document_break(std::string_view /*name*/) {
  core().flush_paragraph();
  core().close_table();
  docx::Paragraph page_break;
  docx::Run run;
  run.breaks = docx::Break::Page;
  page_break.children.emplace_back(std::move(run));
  core().append_to_body(std::move(page_break));
  return {};
}

docx::Paragraph ShunnDocxWriter::paragraph_for(const document::Block& block) {
  docx::Paragraph paragraph;
  switch (block.kind.tag) {
    case BlockTag::HorizontalRule:
    // Both kinds of break look the same: a centred "#" in place of the block's own paragraph.
    case BlockTag::SceneBreak: return centred("#");
    case BlockTag::Heading:
      // A heading is centred body text, whatever its level. The zero indentation keeps it in the
      // true middle, as in centred.
      paragraph.properties.style_id = "Normal";
      paragraph.properties.indentation = docx::Indentation{std::nullopt, std::nullopt, 0};
      paragraph.properties.justification = docx::Justification::Center;
      break;
    case BlockTag::Blockquote:
      paragraph.properties.style_id = "Normal";
      // Depth 0 is indented by 720 and depth 1 by 1440. The first-line value stays unset, which
      // leaves Normal's in force.
      paragraph.properties.indentation =
          docx::Indentation{(std::uint32_t{block.depth} + 1) * QUOTE_INDENT, std::nullopt, std::nullopt};
      break;
    // List items and code blocks get no look of their own here.
    default: paragraph.properties.style_id = "Normal"; break;
  }
  return paragraph;
}

ExportBytes ShunnDocxWriter::finish() {
  // A reference to the document being written: the header and page settings have to be in it
  // before the base class finishes.
  docx::Document& document = core().document();
  docx::Paragraph header;
  header.properties.justification = docx::Justification::Right;
  // With the surname "Doe" and the keyword "ROAD", page 2 reads "Doe / ROAD / 2".
  header.children.emplace_back(text_run(fields_.surname + " / " + fields_.keyword + " / ", {}));
  // Word replaces the field's text with the page number; "1" only fills the place until then.
  header.children.emplace_back(docx::SimpleField{" PAGE ", {text_run("1", {})}});
  document.default_header = docx::Header{{std::move(header)}};
  // The title page shows no running header.
  document.first_header = docx::Header{};
  document.page = docx::PageSetup{};
  // Uses the same constants as Normal, so the defaults and the style stay in step.
  document.defaults = docx::DocumentDefaults{docx::Fonts{std::string(MANUSCRIPT_FONT)}, FONT_SIZE};
  return DocxWriterBase::finish();
}

}  // namespace tessary::exporting
