// Quick open, recover and the find bar: the dispatcher's requests that open, step or close them.

#include "chrome/shell/panel_requests.h"

namespace tessary::chrome::shell {

bool execute_popup_request(App&, EventLoop&, const app_actions::ShellRequest&) { return false; }

}  // namespace tessary::chrome::shell
