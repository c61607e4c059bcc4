#pragma once
// Exporting the open document to Word, HTML or PDF.

#include <filesystem>
#include <optional>
#include <string_view>

#include "editor/target.h"
#include "export/commands.h"
#include "export/export_writer.h"

namespace tessary::app_actions {

using ExportFormat = exporting::ExportFormat;

std::string_view export_format_name(ExportFormat format);

// Exports the document in `format`, the source path naming it when it has a
// file: the rich editor's own document, or what the raw editor's Markdown
// reads as. The export asks for its target and reports its own failures
// (a log line and a notice); the caller ignores the outcome.
void export_current_document(const editor::Editor& editor, ExportFormat format,
                             const std::optional<std::filesystem::path>& source, exporting::ExportContext& context);

}  // namespace tessary::app_actions
