/*
 * Runs the sidebar's overlay window: it builds the web view, shapes it, fades it in and out and
 * passes the page's messages on. State that outlives a single call sits in a shared block, which
 * the message handler and the fade timer use as well as the window object. Page messages become
 * events in a queue, except for the ready signal, which goes straight to the fade. Showing and
 * hiding only set the fade going; the timer then applies each step's opacity and hides the window
 * at the end. The native window is looked up by id at each use, so its disappearance is noticed
 * everywhere as a null pointer.
 */
#include "chrome/shell/sidebar_window.h"

#include <algorithm>

#include "chrome/sidebar_panel/events.h"
#include "chrome/sidebar_panel/log_target.h"
#include "chrome/webview/geometry.h"
#include "core/log.h"

namespace tessary::chrome::shell {

namespace sp = sidebar_panel;

// The hosts, the clock and the manuscript config are borrowed, not owned, and must outlive this
// block. The message handler keeps the block alive through its own shared_ptr.
struct SidebarWindow::Shared {
  webview::PanelHosts* hosts = nullptr;
  webview::PanelId id = 0;
  const Clock* clock = nullptr;
  const std::optional<std::filesystem::path>* manuscript_config = nullptr;
  sp::SidebarFade fade;

  platform::PanelWindow* window() const { return hosts->window(id); }
};

namespace {

// The shape is computed from the rectangle's size, so it has to be set again after each resize;
// position() does both together.
void apply_shape(platform::PanelWindow& window, const platform::PhysicalRect& rect) {
  const std::int32_t width = webview::clamp_panel_side(rect.width);
  const std::int32_t height = webview::clamp_panel_side(rect.height);
  const std::vector<platform::ShapeSpan> rows =
      webview::rounded_rect_rows(width, height, 2 * SIDEBAR_RADIUS, 2 * SIDEBAR_RADIUS);
  window.set_shape(rows);
}

void on_message(const std::shared_ptr<SidebarWindow::Shared>& shared, const webview::IpcMessage& message) {
  if (std::holds_alternative<webview::ipc::Ready>(message)) {
    // The fade learns that the page can be seen, and nothing is queued for the shell.
    shared->fade.ready(shared->clock->steady_now());
    return;
  }
  // Static because config is a reference and needs something that lives on when no manuscript
  // pointer was given.
  static const std::optional<std::filesystem::path> NONE;
  const std::optional<std::filesystem::path>& config =
      shared->manuscript_config != nullptr ? *shared->manuscript_config : NONE;
  // A message that yields no event is dropped here.
  if (std::optional<sp::SidebarEvent> event = sp::sidebar_event_from_ipc(message, config)) {
    sp::push_sidebar_event(std::move(*event));
  }
}

}  // namespace

platform::PhysicalRect sidebar_rect(const platform::PhysicalRect& client_area) {
  // In a client area lower than both margins together the height stops at 0 instead of going
  // negative. The width is fixed and does not follow the client area.
  const std::int32_t height = std::max(0, client_area.height - 2 * SIDEBAR_MARGIN);
  return platform::PhysicalRect{client_area.x + SIDEBAR_MARGIN, client_area.y + SIDEBAR_MARGIN, SIDEBAR_WIDTH, height};
}

SidebarWindow::SidebarWindow(std::shared_ptr<Shared> shared, GoalsPaneKey built_for)
    : shared_(std::move(shared)), built_for_(std::move(built_for)) {}

SidebarWindow::~SidebarWindow() = default;

std::shared_ptr<SidebarWindow> SidebarWindow::open(webview::PanelHosts& hosts, const platform::PhysicalRect& rect,
                                                   std::string html,
                                                   const std::optional<std::filesystem::path>* manuscript_config,
                                                   const Clock& clock, GoalsPaneKey built_for) {
  auto shared = std::make_shared<Shared>();
  shared->hosts = &hosts;
  shared->clock = &clock;
  shared->manuscript_config = manuscript_config;
  webview::OverlaySpec spec;
  spec.class_name = "TessarySidebarPanel";
  spec.rect = rect;
  spec.focusable = true;
  webview::OverlayCallbacks callbacks;
  callbacks.message = webview::ipc_handler([shared](webview::IpcMessage message) { on_message(shared, message); });
  callbacks.activation = [](bool active) { sp::note_sidebar_activation(active); };
  // Closed by the window manager: closed as its own close button would.
  callbacks.close_requested = [] { sp::push_sidebar_event(sp::sidebar_event::Close{}); };
  const std::optional<webview::PanelId> id = hosts.build_overlay_webview(spec, std::move(html), std::move(callbacks));
  if (!id) return nullptr;
  // The callbacks were made before the id existed. They reach it through the shared block, so
  // setting it here is enough for them to find the window.
  shared->id = *id;
  platform::PanelWindow* window = shared->window();
  if (window == nullptr) return nullptr;
  std::shared_ptr<SidebarWindow> made(new SidebarWindow(shared, std::move(built_for)));
  apply_shape(*window, rect);
  // Fully transparent before it is shown, so that the window does not flash up before the fade
  // begins.
  window->set_opacity(0.0);
  window->show();
  shared->fade.start_reveal(clock.steady_now());
  made->start_timer();
  return made;
}

platform::PanelWindow* SidebarWindow::window() const { return shared_->window(); }

bool SidebarWindow::exists() const { return window() != nullptr; }

sp::RevealPhase SidebarWindow::phase() const { return shared_->fade.phase(); }

bool SidebarWindow::hidden() const { return shared_->fade.hidden(); }

void SidebarWindow::start_timer() {
  platform::PanelWindow* window = this->window();
  if (window == nullptr) return;
  // The timer belongs to the window, so it holds the block only weakly and does not prolong its
  // life. Once the block or the window is gone the callback returns false and the timer ends.
  std::weak_ptr<Shared> weak = shared_;
  window->start_timer([weak]() {
    const std::shared_ptr<Shared> shared = weak.lock();
    platform::PanelWindow* window = shared ? shared->window() : nullptr;
    if (window == nullptr) return false;
    const sp::FadeStep step = shared->fade.tick(shared->clock->steady_now());
    // A step without an opacity leaves the present one alone.
    if (step.opacity) window->set_opacity(*step.opacity);
    if (step.hide) window->hide();
    return step.keep_timer;
  });
}

void SidebarWindow::position(const platform::PhysicalRect& rect) {
  platform::PanelWindow* window = this->window();
  if (window == nullptr) return;
  window->move_resize(rect);
  apply_shape(*window, rect);
}

void SidebarWindow::reveal(const platform::PhysicalRect& rect) {
  // Placed and shaped first, since the main window may have moved or changed size while the
  // sidebar was hidden.
  position(rect);
  platform::PanelWindow* window = this->window();
  if (window == nullptr) return;
  if (shared_->fade.hidden()) {
    window->set_opacity(0.0);
    window->show();
    shared_->fade.start_reveal(shared_->clock->steady_now());
    start_timer();
    // The page is already loaded and would not report ready by itself again, so it is asked to,
    // and the new reveal gets its signal.
    window->run_script(std::string(sp::SIGNAL_READY_SCRIPT));
  } else if (shared_->fade.cancel_fade_out()) {
    window->stop_timer();
    window->set_opacity(1.0);
  }
}

void SidebarWindow::fade_out() {
  // When the fade declines to start, no timer is started either.
  if (!shared_->fade.start_fade_out(shared_->clock->steady_now())) return;
  start_timer();
}

void SidebarWindow::destroy() {
  if (platform::PanelWindow* window = this->window()) window->destroy();
}

void SidebarWindow::run_script(std::string script) {
  if (platform::PanelWindow* window = this->window()) window->run_script(std::move(script));
}

void SidebarWindow::load_page(std::string html, GoalsPaneKey built_for) {
  // The key changes together with the page. Were it left behind, built_for() would keep differing
  // and the callers would load the page again each time.
  built_for_ = std::move(built_for);
  if (platform::PanelWindow* window = this->window()) window->load_page(std::move(html));
}

}  // namespace tessary::chrome::shell
