// The structure pane's commands that move no scene between files: jumping,
// opening, reordering documents, showing scenes, and the refreshes that
// follow every move.

#include <string>

#include "actions/action.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/history.h"
#include "chrome/shell/manuscript_refresh.h"
#include "chrome/shell/structure_commands.h"
#include "core/paths.h"
#include "document/scenes.h"
#include "manuscript/manuscript.h"
#include "settings/settings_globals.h"

namespace tessary::chrome::shell {

namespace {

// The path of an outline entry; none for a number past the end or the entry
// of the untitled document.
std::optional<std::filesystem::path> entry_path(const App& app, std::size_t file) {
  // Numbers come from the outline as it was last built, so one past the end is treated as no
  // entry.
  if (file >= app.outline_files.size()) return std::nullopt;
  return app.outline_files[file];
}

void bring_to_front(App& app) {
  if (app.window) app.window->show_and_focus();
}

// Opens an outline entry's document through the dispatcher (its question
// about unsaved changes included) and shows its outline once it is open.
void open_entry(App& app, const std::filesystem::path& path, std::optional<std::uint64_t> scene, EventLoop& loop) {
  dispatch_action(app, actions::Action::open_file(path, scene), loop);
  // The dispatch may leave the old document open, for instance when the writer cancels. The
  // outline is rebuilt only if the wanted file is now the open one; the window comes to the front
  // either way.
  const std::optional<std::filesystem::path> open = app.document_path.file_path();
  if (open && same_path(*open, path)) rebuild_outline(app);
  bring_to_front(app);
}

}  // namespace

bool is_current_file(const App& app, std::size_t file) {
  if (file >= app.outline_files.size()) return false;
  const std::optional<std::filesystem::path>& path = app.outline_files[file];
  // An entry without a path stands for the untitled document, which is by nature the open one.
  if (!path) return true;
  const std::optional<std::filesystem::path> open = app.document_path.file_path();
  return open && *open == *path;
}

void goto_scene(App& app, std::size_t file, std::size_t index, EventLoop& loop) {
  if (file >= app.outline_files.size()) return;
  if (!is_current_file(app, file)) {
    // The scene number travels with the open action, because the scenes of another file cannot be
    // looked up in the current editor.
    if (const std::optional<std::filesystem::path> path = entry_path(app, file)) open_entry(app, *path, index, loop);
    return;
  }
  if (!app.editor || !app.editor->rich()) return;
  const document::Document& document = app.editor->rich()->document();
  // Scenes are detected afresh from the live text, since the outline may be older than the last
  // edit. The index is therefore checked again below.
  const std::vector<document::OutlineItem> scenes = document::detect_scenes(document, settings::scene_detection());
  if (index >= scenes.size()) return;
  // The caret is kept within the text: an offset of 120 in a document of length 100 becomes 100.
  // Both ends of the selection get this value, so nothing is selected.
  const std::uint64_t caret = std::min(scenes[index].offset, document.len());
  app.editor->set_selection(editor::Selection{caret, caret, 1});
  send_selection(app);
  bring_to_front(app);
}

void open_outline_file(App& app, std::size_t file, EventLoop& loop) {
  if (file >= app.outline_files.size()) return;
  if (is_current_file(app, file)) {
    bring_to_front(app);
    return;
  }
  if (const std::optional<std::filesystem::path> path = entry_path(app, file)) {
    open_entry(app, *path, std::nullopt, loop);
  }
}

void reorder_file(App& app, std::size_t from, std::size_t to) {
  if (from == to) return;
  const std::optional<std::filesystem::path> source = entry_path(app, from);
  if (!source) return;
  // A position past the end, such as 3 in a list of 3, gives no target path; the move is still
  // made, with the target left empty.
  const std::optional<std::filesystem::path> target = entry_path(app, to);
  std::optional<manuscript::Manuscript> found = manuscript::manuscript_of_document(*source);
  if (!found) return;
  // Synced first, so the move works on a list that matches the folder's files.
  manuscript::sync_manuscript_files(*found);
  manuscript::move_file_entry(found->config, *source, target);
  // Saved before the refresh, which loads the manuscript again and would otherwise bring back the
  // old order. The refresh passes false, so reordering never raises the offer to create a
  // manuscript.
  manuscript::save_manuscript_config(found->config, found->config_path);
  refresh_manuscript(app, false);
  rebuild_outline(app);
}

void toggle_scenes(App& app, std::size_t file, bool show) {
  if (const std::optional<std::filesystem::path> path = entry_path(app, file)) {
    const std::optional<std::string> name = manuscript::file_name_text(*path);
    std::optional<manuscript::Manuscript> found =
        name ? manuscript::manuscript_of_document(*path) : std::nullopt;
    if (found) {
      manuscript::sync_manuscript_files(*found);
      manuscript::set_show_scenes(found->config, *name, show);
      manuscript::save_manuscript_config(found->config, found->config_path);
    }
  }
  // Rebuilt even when nothing was saved, so the pane is pushed anew after every toggle.
  rebuild_outline(app);
}

void rebuild_outline(App& app) {
  // Cleared before the hook runs, so a stale mark set during the push is not lost.
  app.outline_stale = false;
  if (app.hooks.push_outline) app.hooks.push_outline(app);
}

void refresh_after_structural_move(App& app) {
  rebuild_outline(app);
  // Marks the word counts for renewal, since a move between files changes the text of the open
  // document.
  app.neuro.words_dirty = true;
  update_window_title(app);
  request_history_snapshot(app);
}

void refresh_after_document_edit(App& app) {
  // The layout follows the edited text first; the outline, the word counts and the title come
  // after it.
  relayout_after_edit(app);
  rebuild_outline(app);
  app.neuro.words_dirty = true;
  update_window_title(app);
}

}  // namespace tessary::chrome::shell
