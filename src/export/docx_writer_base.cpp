/*
 * Turns the calls of a document walk into steps on the shared DocxCore. A line either continues
 * the open paragraph, starts a table row or opens a paragraph of its own; text becomes runs in the
 * style last set, and links and cells are handed to the core. Subclasses supply the look through
 * paragraph_for and styled_run, and finish packs what was collected.
 */
#include "export/docx_writer_base.h"

#include <utility>
#include <variant>

namespace tessary::exporting {

DocxWriterBase::DocxWriterBase(docx::Document document, docx::Packer packer)
    : core_(std::move(document), std::move(packer)) {}

ExportStep DocxWriterBase::begin_document() { return {}; }

ExportStep DocxWriterBase::begin_block(const document::Block& block) {
  if (block.continuation && core_.continue_paragraph()) return {};
  line_begins(block);
  if (block.kind.is(document::BlockTag::TableRow)) {
    // A row opens no paragraph itself; begin_cell opens one per cell.
    core_.begin_row();
    return {};
  }
  // This line is no row, so the rows collected before it must reach the body first, ahead of its
  // paragraph.
  core_.close_table();
  core_.flush_paragraph();
  core_.open(paragraph_for(block));
  return {};
}

ExportStep DocxWriterBase::end_block(const document::Block& block) {
  if (block.kind.is(document::BlockTag::TableRow)) core_.end_row();
  return {};
}

ExportStep DocxWriterBase::set_inline_style(const document::InlineStyle& style) {
  style_ = style;
  return {};
}

ExportStep DocxWriterBase::write_text(std::string_view text) {
  if (!text.empty()) core_.push_run(styled_run(std::string(text)));
  return {};
}

ExportStep DocxWriterBase::begin_annotation(const document::Annotation& annotation) {
  if (std::holds_alternative<document::LinkData>(annotation.kind)) {
    core_.begin_link(annotation);
  } else if (const auto* image = std::get_if<document::ImageData>(&annotation.kind)) {
    // An image becomes its URL as text in the current style. Inside a link it joins the link's
    // runs, and it needs no matching end.
    core_.push_run(styled_run(image->url));
  }
  return {};
}

ExportStep DocxWriterBase::end_annotation(const document::Annotation& annotation) {
  if (std::holds_alternative<document::LinkData>(annotation.kind)) core_.end_link(annotation);
  return {};
}

ExportStep DocxWriterBase::begin_cell(std::size_t /*index*/) {
  core_.flush_paragraph();
  core_.open(docx::Paragraph{});
  return {};
}

ExportStep DocxWriterBase::end_cell() {
  core_.end_cell();
  return {};
}

ExportStep DocxWriterBase::end_table_header(std::span<const document::ColumnAlign> /*alignments*/) { return {}; }

ExportBytes DocxWriterBase::finish() { return core_.finish(); }

}  // namespace tessary::exporting
