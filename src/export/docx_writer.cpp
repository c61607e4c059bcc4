/*
 * Decides how lines and inline styles look in Word and which numbering each ordered list uses.
 * new_docx_document sets up the styles and numberings that paragraph_for later refers to by id, so
 * the two must agree. For a new line, line_begins first ends the lists the line closes, and
 * paragraph_for then builds its paragraph, asking ordered_instance for the list an ordered item
 * belongs to. ordered_lists_ carries the open lists from line to line.
 */
#include "export/docx_writer.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tessary::exporting {
namespace {

using document::BlockTag;

constexpr std::uint32_t BULLET_ABSTRACT = 1;
constexpr std::uint32_t DECIMAL_ABSTRACT = 2;
constexpr std::uint32_t LEVEL_INDENT = 720;
constexpr std::uint32_t HANGING_INDENT = 360;
constexpr std::uint32_t QUOTE_INDENT = 720;
constexpr std::uint32_t BREAK_SPACING = 240;
constexpr std::uint32_t RULE_SPACING = 120;
constexpr std::uint32_t SPACE_AFTER = 200;
constexpr std::string_view CODE_FONT = "Courier New";
// Heading 1 to heading 6, in half-points.
constexpr std::uint32_t HEADING_SIZES[] = {32, 28, 26, 24, 22, 22};

// In a decimal list level 0 gets the text "%1." and a left indent of 720, level 8 gets "%9." and
// 6480; Word puts the level's current number in place of the "%" and its digit.
docx::AbstractNumbering list_numbering(std::uint32_t id, docx::NumberFormat format) {
  docx::AbstractNumbering numbering{id, {}};
  for (std::uint32_t level = 0; level < NUMBERING_LEVELS; ++level) {
    docx::NumberingLevel entry;
    entry.format = format;
    if (format == docx::NumberFormat::Bullet) {
      entry.text = "\u2022";
    } else {
      entry.text = "%";
      entry.text += std::to_string(level + 1);
      entry.text += '.';
    }
    entry.left = LEVEL_INDENT * (level + 1);
    entry.hanging = HANGING_INDENT;
    numbering.levels.push_back(std::move(entry));
  }
  return numbering;
}

docx::NumberingInstance ordered_list_instance(std::uint32_t id) {
  return {id, DECIMAL_ABSTRACT, 1, NUMBERING_LEVELS};
}

docx::RunProperties run_properties(const document::InlineStyle& style) {
  docx::RunProperties properties;
  properties.bold = style.bold;
  properties.italic = style.italic;
  properties.strike = style.strikethrough;
  if (style.code) properties.fonts = docx::Fonts{std::string(CODE_FONT)};
  if (style.highlight) properties.highlight = "yellow";
  return properties;
}

}  // namespace

docx::Document new_docx_document() {
  docx::Document document;
  document.abstract_numberings.push_back(list_numbering(BULLET_ABSTRACT, docx::NumberFormat::Bullet));
  document.abstract_numberings.push_back(list_numbering(DECIMAL_ABSTRACT, docx::NumberFormat::Decimal));
  // The ids run from 1 without gaps, in step with the size of the vector; ordered_instance relies
  // on this to derive the next id.
  document.numbering_instances.push_back({BULLET_INSTANCE, BULLET_ABSTRACT, std::nullopt, 0});
  document.numbering_instances.push_back(ordered_list_instance(FIRST_ORDERED_INSTANCE));
  docx::Style normal;
  normal.id = "Normal";
  normal.name = "Normal";
  normal.is_default = true;
  normal.primary = true;
  document.styles.push_back(std::move(normal));
  for (std::uint8_t level = 1; level <= 6; ++level) {
    docx::Style heading;
    // paragraph_for builds the same id from a block's level, so both must change together.
    heading.id = "Heading" + std::to_string(level);
    // Word takes styles of these names for its own headings.
    heading.name = "heading " + std::to_string(level);
    heading.based_on = "Normal";
    heading.next = "Normal";
    heading.primary = true;
    heading.paragraph.keep_next = true;
    heading.paragraph.spacing = docx::Spacing{240, 120, std::nullopt};
    // Outline levels count from 0: heading 1 has 0 and heading 6 has 5.
    heading.paragraph.outline_level = static_cast<std::uint8_t>(level - 1);
    heading.run.bold = true;
    heading.run.size = HEADING_SIZES[level - 1];
    document.styles.push_back(std::move(heading));
  }
  return document;
}

DocxWriter::DocxWriter(docx::Packer packer) : DocxWriterBase(new_docx_document(), std::move(packer)) {}

