#pragma once
// The standard manuscript for submission: a title page with the contact
// block, the rounded word count, the title and the byline; the text
// double-spaced in 12-point Times New Roman with first-line indents; centred
// "#" scene breaks; each document on a new page; and the running header
// "Surname / KEYWORD / page" on every page but the first.

#include "export/docx/package.h"
#include "export/docx_core.h"
#include "export/export_writer.h"
#include "export/shunn_fields.h"

namespace tessary::exporting {

// A new document with the manuscript's four styles: Normal (the default
// paragraph style), Emphasis, Strong and StrongEmphasis.
docx::Document new_shunn_document();

class ShunnDocxWriter final : public ExportWriter {
 public:
  explicit ShunnDocxWriter(ShunnFields fields, docx::Packer packer = docx::pack_document);

  ExportStep begin_document() override;
  ExportStep document_break(std::string_view name) override;
  ExportStep begin_block(const document::Block& block) override;
  ExportStep end_block(const document::Block& block) override;
  ExportStep set_inline_style(const document::InlineStyle& style) override;
  ExportStep write_text(std::string_view text) override;
  ExportStep begin_annotation(const document::Annotation& annotation) override;
  ExportStep end_annotation(const document::Annotation& annotation) override;
  ExportStep begin_cell(std::size_t index) override;
  ExportStep end_cell() override;
  ExportStep end_table_header(std::span<const document::ColumnAlign> alignments) override;
  ExportBytes finish() override;

 private:
  docx::Paragraph paragraph_for(const document::Block& block) const;
  docx::Run run_of(std::string text) const;

  DocxCore core_;
  ShunnFields fields_;
  document::InlineStyle style_;
};

}  // namespace tessary::exporting
