#pragma once
// The document walk: one document, or the documents of a manuscript in
// order, line by line through an ExportWriter. The walk knows no format; the
// writer knows no byte offsets. The first error of the writer ends the walk
// at once: nothing further is called, `finish` included.

#include <span>
#include <string>
#include <string_view>

#include "document/types.h"
#include "export/export_writer.h"

namespace tessary::exporting {

struct NamedDocument {
  // The file name with its extension ("Two.md").
  std::string name;
  document::ParsedDocument document;
};

// begin_document, each document's lines with a document_break (its name)
// before every one but the first, then finish.
ExportBytes export_documents(std::span<const NamedDocument> documents, ExportWriter& writer);

// The same for one document: its text with the blocks, spans and
// annotations of `contents` (whose own text is not read).
ExportBytes export_single_document(std::string_view text, const document::ParsedDocument& contents,
                                   ExportWriter& writer);

// The lines of one document, without begin_document and finish.
ExportStep export_paragraphs(std::string_view text, const document::ParsedDocument& contents, ExportWriter& writer);

}  // namespace tessary::exporting
