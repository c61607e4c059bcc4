/*
 * Connects the shell to the web panels: the first call builds the panel system over the window and
 * then the hosts that work through it, and the turn loop keeps a view warm.
 */
#include "chrome/shell/panels.h"

#include "chrome/shell/app.h"
#include "chrome/webview/asset.h"
#include "chrome/webview/hosts.h"

namespace tessary::chrome::shell {

void setup_panels(App& app) {
  if (!app.window || app.panel_system) return;
  platform::PanelSystemServices services;
  services.serve_asset = [](std::string_view address) { return webview::serve_panel_asset(address); };
  platform::Dialogs* dialogs = app.services.dialogs;
  // Captures the dialogs pointer rather than app, and a link does nothing when there is none.
  services.open_url = [dialogs](const std::string& url) {
    if (dialogs != nullptr) dialogs->open_url(url);
  };
  app.panel_system = app.window->create_panel_system(std::move(services));
  if (app.panel_system) app.panel_hosts = std::make_unique<webview::PanelHosts>(*app.panel_system);
}

void prewarm_panels_when_idle(App& app, bool wakeup_pending) {
  if (wakeup_pending || !app.window_shown || !app.panel_system || app.awaiting_render_layout) return;
  if (!app.panel_system->warm()) app.panel_system->prewarm();
}

}  // namespace tessary::chrome::shell
