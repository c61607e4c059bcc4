#pragma once
// Writing the open document to its file.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app_actions/document_path.h"
#include "core/clock.h"
#include "editor/target.h"

namespace tessary::app_actions {

// Writes the editor's Markdown to `target`, whole and atomically, and gives
// the content hash of the text written. On success the document is clean,
// `last_key_time` is cleared and the document path becomes `target`. On
// failure nothing changes and the reason is the system's error text, for the
// writer to see (the failure is also logged).
std::expected<std::uint64_t, std::string> write_document_to_path(editor::Editor& editor,
                                                                 const std::filesystem::path& target,
                                                                 DocumentPath& document_path,
                                                                 std::optional<SteadyInstant>& last_key_time);

}  // namespace tessary::app_actions
