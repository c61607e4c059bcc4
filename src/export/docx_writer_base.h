#pragma once
// What both Word writers do alike: the style of the text that follows, the
// runs of text and images, links, table cells and the opening of each line's
// paragraph all go to the shared building state. A writer says how a line
// of a kind becomes a paragraph and how styled text becomes a run.

#include <string>

#include "document/types.h"
#include "export/docx/model.h"
#include "export/docx/package.h"
#include "export/docx_core.h"
#include "export/export_writer.h"

namespace tessary::exporting {

class DocxWriterBase : public ExportWriter {
 public:
  ExportStep begin_document() override;
  // A continuation line goes on the paragraph of the line before it; with
  // none open (after a table row) its line opens one as its kind would, so
  // no text is lost.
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

 protected:
  DocxWriterBase(docx::Document document, docx::Packer packer);

  DocxCore& core() { return core_; }
  const document::InlineStyle& style() const { return style_; }

 private:
  // Called for every line that is not continued on the paragraph before it,
  // before its row or paragraph opens.
  virtual void line_begins(const document::Block& /*block*/) {}
  // The paragraph a line of this block opens.
  virtual docx::Paragraph paragraph_for(const document::Block& block) = 0;
  // A run of `text` in the current style.
  virtual docx::Run styled_run(std::string text) const = 0;

  DocxCore core_;
  document::InlineStyle style_;
};

}  // namespace tessary::exporting
