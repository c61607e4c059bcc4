#pragma once
// The building state both Word writers share: the document, the paragraph
// that receives the current line's or cell's runs, the table being
// collected and the link whose runs are being gathered.

#include <optional>
#include <string>
#include <vector>

#include "document/types.h"
#include "export/docx/model.h"
#include "export/docx/package.h"
#include "export/export_writer.h"

namespace tessary::exporting {

class DocxCore {
 public:
  DocxCore(docx::Document document, docx::Packer packer);

  docx::Document& document() { return document_; }
  bool in_table() const { return in_table_; }
  bool has_open_paragraph() const { return open_paragraph_.has_value(); }
  // The open paragraph; only while has_open_paragraph().
  docx::Paragraph& open_paragraph() { return *open_paragraph_; }

  // Flushes the open paragraph and opens `paragraph` in its place.
  void open(docx::Paragraph paragraph);
  // Into the current cell while a table is open, else into the body.
  void flush_paragraph();
  // Appends the collected rows, if any, to the body as one table.
  void close_table();
  void append_to_body(docx::BodyItem item);
  // A table row begins: the open paragraph is flushed and, outside a table,
  // a new one starts.
  void begin_row();
  void end_row();
  void end_cell();
  // To the pending link, else to the open paragraph, else nowhere.
  void push_run(docx::Run run);
  // Links gather the runs that follow. While links overlap, the one begun
  // last gathers them: the link it interrupts ends as a hyperlink of what it
  // has, and goes on in a new one after the inner link ends, so no text is
  // lost.
  void begin_link(const document::Annotation& link);
  void end_link(const document::Annotation& link);
  // A continuation line: a line break in the open paragraph. False when no
  // paragraph is open; the caller then opens one.
  bool continue_paragraph();
  // Flushes, closes the table and packs; "docx pack error: ..." on failure.
  ExportBytes finish();

 private:
  struct PendingLink {
    std::string url;
    std::vector<docx::Run> runs;
  };

  // The pending link becomes a hyperlink in the open paragraph (or is
  // dropped with it when none is open).
  void finish_hyperlink();

  docx::Document document_;
  std::optional<docx::Paragraph> open_paragraph_;
  std::vector<docx::TableRow> table_rows_;
  std::vector<docx::TableCell> row_cells_;
  std::vector<docx::Paragraph> cell_paragraphs_;
  std::optional<PendingLink> pending_link_;
  // The links begun and not yet ended, the pending one last.
  std::vector<document::Annotation> open_links_;
  bool in_table_ = false;
  docx::Packer packer_;
};

// A run of `text` in the writer's own rendering of the style.
docx::Run text_run(std::string text, docx::RunProperties properties);

}  // namespace tessary::exporting
