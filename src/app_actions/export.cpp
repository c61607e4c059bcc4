/*
 * Turns the content of whichever editor is active into one parsed document and hands its text and
 * structure to the exporter, so both modes share one export path.
 */
#include "app_actions/export.h"

#include "markdown/from_markdown.h"

namespace tessary::app_actions {

std::string_view export_format_name(ExportFormat format) {
  switch (format) {
    case ExportFormat::Word: return "Word";
    case ExportFormat::Html: return "HTML";
    case ExportFormat::Pdf: return "PDF";
  }
  return "unknown";
}

void export_current_document(const editor::Editor& editor, ExportFormat format,
                             const std::optional<std::filesystem::path>& source, exporting::ExportContext& context) {
  if (const editor::WysiwygEditor* rich = editor.rich()) {
    const document::ParsedDocument contents = rich->document().to_parsed();
    exporting::export_document(format, contents.text, contents, source, context);
    return;
  }
  // Without a rich editor the Markdown is parsed first; the text handed on is the parser's result,
  // not the source string.
  const document::ParsedDocument contents = markdown::from_markdown(editor.to_markdown());
  exporting::export_document(format, contents.text, contents, source, context);
}

}  // namespace tessary::app_actions
