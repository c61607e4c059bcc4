/*
 * Turns a file on disk into the open document: the text is read, normalised and hashed, an editor
 * is built from it, and the caret and view position are then chosen. Reading comes first and is
 * the one step that reports failure, so the caller's editor, path and key time are replaced only
 * once it has succeeded. Hashing follows normalisation, so a file whose line ends merely changed
 * from LF to CR LF still matches its stored position.
 */
#include "app_actions/load.h"

#include <algorithm>
#include <utility>

#include "app_actions/dialogs.h"
#include "core/content_hash.h"
#include "core/log.h"
#include "core/text_file.h"
#include "document/scenes.h"
#include "i18n/ui_text.h"
#include "markdown/from_markdown.h"
#include "settings/settings.h"
#include "settings/settings_globals.h"

namespace tessary::app_actions {
namespace {

constexpr std::string_view LOG_TARGET = "tessary::app_actions";

// The stored mode for the file, else the writer's default, else rich.
EditingMode mode_for(const session::SessionState& session, const std::filesystem::path& path) {
  if (std::optional<EditingMode> stored = session::editing_mode_for(session, path)) return *stored;
  return settings::load_settings().default_editing_mode.value_or(EditingMode::Wysiwyg);
}

// Where scene `index` of a rich document begins (after its divider line);
// 0 in raw mode and for a scene the document does not have.
std::uint64_t scene_offset(const editor::Editor& editor, std::uint64_t index) {
  const editor::WysiwygEditor* rich = editor.rich();
  if (rich == nullptr) return 0;
  const std::vector<document::OutlineItem> scenes =
      document::detect_scenes(rich->document(), settings::scene_detection());
  // Indices count from 0: with three scenes, index 3 is already out of range and gives the start
  // of the text.
  if (index >= scenes.size()) return 0;
  return std::min(scenes[index].offset, editor.text_len());
}

}  // namespace

std::string normalise_line_ends(std::string text) {
  // Compacts in place: the common LF-only file is not copied at all.
  std::size_t kept = text.find("\r\n");
  if (kept == std::string::npos) return text;
  // `i` reads and `kept` writes, and `kept` never passes `i`, so no unread byte is overwritten.
  // For "a\r\nb\r\nc" writing starts at 1, both CRs are skipped, and the final `kept` of 5 cuts
  // the 7 bytes to "a\nb\nc".
  for (std::size_t i = kept; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[kept++] = text[i];
  }
  text.resize(kept);
  return text;
}

editor::Editor editor_for_text(std::string text, EditingMode mode, const Clock& clock) {
  if (mode == EditingMode::Raw) {
    return editor::Editor(editor::RawEditor(editor::rope_from_string(std::move(text)), 0,
                                            editor::RawThemeColours::from_current_theme(), clock));
  }
  // Rich mode parses the Markdown first, so its offsets count in the parsed document's text, while
  // raw offsets count in the source itself.
  return editor::Editor(
      editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(text)), clock));
}

std::expected<DocumentText, OpenFailure> read_document_text(const std::filesystem::path& path) {
  std::expected<std::string, TextFileError> read = read_utf8_file(path);
  if (!read) {
    const TextFileError& error = read.error();
    if (error.kind == TextFileError::Kind::NotUtf8) {
      return std::unexpected(OpenFailure{std::string(i18n::ui_text().open_failed_not_text)});
    }
    // An error code of zero carries no system text, so the reader's own message is used then.
    return std::unexpected(OpenFailure{error.code ? error.code.message() : error.message});
  }
  DocumentText document;
  document.text = normalise_line_ends(std::move(*read));
  document.hash = compute_content_hash(document.text);
  return document;
}

std::expected<std::vector<ShellRequest>, OpenFailure> load_document_file(
    const std::filesystem::path& path, editor::Editor& editor, DocumentPath& document_path,
    std::optional<SteadyInstant>& last_key_time, const session::SessionState& session,
    std::optional<std::uint64_t> scene, const Clock& clock) {
  std::expected<DocumentText, OpenFailure> read = read_document_text(path);
  if (!read) {
    log::get(LOG_TARGET)->warn("Failed to open file: {}: {}", path.string(), read.error().reason);
    return std::unexpected(std::move(read.error()));
  }
  const std::uint64_t hash = read->hash;
  editor = editor_for_text(std::move(read->text), mode_for(session, path), clock);
  document_path = DocumentPath::file(path);
  last_key_time.reset();

  std::vector<ShellRequest> requests;
  if (scene) {
    // A requested scene takes precedence over the stored position, which is not even looked up.
    // The offset is taken from the new editor, so this must follow its assignment above.
    const std::uint64_t offset = scene_offset(editor, *scene);
    editor.set_selection(editor::Selection{offset, offset, 1});
    requests.emplace_back(DocumentOpened{offset, 0.0f});
  } else if (const session::FileRestore restore = session::restore_state_for(session, path, hash);
             restore.hash_matches) {
    // The stored numbers come from a file: clamped to this text and moved to
    // a character boundary before the rope sees them.
    const session::RestoredPositions positions = session::clamp_restore_to_text(restore, editor.text());
    editor.set_selection(editor::Selection{positions.cursor_offset, positions.cursor_offset, 1});
    requests.emplace_back(DocumentOpened{positions.scroll_anchor_byte, positions.scroll_anchor_delta});
  } else {
    // No scene was asked for and the hash does not match: the caret stays where the new editor
    // starts it.
    requests.emplace_back(DocumentReset{});
  }
  requests.emplace_back(SetTitle{format_window_title(path, editor.is_modified())});
  return requests;
}

}  // namespace tessary::app_actions
