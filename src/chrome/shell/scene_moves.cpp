// Scene moves that change files, and their undo. The open document is
// changed through its editor (one undoable step); every other document is
// read, rebuilt and written whole, its front matter kept byte for byte.

#include <algorithm>
#include <string>
#include <variant>

#include "app_actions/dialogs.h"
#include "app_actions/load.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/documents.h"
#include "chrome/shell/structure_commands.h"
#include "core/log.h"
#include "core/text_file.h"
#include "core/utf8.h"
#include "document/reorder.h"
#include "document/scenes.h"
#include "i18n/plural.h"
#include "i18n/ui_text.h"
#include "manuscript/manuscript.h"
#include "markdown/from_markdown.h"
#include "markdown/to_markdown.h"
#include "settings/settings_globals.h"

namespace tessary::chrome::shell {

namespace {

constexpr std::string_view SIDEBAR_TARGET = "tessary::chrome::shell::sidebar";

using editor::FileEdit;
using editor::FileSide;

// A document as a move found it: its contents and the exact bytes it had,
// which the timeline records and a failed move writes back.
struct MoveSide {
  std::filesystem::path path;
  bool open = false;
  document::Document document;
  std::string markdown;
};

std::optional<std::string> read_bytes(const std::filesystem::path& path) {
  std::expected<std::string, TextFileError> bytes = read_utf8_file(path);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::optional<MoveSide> load_closed_side(const std::filesystem::path& path) {
  std::optional<std::string> bytes = read_bytes(path);
  if (!bytes) return std::nullopt;
  MoveSide side{path, false, document::Document::from_parsed(markdown::from_markdown(
                                 app_actions::normalise_line_ends(*bytes))),
                std::move(*bytes)};
  return side;
}

// The open document as its rich editor holds it, unsaved typing included.
std::optional<MoveSide> load_open_side(App& app, const std::filesystem::path& path) {
  if (!app.editor || !app.editor->rich()) return std::nullopt;
  return MoveSide{path, true, app.editor->rich()->document(), app.editor->to_markdown()};
}

std::optional<MoveSide> load_side(App& app, std::size_t file, const std::filesystem::path& path) {
  return is_current_file(app, file) ? load_open_side(app, path) : load_closed_side(path);
}

// The contents a move gives a document, with that document's own front
// matter: scene operations produce slices without any.
document::ParsedDocument with_front_matter(document::ParsedDocument contents, const document::Document& owner) {
  contents.front_matter = owner.front_matter();
  return contents;
}

std::uint64_t rich_undo_depth(const App& app) {
  if (!app.editor || !app.editor->rich()) return 0;
  return app.editor->rich()->history().undo.size();
}

std::filesystem::path open_path_or_empty(const App& app) {
  return app.document_path.file_path().value_or(std::filesystem::path{});
}

// Writes the files of a step in order. When one fails, those written before
// it get back the bytes they held, so the step leaves every file as it was.
struct PlannedWrite {
  std::filesystem::path path;
  std::string bytes;
  std::optional<std::string> previous;  // none: nothing to put back
};

bool write_all_or_nothing(App& app, const std::vector<PlannedWrite>& writes) {
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (write_structural_move(app, writes[i].path, writes[i].bytes)) continue;
    for (std::size_t back = i; back-- > 0;) {
      if (writes[back].previous) (void)write_structural_move(app, writes[back].path, *writes[back].previous);
    }
    return false;
  }
  return true;
}

// After a move the target's scenes are listed in the outline, and its
// manuscript's order knows every document.
void show_target_scenes(const std::filesystem::path& target) {
  const std::optional<std::string> name = manuscript::file_name_text(target);
  std::optional<manuscript::Manuscript> found = manuscript::manuscript_of_document(target);
  if (!found) return;
  bool changed = manuscript::sync_file_entries(found->config, manuscript::read_document_listing(found->root));
  if (name && !manuscript::show_scenes_for(found->config, *name)) {
    manuscript::set_show_scenes(found->config, *name, true);
    changed = true;
  }
  if (changed) manuscript::save_manuscript_config(found->config, found->config_path);
}

// Puts the move on the manuscript timeline (after placeholders for the
// editor's steps before it) and lays the open document out again when the
// move changed it.
void record_move(App& app, std::vector<FileEdit> edits, std::uint64_t depth, bool touched_open) {
  app.manuscript_undo.push(std::move(edits), depth, open_path_or_empty(app));
  if (touched_open) relayout_after_edit(app);
}

void move_within_closed_file(App& app, const std::filesystem::path& path, std::size_t from, std::size_t to,
                             std::uint64_t depth) {
  std::optional<MoveSide> side = load_closed_side(path);
  if (!side) return;
  document::ParsedDocument before = side->document.to_parsed();
  std::optional<document::SceneMove> moved =
      document::move_scene(side->document, from, to, settings::scene_detection());
  if (!moved) return;
  document::ParsedDocument after = with_front_matter(std::move(moved->contents), side->document);
  const std::string after_markdown = markdown::to_markdown(after);
  if (!write_structural_move(app, path, after_markdown)) return;
  std::vector<FileEdit> edits;
  edits.push_back(
      FileEdit::with_markdown(path, std::move(before), std::move(after), false, side->markdown, after_markdown));
  record_move(app, std::move(edits), depth, false);
  show_target_scenes(path);
  refresh_after_structural_move(app);
}

void move_between_files(App& app, std::size_t from_file, const std::filesystem::path& from_path, std::size_t from,
                        std::size_t to_file, const std::filesystem::path& to_path, std::size_t to,
                        std::uint64_t depth) {
  const document::SceneDetection detection = settings::scene_detection();
  std::optional<MoveSide> source = load_side(app, from_file, from_path);
  if (!source) return;
  std::optional<document::TakenScene> taken = document::take_scene(source->document, from, detection);
  if (!taken) return;
  std::optional<MoveSide> target = load_side(app, to_file, to_path);
  if (!target) return;
  // The open side is the editor's document, whose front matter its own
  // contents carry; the same rule gives both sides theirs.
  document::ParsedDocument source_before = source->document.to_parsed();
  document::ParsedDocument source_after = with_front_matter(std::move(taken->rest), source->document);
  const std::uint64_t source_caret = source->open ? detect_scenes_for(source_after, from, detection) : 0;
  document::ParsedDocument target_before = target->document.to_parsed();
  document::ParsedDocument target_after =
      with_front_matter(document::insert_scene_at(target->document, taken->scene, to, detection), target->document);
  const std::uint64_t target_caret = target->open ? detect_scenes_for(target_after, to, detection) : 0;
  const std::string source_markdown = markdown::to_markdown(source_after);
  const std::string target_markdown = markdown::to_markdown(target_after);

  // Only writes can fail; the editor's change cannot. So the closed files
  // are written first (the target before the source, the target put back
  // when the source fails), and the open document changes only once every
  // write has succeeded: a failed move leaves no file and no text changed.
  std::vector<PlannedWrite> writes;
  if (!target->open) writes.push_back({to_path, target_markdown, target->markdown});
  if (!source->open) writes.push_back({from_path, source_markdown, source->markdown});
  if (!write_all_or_nothing(app, writes)) return;
  if (source->open) app.editor->rich()->replace_all(source_after, source_caret);
  if (target->open) app.editor->rich()->replace_all(target_after, target_caret);

  const bool source_open = source->open;
  const bool target_open = target->open;
  std::vector<FileEdit> edits;
  edits.push_back(FileEdit::with_markdown(from_path, std::move(source_before), std::move(source_after), source_open,
                                          source->markdown, source_markdown));
  edits.push_back(FileEdit::with_markdown(to_path, std::move(target_before), std::move(target_after), target_open,
                                          target->markdown, target_markdown));
  record_move(app, std::move(edits), depth, source_open || target_open);
  show_target_scenes(to_path);
  refresh_after_structural_move(app);
}

// ---- Undo and redo -------------------------------------------------------

enum class Way : std::uint8_t { ThroughEditor, ReplaceEditor, WriteFile };

struct UndoPlan {
  std::vector<Way> ways;
  std::vector<std::optional<std::string>> current;  // the file's bytes now
  std::optional<std::filesystem::path> changed;     // the first file that failed its check
};

// Whether `content` is the side of the edit: the bytes recorded for it, or
// the form the Markdown writer gives that side (what an earlier undo or redo
// of this step wrote).
bool holds_side(const FileEdit& edit, FileSide side, std::string_view content) {
  if (edit.file_holds(side, content)) return true;
  return markdown::to_markdown(side == FileSide::Before ? edit.before : edit.after) == content;
}

bool is_open_document(const App& app, const std::filesystem::path& path) {
  const std::optional<std::filesystem::path> open = app.document_path.file_path();
  return open && app.editor && *open == path;
}

UndoPlan plan_undo(App& app, const std::vector<FileEdit>& edits, bool redo) {
  const FileSide replaced = redo ? FileSide::Before : FileSide::After;
  UndoPlan plan;
  for (const FileEdit& edit : edits) {
    if (edit.applied_in_editor) {
      plan.ways.push_back(Way::ThroughEditor);
      plan.current.emplace_back();
      continue;
    }
    std::optional<std::string> current = read_bytes(edit.path);
    std::optional<std::string> compared = current;
    Way way = Way::WriteFile;
    if (is_open_document(app, edit.path)) {
      // The editor is what the writer sees, unsaved typing included.
      way = Way::ReplaceEditor;
      compared = app.editor->to_markdown();
    }
    if (!plan.changed && (!compared || !holds_side(edit, replaced, *compared))) plan.changed = edit.path;
    plan.ways.push_back(way);
    plan.current.push_back(std::move(current));
  }
  return plan;
}

void refuse_changed(App& app, const std::filesystem::path& path, bool redo) {
  app.manuscript_undo.withdraw_last(redo);
  log::get(SIDEBAR_TARGET)->info("structural move: {} changed since the move; left as it is", path.string());
  const std::string name = utf8::lossy(path.filename().string());
  const std::string message = i18n::replace_markers(i18n::ui_text().move_undo_refused_message, name);
  show_notice_paused(app, [&](platform::Dialogs& dialogs, bool parented) {
    app_actions::show_message_dialog(dialogs, parented, i18n::ui_text().title_app_name, message);
  });
}

// The open document's file was rewritten under it: the editor starts over on
// the restored text, with an empty history and the caret at the start.
void replace_open_editor(App& app, const std::filesystem::path& path, std::string markdown) {
  app.editor = app_actions::editor_for_text(std::move(markdown), EditingMode::Wysiwyg, *app.services.clock);
  app.manuscript_undo.forget_editor(path);
  show_replaced_document(app, render_thread::ScrollRequest::keep(), false);
}

}  // namespace

std::optional<document::Document> load_markdown_document(const std::filesystem::path& path) {
  std::optional<MoveSide> side = load_closed_side(path);
  if (!side) return std::nullopt;
  return std::move(side->document);
}

document::Document clone_structure_document(const document::ParsedDocument& slice) {
  return document::Document::from_parsed(slice);
}

std::uint64_t detect_scenes_for(const document::ParsedDocument& slice, std::size_t index,
                                 const document::SceneDetection& detection) {
  const document::Document document = clone_structure_document(slice);
  const std::vector<document::Scene> scenes = document::scan_scenes(document, detection);
  if (scenes.empty()) return 0;
  return std::min(scenes[std::min(index, scenes.size() - 1)].start, document.len());
}

bool write_structural_move(App& app, const std::filesystem::path& path, std::string_view markdown) {
  config::FileWriteOutcome written = app.services.write_document(path, markdown);
  if (written) return true;
  log::get(SIDEBAR_TARGET)->warn("structural move: failed to write {}: {}", path.string(), written.error().message);
  return false;
}

void reorder_scene(App& app, std::size_t from_file, std::size_t from, std::size_t to_file, std::size_t to) {
  if (from_file == to_file && is_current_file(app, from_file)) {
    if (!app.editor || !app.editor->rich()) return;
    if (app.editor->rich()->move_scene(from, to, settings::scene_detection())) refresh_after_document_edit(app);
    return;
  }
  if (app.editor && app.editor->rich()) app.editor->commit_pending_edits();
  const std::uint64_t depth = rich_undo_depth(app);
  if (from_file >= app.outline_files.size() || to_file >= app.outline_files.size()) return;
  const std::optional<std::filesystem::path> from_path = app.outline_files[from_file];
  const std::optional<std::filesystem::path> to_path = app.outline_files[to_file];
  if (!from_path || !to_path) return;
  if (from_file == to_file) {
    move_within_closed_file(app, *from_path, from, to, depth);
  } else {
    move_between_files(app, from_file, *from_path, from, to_file, *to_path, to, depth);
  }
}

void undo_structural_move(App& app, const std::vector<FileEdit>& edits, bool redo) {
  if (edits.empty()) {
    refresh_after_structural_move(app);
    return;
  }
  const UndoPlan plan = plan_undo(app, edits, redo);
  if (plan.changed) {
    refuse_changed(app, *plan.changed, redo);
    return;
  }
  // The target (recorded last) is written first, as the move itself did.
  std::vector<PlannedWrite> writes;
  for (std::size_t i = edits.size(); i-- > 0;) {
    if (plan.ways[i] == Way::ThroughEditor) continue;
    const FileEdit& edit = edits[i];
    writes.push_back({edit.path, markdown::to_markdown(redo ? edit.after : edit.before), plan.current[i]});
  }
  if (!write_all_or_nothing(app, writes)) {
    // Every file is as it was; the step cannot be carried out and leaves
    // the timeline rather than claim a change that never happened.
    app.manuscript_undo.withdraw_last(redo);
    return;
  }
  bool through_editor = false;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    if (plan.ways[i] == Way::ThroughEditor) {
      if (!app.editor) continue;
      redo ? app.editor->redo() : app.editor->undo();
      through_editor = true;
    } else if (plan.ways[i] == Way::ReplaceEditor) {
      replace_open_editor(app, edits[i].path, markdown::to_markdown(redo ? edits[i].after : edits[i].before));
    }
  }
  if (through_editor) relayout_after_edit(app);
  refresh_after_structural_move(app);
}

}  // namespace tessary::chrome::shell
