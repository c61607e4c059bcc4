/*
 * Looks up the manuscript around the open document and passes its settings to the app state, the
 * menus and the sidebar. refresh_manuscript does the whole round and can end in the offer to
 * create a manuscript; refresh_after_save takes a shorter way when the manuscript loads and falls
 * back to the full round when it does not. The offer at start-up is only a due time in the app,
 * which run_due_manuscript_refresh checks and clears.
 */
#include "chrome/shell/manuscript_refresh.h"

#include <chrono>
#include <vector>

#include "app_actions/dialogs.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/menu_bar.h"
#include "chrome/shell/sidebar.h"
#include "core/utf8.h"
#include "manuscript/manuscript.h"

namespace tessary::chrome::shell {

namespace {

// Added to the time of scheduling: an offer scheduled at 10 s falls due at 11 s.
constexpr std::chrono::seconds START_OFFER_DELAY{1};

// The list is stored before the hook runs, so the hook finds the new words in the app. An empty
// list clears those of the manuscript before.
void hand_on_ignored_words(App& app, std::vector<std::string> words) {
  app.manuscript_ignored_words = std::move(words);
  if (app.hooks.ignored_words_changed) app.hooks.ignored_words_changed(app);
}

// Asks whether the folder of the saved document should become a manuscript
// and makes it one when the writer agrees; the manuscript then, or none.
std::optional<manuscript::Manuscript> offer_manuscript(App& app, const std::filesystem::path& folder) {
  if (!app.services.dialogs) return std::nullopt;
  pause_rendering(app);
  const bool create = app_actions::ask_create_manuscript(*app.services.dialogs, app.window != nullptr,
                                                         folder_display_name(folder));
  // Resumed whether or not this call paused it: the dialog has closed.
  resume_rendering(app);
  if (!create) return std::nullopt;
  // Created first and then loaded, so the caller gets the same kind of value as for a manuscript
  // that was there already.
  manuscript::ensure_manuscript(folder);
  return manuscript::load_manuscript(folder);
}

}  // namespace

std::optional<std::filesystem::path> document_folder(const App& app) { return app.document_path.folder(); }

std::string folder_display_name(const std::filesystem::path& folder) {
  std::filesystem::path trimmed = folder;
  // "a/b/" names the folder b as well.
  if (!trimmed.has_filename() && trimmed.has_parent_path() && trimmed != trimmed.root_path()) {
    // For "a/b/" the file name is empty and the parent is "a/b", whose last component is "b". A
    // root such as "/" is left alone; its last component is empty, so the whole path is shown.
    trimmed = trimmed.parent_path();
  }
  const std::string last = trimmed.filename().string();
  if (!last.empty() && utf8::is_valid(last)) return last;
  const std::string whole = folder.string();
  if (utf8::is_valid(whole)) return whole;
  return {};
}

void refresh_manuscript(App& app, bool offer_to_create) {
  const std::optional<std::filesystem::path> folder = document_folder(app);
  std::optional<manuscript::Manuscript> loaded;
  if (folder) {
    loaded = manuscript::load_manuscript(*folder);
    if (loaded) {
      // The file list is synced before manuscript_documents reads it for the menu below.
      manuscript::sync_manuscript_files(*loaded);
    } else if (offer_to_create && app.document_path.is_file()) {
      loaded = offer_manuscript(app, *folder);
    }
  }
  // A manuscript can be found by folder while the document has no file yet; the config path is
  // handed on only once there is a file.
  set_manuscript_config(app, loaded && app.document_path.is_file() ? std::optional(loaded->config_path) : std::nullopt);
  std::optional<std::vector<std::filesystem::path>> documents;
  // No value means no manuscript, an empty list means a manuscript without documents. The menu
  // treats the two differently.
  if (loaded) documents = manuscript::manuscript_documents(*loaded);
  app.stats_stale = true;
  if (loaded) {
    // Without a goal of its own the manuscript leaves the current daily goal standing, whereas a
    // missing word target becomes 0.
    if (loaded->config.daily_goal_words) neuro::set_daily_goal(app.neuro, *loaded->config.daily_goal_words);
    app.manuscript_word_target = loaded->config.manuscript_word_target.value_or(0);
    hand_on_ignored_words(app, loaded->config.spelling.ignored_words);
  } else {
    app.manuscript_word_target = 0;
    hand_on_ignored_words(app, {});
  }
  rebuild_file_menu_section(app, documents);
  rebuild_recent_menu(app);
  refresh_sidebar_page(app);
}

void refresh_after_save(App& app) {
  const std::optional<std::filesystem::path> folder = document_folder(app);
  std::optional<manuscript::Manuscript> loaded;
  if (folder) loaded = manuscript::load_manuscript(*folder);
  if (loaded) {
    set_manuscript_config(app, app.document_path.is_file() ? std::optional(loaded->config_path) : std::nullopt);
    app.manuscript_word_target = loaded->config.manuscript_word_target.value_or(0);
    rebuild_file_menu_section(app, manuscript::manuscript_documents(*loaded));
    refresh_sidebar_page(app);
  } else {
    // No manuscript could be loaded, so this save may bring up the offer.
    refresh_manuscript(app, true);
  }
  // A save under another name changes which file is open, and Open Recent leaves the open file
  // out.
  rebuild_recent_menu(app);
}

void schedule_manuscript_offer(App& app) {
  const std::optional<std::filesystem::path> path = app.document_path.file_path();
  if (!path) return;
  const std::filesystem::path folder = path->parent_path();
  // A bare file name such as "notes.md" has an empty parent path; it counts as outside a
  // manuscript without a look at the disk.
  if (folder.empty() || !manuscript::is_manuscript(folder)) app.manuscript_refresh_due = app.now() + START_OFFER_DELAY;
}

void run_due_manuscript_refresh(App& app) {
  if (!app.manuscript_refresh_due || app.now() < *app.manuscript_refresh_due) return;
  // Cleared before the refresh, which may show a dialog: a turn that runs meanwhile finds nothing
  // due and does not ask again.
  app.manuscript_refresh_due.reset();
  refresh_manuscript(app, true);
  refresh_sidebar_after_manuscript_refresh(app);
}

}  // namespace tessary::chrome::shell
