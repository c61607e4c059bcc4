#pragma once
// The undo timeline of a manuscript: scene moves can change files other than
// the open one, and Undo must take them back in the order things happened,
// interleaved with the open editor's own steps. The timeline records
// cross-file changes with each file's contents before and after, and stands in
// for the editor's steps with placeholders.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <variant>
#include <vector>

#include "document/types.h"

namespace tessary::editor {

enum class FileSide : std::uint8_t { Before, After };

struct FileEdit {
  std::filesystem::path path;
  document::ParsedDocument before;
  document::ParsedDocument after;
  bool applied_in_editor = false;
  // Content hashes of the Markdown written for each side, so that a step can
  // check the file still holds what the timeline expects before it writes the
  // other side over it (later work in that file must never be overwritten).
  std::uint64_t before_hash = 0;
  std::uint64_t after_hash = 0;

  // A FileEdit whose hashes come from the Markdown of its two sides.
  static FileEdit with_markdown(std::filesystem::path path, document::ParsedDocument before,
                                document::ParsedDocument after, bool applied_in_editor,
                                std::string_view before_markdown, std::string_view after_markdown);

  // True when the file's current content is the given side.
  bool file_holds(FileSide side, std::string_view current_content) const;
};

struct EditorStepEntry {
  std::filesystem::path path;
};
struct FilesEntry {
  std::vector<FileEdit> edits;
};
using ManuscriptUndoEntry = std::variant<EditorStepEntry, FilesEntry>;

struct StepNothing {};
struct StepEditor {};
struct StepFiles {
  std::vector<FileEdit> edits;
};
using ManuscriptStep = std::variant<StepNothing, StepEditor, StepFiles>;

class ManuscriptUndo {
 public:
  // Records a cross-file change; the redo list is emptied.
  void push(std::vector<FileEdit> edits, std::uint64_t editor_depth, const std::filesystem::path& open_path);
  ManuscriptStep undo(std::uint64_t editor_depth, const std::filesystem::path& open_path);
  ManuscriptStep redo(std::uint64_t editor_depth, const std::filesystem::path& open_path);
  // The step the last undo (or, with `after_redo`, the last redo) handed out
  // could not be carried out: it leaves the timeline. An editor change it
  // stood for stays in the editor's own history and is counted as the
  // editor's step from then on.
  void withdraw_last(bool after_redo);
  // The editor of that path is gone (its history discarded or its path
  // changed): its placeholders go, and changes that went through it will be
  // written to the file instead.
  void forget_editor(const std::filesystem::path& path);
  // The open editor's history was discarded (a mode switch, a replaced
  // document, a save under a new name): every placeholder goes, whatever its
  // path, and no step is left to the editor any more.
  void discard_editor_history();

  bool empty() const { return undo_.empty() && redo_.empty(); }
  const std::vector<ManuscriptUndoEntry>& undo_entries() const { return undo_; }
  const std::vector<ManuscriptUndoEntry>& redo_entries() const { return redo_; }
  std::uint64_t editor_steps() const { return editor_steps_; }

 private:
  void catch_up(std::uint64_t editor_depth, const std::filesystem::path& open_path);
  // Forgets the editor of one path, or of every path when none is given.
  void forget_matching(const std::filesystem::path* path);

  std::vector<ManuscriptUndoEntry> undo_;
  std::vector<ManuscriptUndoEntry> redo_;
  std::uint64_t editor_steps_ = 0;
};

}  // namespace tessary::editor
