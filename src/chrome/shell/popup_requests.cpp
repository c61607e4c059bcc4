// Quick open, recover and the find bar: the dispatcher's requests that open, step or close them.

#include "chrome/shell/app.h"
#include "chrome/shell/panel_requests.h"
#include "chrome/shell/popups.h"
#include "manuscript/manuscript.h"

namespace tessary::chrome::shell {

namespace {

// The flag drives the find steps of the turn and the context goes with it; dismiss_find takes both
// back together.
void open_find_bar_context(App& app) {
  app.find_bar_open = true;
  app.active_contexts.insert("FindBar");
}

}  // namespace

// True means the request belongs here, even when a missing window, document or chronicle leaves
// nothing to do.
bool execute_popup_request(App& app, EventLoop&, const app_actions::ShellRequest& request) {
  namespace req = app_actions;
  if (std::holds_alternative<req::ShowFind>(request)) {
    if (!app.window) return true;
    if (app.popups) app.popups->find_bar.show_empty();
    open_find_bar_context(app);
    return true;
  }
  if (std::holds_alternative<req::DismissFind>(request)) {
    dismiss_find(app);
    return true;
  }
  if (std::holds_alternative<req::FindNext>(request) || std::holds_alternative<req::FindPrevious>(request)) {
    // The query outlives the bar: after closing it on "rain", Find Next shows the bar again with
    // "rain" and then steps. With an empty query the bar stays closed.
    if (!app.find_bar_open && !app.find.query.empty() && app.window) {
      if (app.popups) app.popups->find_bar.show_with_query(app.find.query);
      open_find_bar_context(app);
    }
    step_find(app, std::holds_alternative<req::FindNext>(request));
    return true;
  }
  if (std::holds_alternative<req::QuickOpen>(request)) {
    const std::optional<std::filesystem::path> path = app.document_path.file_path();
    if (!app.window || !path || !path->has_parent_path() || !app.popups) return true;
    // For /novel/one.md the panel gets the folder /novel and the file itself.
    app.popups->quick_open.open(path->parent_path(), *path);
    return true;
  }
  if (std::holds_alternative<req::ShowRecover>(request)) {
    const std::optional<std::filesystem::path> path = app.document_path.file_path();
    if (!path || !app.chronicle) return true;
    const std::filesystem::path folder = path->parent_path();
    if (folder.empty() || !manuscript::is_manuscript(folder)) return true;
    // This only asks. The flag set next makes open_recover_when_listed look for the answer on
    // later turns and open the panel then.
    app.chronicle->request_lost_passages(folder);
    app.lost_passages_requested = true;
    return true;
  }
  return false;
}

}  // namespace tessary::chrome::shell
