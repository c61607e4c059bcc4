/*
 * Merges the open editor's undo steps and changes to whole files into one timeline of two stacks.
 * Push, undo and redo first compare the editor's depth with `editor_steps_`, the number of its
 * steps already counted, and add placeholders for the difference. Undo and redo then move the top
 * entry to the other stack and tell the caller what to carry out; nothing here touches a file or
 * the editor. If the caller fails, withdraw_last must follow before another step moves the stacks.
 */
#include "editor/manuscript_undo.h"

#include <algorithm>

#include "core/content_hash.h"
#include "core/paths.h"

namespace tessary::editor {
namespace {

bool any_in_editor(const std::vector<FileEdit>& edits) {
  return std::any_of(edits.begin(), edits.end(), [](const FileEdit& edit) { return edit.applied_in_editor; });
}

// Stops at 0, because wrapping to the largest value would keep catch_up from ever adding a
// placeholder again.
void saturating_decrement(std::uint64_t& value) {
  if (value > 0) --value;
}

}  // namespace

FileEdit FileEdit::with_markdown(std::filesystem::path path, document::ParsedDocument before,
                                 document::ParsedDocument after, bool applied_in_editor,
                                 std::string_view before_markdown, std::string_view after_markdown) {
  FileEdit edit;
  edit.path = std::move(path);
  edit.before = std::move(before);
  edit.after = std::move(after);
  edit.applied_in_editor = applied_in_editor;
  edit.before_hash = compute_content_hash(before_markdown);
  edit.after_hash = compute_content_hash(after_markdown);
  return edit;
}

bool FileEdit::file_holds(FileSide side, std::string_view current_content) const {
  return compute_content_hash(current_content) == (side == FileSide::Before ? before_hash : after_hash);
}

// With 2 steps counted and a depth of 5, three placeholders are added and the redo list is
// emptied, as new work makes it stale. A depth at or below the count changes nothing.
void ManuscriptUndo::catch_up(std::uint64_t editor_depth, const std::filesystem::path& open_path) {
  while (editor_steps_ < editor_depth) {
    undo_.push_back(EditorStepEntry{open_path});
    ++editor_steps_;
    redo_.clear();
  }
}

void ManuscriptUndo::push(std::vector<FileEdit> edits, std::uint64_t editor_depth,
                          const std::filesystem::path& open_path) {
  // Earlier editor steps must land below this entry. The depth passed in must not include this
  // change's own step, or it would be counted twice.
  catch_up(editor_depth, open_path);
  // The editor's own step for this change belongs to this entry and must not
  // get a placeholder of its own.
  if (any_in_editor(edits)) ++editor_steps_;
  undo_.push_back(FilesEntry{std::move(edits)});
  redo_.clear();
}

ManuscriptStep ManuscriptUndo::undo(std::uint64_t editor_depth, const std::filesystem::path& open_path) {
  catch_up(editor_depth, open_path);
  if (undo_.empty()) return StepNothing{};
  ManuscriptUndoEntry entry = std::move(undo_.back());
  undo_.pop_back();
  if (std::holds_alternative<EditorStepEntry>(entry)) {
    saturating_decrement(editor_steps_);
    redo_.push_back(std::move(entry));
    return StepEditor{};
  }
  const std::vector<FileEdit>& edits = std::get<FilesEntry>(entry).edits;
  if (any_in_editor(edits)) saturating_decrement(editor_steps_);
  // `edits` refers into `entry`, so the copy has to be made before the entry is moved away.
  StepFiles step{edits};
  redo_.push_back(std::move(entry));
  return step;
}

ManuscriptStep ManuscriptUndo::redo(std::uint64_t editor_depth, const std::filesystem::path& open_path) {
  catch_up(editor_depth, open_path);
  if (redo_.empty()) return StepNothing{};
  ManuscriptUndoEntry entry = std::move(redo_.back());
  redo_.pop_back();
  if (std::holds_alternative<EditorStepEntry>(entry)) {
    ++editor_steps_;
    undo_.push_back(std::move(entry));
    return StepEditor{};
  }
  const std::vector<FileEdit>& edits = std::get<FilesEntry>(entry).edits;
  if (any_in_editor(edits)) ++editor_steps_;
  StepFiles step{edits};
  undo_.push_back(std::move(entry));
  return step;
}

void ManuscriptUndo::withdraw_last(bool after_redo) {
  // An undone entry sits on the redo list and a redone one on the undo list, so the failed step is
  // on top of the opposite list. After a failed undo the count stays lowered, and the next
  // catch_up gives the step still in the editor a placeholder.
  std::vector<ManuscriptUndoEntry>& list = after_redo ? undo_ : redo_;
  if (list.empty()) return;
  if (const auto* files = std::get_if<FilesEntry>(&list.back())) {
    // Redo counted the editor's step as done, but the editor never redid it.
    if (after_redo && any_in_editor(files->edits)) saturating_decrement(editor_steps_);
  }
  list.pop_back();
}

void ManuscriptUndo::forget_matching(const std::filesystem::path* path) {
  auto matches = [path](const std::filesystem::path& other) { return path == nullptr || same_path(other, *path); };
  for (std::vector<ManuscriptUndoEntry>* list : {&undo_, &redo_}) {
    std::erase_if(*list, [&](const ManuscriptUndoEntry& entry) {
      const auto* step = std::get_if<EditorStepEntry>(&entry);
      return step != nullptr && matches(step->path);
    });
    for (ManuscriptUndoEntry& entry : *list) {
      if (auto* files = std::get_if<FilesEntry>(&entry)) {
        for (FileEdit& edit : files->edits) {
          if (matches(edit.path)) edit.applied_in_editor = false;
        }
      }
    }
  }
  editor_steps_ = 0;
}

void ManuscriptUndo::forget_editor(const std::filesystem::path& path) { forget_matching(&path); }

void ManuscriptUndo::discard_editor_history() { forget_matching(nullptr); }

}  // namespace tessary::editor