ExportStep DocxWriter::document_break(std::string_view /*name*/) {
  core().flush_paragraph();
  core().close_table();
  // Ordered lists in the next document start counting afresh.
  ordered_lists_.clear();
  docx::Paragraph gap;
  gap.properties.spacing = docx::Spacing{BREAK_SPACING, BREAK_SPACING, std::nullopt};
  gap.children.emplace_back(docx::Run{});
  // The gap goes straight into the body without being opened, so no run or continuation line of
  // the next document can join it.
  core().append_to_body(std::move(gap));
  return {};
}

std::uint32_t DocxWriter::ordered_instance(std::uint8_t depth) {
  // Slots for skipped depths stay empty: a first item at depth 2 makes three slots, and only the
  // last is filled.
  if (ordered_lists_.size() <= depth) ordered_lists_.resize(std::size_t{depth} + 1);
  if (!ordered_lists_[depth]) {
    // The first ordered list takes the instance the document starts with;
    // each later one gets an instance of its own, counting from 1 again.
    std::vector<docx::NumberingInstance>& instances = core().document().numbering_instances;
    std::uint32_t id = FIRST_ORDERED_INSTANCE;
    if (first_ordered_used_) {
      // With the two starting instances in place, the second ordered list gets id 3 and the one
      // after it 4.
      id = static_cast<std::uint32_t>(instances.size() + 1);
      instances.push_back(ordered_list_instance(id));
    }
    first_ordered_used_ = true;
    ordered_lists_[depth] = id;
  }
  return *ordered_lists_[depth];
}

// Comes before paragraph_for, so an item looks up its list only after the lists it closes are
// gone; otherwise it could join an old one.
void DocxWriter::line_begins(const document::Block& block) { end_lists(block); }

void DocxWriter::end_lists(const document::Block& block) {
  const bool ordered = block.kind.is(BlockTag::OrderedListItem);
  if (!ordered && !block.kind.is(BlockTag::UnorderedListItem)) {
    ordered_lists_.clear();
    return;
  }
  // An item ends the lists deeper than itself; an unordered one also ends an
  // ordered list at its own depth.
  const std::size_t keep = std::size_t{block.depth} + (ordered ? 1 : 0);
  // With ordered lists open at depths 0 and 1, a bullet at depth 1 keeps one slot, so the outer
  // list goes on counting; an ordered item at depth 1 keeps both.
  if (ordered_lists_.size() > keep) ordered_lists_.resize(keep);
}

docx::Paragraph DocxWriter::paragraph_for(const document::Block& block) {
  docx::Paragraph paragraph;
  docx::ParagraphProperties& properties = paragraph.properties;
  // Only the level is capped. ordered_instance gets the full depth, so ordered items at depths 8
  // and 9 share level 8 but not an instance.
  const std::uint32_t level = std::min<std::uint32_t>(block.depth, NUMBERING_LEVELS - 1);
  switch (block.kind.tag) {
    case BlockTag::Paragraph:
    case BlockTag::CodeBlock:
    case BlockTag::TableRow: break;
    case BlockTag::Heading:
      // Only six heading styles exist, so level 0 becomes 1 and level 9 becomes 6.
      properties.style_id = "Heading" + std::to_string(std::clamp<int>(block.kind.level, 1, 6));
      break;
    case BlockTag::HorizontalRule: properties.spacing = docx::Spacing{RULE_SPACING, RULE_SPACING, std::nullopt}; break;
    case BlockTag::SceneBreak:
      properties.justification = docx::Justification::Center;
      paragraph.children.emplace_back(text_run("* * *", {}));
      break;
    case BlockTag::UnorderedListItem: properties.numbering = docx::NumberingReference{BULLET_INSTANCE, level}; break;
    case BlockTag::OrderedListItem:
      properties.numbering = docx::NumberingReference{ordered_instance(block.depth), level};
      break;
    case BlockTag::Blockquote:
      // A quote at depth 0 is indented by 720, one at depth 2 by 2160.
      properties.indentation = docx::Indentation{(std::uint32_t{block.depth} + 1) * QUOTE_INDENT, {}, {}};
      break;
  }
  return paragraph;
}

ExportStep DocxWriter::end_block(const document::Block& block) {
  // The paragraph stays open after its line ends, so its spacing can still be set here. After a
  // table row none is open, because end_cell has flushed it.
  if (block.space_after && core().has_open_paragraph()) {
    core().open_paragraph().properties.spacing = docx::Spacing{std::nullopt, SPACE_AFTER, std::nullopt};
  }
  return DocxWriterBase::end_block(block);
}

docx::Run DocxWriter::styled_run(std::string text) const {
  return text_run(std::move(text), run_properties(style()));
}

}  // namespace tessary::exporting
