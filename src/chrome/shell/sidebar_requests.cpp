// The sidebar: the dispatcher's requests that open, step or close them.

#include "chrome/shell/panel_requests.h"

namespace tessary::chrome::shell {

bool execute_sidebar_request(App&, EventLoop&, const app_actions::ShellRequest&) { return false; }

}  // namespace tessary::chrome::shell
