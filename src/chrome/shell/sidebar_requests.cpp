// The sidebar: the dispatcher's requests that open, step or close them.

#include <type_traits>

#include "chrome/shell/app.h"
#include "chrome/shell/panel_requests.h"
#include "chrome/shell/sidebar.h"

namespace tessary::chrome::shell {

// Returns true once one of the three sidebar requests is carried out, and false for any other
// kind, which is left untouched. The kind is chosen at compile time for each alternative of the
// variant, so a new sidebar request needs its own branch here or it falls through to false.
bool execute_sidebar_request(App& app, EventLoop&, const app_actions::ShellRequest& request) {
  return std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, app_actions::ShowGoals>) {
          show_sidebar(app, SidebarPane::Goals, true);
          return true;
        } else if constexpr (std::is_same_v<R, app_actions::ShowStructure>) {
          show_sidebar(app, SidebarPane::Structure, true);
          return true;
        } else if constexpr (std::is_same_v<R, app_actions::ToggleSidebar>) {
          if (app.sidebar_open) {
            hide_sidebar(app);
          } else {
            // Opens on the pane used last, which hide_sidebar leaves as it was.
            show_sidebar(app, app.sidebar_pane_structure ? SidebarPane::Structure : SidebarPane::Goals, true);
          }
          return true;
        } else {
          return false;
        }
      },
      request);
}

}  // namespace tessary::chrome::shell
