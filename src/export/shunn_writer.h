#pragma once
// The standard manuscript for submission: a title page with the contact
// block, the rounded word count, the title and the byline; the text
// double-spaced in 12-point Times New Roman with first-line indents; centred
// "#" scene breaks; each document on a new page; and the running header
// "Surname / KEYWORD / page" on every page but the first.

#include "export/docx/package.h"
#include "export/docx_writer_base.h"
#include "export/shunn_fields.h"

namespace tessary::exporting {

// A new document with the manuscript's four styles: Normal (the default
// paragraph style), Emphasis, Strong and StrongEmphasis.
docx::Document new_shunn_document();

class ShunnDocxWriter final : public DocxWriterBase {
 public:
  explicit ShunnDocxWriter(ShunnFields fields, docx::Packer packer = docx::pack_document);

  ExportStep begin_document() override;
  ExportStep document_break(std::string_view name) override;
  ExportBytes finish() override;

 private:
  docx::Paragraph paragraph_for(const document::Block& block) override;
  docx::Run styled_run(std::string text) const override;

  ShunnFields fields_;
};

}  // namespace tessary::exporting
