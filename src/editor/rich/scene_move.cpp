/*
 * Reorders scenes in place and records the result as one whole-document replacement; a refused
 * move still clears the typing style and commits pending edits.
 */
#include "document/reorder.h"
#include "editor/rich/wysiwyg_editor.h"

namespace tessary::editor {

bool WysiwygEditor::move_scene(std::size_t from, std::size_t to, const document::SceneDetection& settings) {
  typing_style.reset();
  commit_pending_edits();
  // Captured before the move, because document_ no longer holds the old state afterwards.
  const std::uint64_t length_before = document().len();
  const std::uint64_t line_feeds_before = document().text().line_feed_count();
  document::Fragment before = document().contents();
  std::optional<document::SceneMove> moved = document::move_scene(document_, from, to, settings);
  if (!moved) return false;
  record_whole_replacement(std::move(before), document().contents(), length_before, line_feeds_before, moved->caret);
  return true;
}

}  // namespace tessary::editor
