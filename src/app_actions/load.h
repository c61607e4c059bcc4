#pragma once
// Opening a document file: reading it as UTF-8 text with LF line ends,
// building the editor of the mode remembered for it, and placing the caret
// where the writer left it (or at a chosen scene).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app_actions/document_path.h"
#include "app_actions/shell_request.h"
#include "core/clock.h"
#include "core/editing_mode.h"
#include "editor/target.h"
#include "session/session.h"

namespace tessary::app_actions {

// Why a document could not be opened, in words for the writer: the system's
// error text, or the interface's own text for a file that is not UTF-8.
struct OpenFailure {
  std::string reason;
  bool operator==(const OpenFailure&) const = default;
};

// A document's text as the editors take it, and the content hash of exactly
// that text (the session matches stored positions by it).
struct DocumentText {
  std::string text;
  std::uint64_t hash = 0;
};

// Every CR LF becomes LF; a lone CR stays.
std::string normalise_line_ends(std::string text);

// The editor of `mode` over the text, caret at 0, with a clean history. The
// raw one takes the current theme's colours.
editor::Editor editor_for_text(std::string text, EditingMode mode, const Clock& clock = SystemClock::instance());

// Reads the whole file as UTF-8, normalises its line ends and hashes the
// result. Nothing is logged: the caller knows whether a failure is news.
std::expected<DocumentText, OpenFailure> read_document_text(const std::filesystem::path& path);

// Replaces the open document by the file at `path`. With a scene index the
// caret goes to that scene's text (rich mode; raw and a missing scene give
// 0); without one, to where the session left it when the text is unchanged
// since. The document path becomes the file and `last_key_time` is cleared.
// The requests end with the new title. On failure (logged at WARN) nothing
// has changed.
std::expected<std::vector<ShellRequest>, OpenFailure> load_document_file(
    const std::filesystem::path& path, editor::Editor& editor, DocumentPath& document_path,
    std::optional<SteadyInstant>& last_key_time, const session::SessionState& session,
    std::optional<std::uint64_t> scene, const Clock& clock = SystemClock::instance());

}  // namespace tessary::app_actions
