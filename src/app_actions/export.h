#pragma once
// Exporting the open document to Word, HTML or PDF.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "editor/target.h"

namespace tessary::app_actions {

enum class ExportFormat : std::uint8_t { Word = 0, Html = 1, Pdf = 2 };

std::string_view export_format_name(ExportFormat format);

// Exports the document in `format`, the source path naming it when it has a
// file. The export asks for its target and reports its own failures; the
// caller ignores the outcome.
void export_current_document(const editor::Editor& editor, ExportFormat format,
                             const std::optional<std::filesystem::path>& source);

}  // namespace tessary::app_actions
