/*
 * Runs one popup window from open() to its destruction. open() builds it transparent and starts
 * the fade-in; dismiss(), called directly or when the window loses the focus, starts the fade-out,
 * whose last tick destroys it. The `destroyed` callback is where state is reset and the caller's
 * `gone` runs, whichever way the window went. active_ decides who gets the focus back: it is
 * cleared before the owner is presented, so that happens once.
 */
#include "chrome/popups/overlay_popup.h"

#include <chrono>

#include "chrome/popups/find_bar_model.h"
#include "chrome/webview/geometry.h"

namespace tessary::chrome::popups {

namespace {

double milliseconds_since(SteadyInstant start, SteadyInstant now) {
  return std::chrono::duration<double, std::milli>(now - start).count();
}

}  // namespace

OverlayPopup::OverlayPopup(webview::PanelHosts& hosts, platform::PanelSystem& system, const Clock& clock)
    : hosts_(hosts), system_(system), clock_(clock) {}

OverlayPopup::~OverlayPopup() {
  // The window's callbacks point here: it goes with this object. Its owner
  // is being torn down, so nothing is told.
  gone_ = nullptr;
  active_ = false;
  if (platform::PanelWindow* target = window()) {
    target->stop_timer();
    target->destroy();
  }
}

platform::PanelWindow* OverlayPopup::window() const { return id_ ? hosts_.window(*id_) : nullptr; }

bool OverlayPopup::exists() const { return window() != nullptr; }

bool OverlayPopup::open(std::string class_name, const OverlayPlacement& placement, std::string html,
                        webview::MessageHandler handler, std::function<void()> gone) {
  webview::OverlaySpec spec;
  spec.class_name = std::move(class_name);
  spec.rect = placement.rect;
  spec.rect.y -= placement.slide;
  spec.focusable = true;
  webview::OverlayCallbacks callbacks;
  callbacks.message = std::move(handler);
  callbacks.activation = [this](bool active) {
    // Set before dismiss(), which then does not present the owner: the focus stays where the
    // writer clicked.
    active_ = active;
    // A click anywhere else: the popup goes.
    if (!active) dismiss();
  };
  callbacks.close_requested = [this] {
    if (platform::PanelWindow* target = window()) target->destroy();
  };
  // Stored before the window is built, so it is in place whenever `destroyed` runs.
  gone_ = std::move(gone);
  callbacks.destroyed = [this] {
    // The id goes first and gone_ runs last, so the caller already finds exists() false and the
    // phase Idle.
    id_.reset();
    phase_ = FadePhase::Idle;
    if (active_) system_.present_owner();
    active_ = false;
    if (gone_) gone_();
  };
  const std::optional<webview::PanelId> id = hosts_.build_overlay_webview(spec, std::move(html), std::move(callbacks));
  if (!id) return false;
  id_ = id;
  placement_ = placement;
  platform::PanelWindow* target = window();
  if (target == nullptr) return false;
  // Comes before show(), so the window is not seen opaque above its place.
  target->set_opacity(0.0);
  const auto rows = webview::rounded_rect_rows(placement.rect.width, placement.rect.height, 2 * placement.corner,
                                               2 * placement.corner);
  target->set_shape(rows);
  target->show();
  focus();
  start_fade(FadePhase::FadingIn);
  return true;
}

void OverlayPopup::focus() {
  platform::PanelWindow* target = window();
  if (target == nullptr) return;
  target->present();
  target->focus_view();
  target->run_script(std::string(OVERLAY_FOCUS_SCRIPT));
}

void OverlayPopup::bring_back() {
  platform::PanelWindow* target = window();
  if (target == nullptr) return;
  // Without stopping the timer and leaving FadingOut, the next ticks would go on fading and
  // destroy the window.
  if (phase_ == FadePhase::FadingOut) {
    phase_ = FadePhase::Idle;
    target->stop_timer();
    target->set_opacity(1.0);
  }
  focus();
}

void OverlayPopup::dismiss() {
  platform::PanelWindow* target = window();
  // A second dismissal, such as the loss of focus after an accepted row, must not restart the
  // fade.
  if (target == nullptr || phase_ == FadePhase::FadingOut) return;
  // The focus goes back to the document at once, not after the fade: the
  // writer may type straight away.
  if (active_) {
    active_ = false;
    system_.present_owner();
  }
  start_fade(FadePhase::FadingOut);
}

void OverlayPopup::run_script(std::string script) {
  if (platform::PanelWindow* target = window()) target->run_script(std::move(script));
}

void OverlayPopup::start_fade(FadePhase phase) {
  platform::PanelWindow* target = window();
  if (target == nullptr) return;
  phase_ = phase;
  anim_start_ = clock_.steady_now();
  target->start_timer([this] { return tick(); });
}

void OverlayPopup::apply(const FadeFrame& frame) {
  platform::PanelWindow* target = window();
  if (target == nullptr) return;
  if (phase_ == FadePhase::FadingIn || frame.finished) {
    platform::PhysicalRect rect = placement_.rect;
    rect.y -= frame.offset;
    // Only a fade-in moves the window; a fade-out stays where it is.
    if (phase_ == FadePhase::FadingIn) target->move_resize(rect);
  }
  target->set_opacity(frame.alpha / 255.0);
}

bool OverlayPopup::tick() {
  if (window() == nullptr) return false;
  const OverlayTick step = overlay_tick(phase_, milliseconds_since(anim_start_, clock_.steady_now()), placement_.slide);
  if (!step.apply) {
    phase_ = FadePhase::Idle;
    return false;
  }
  // apply() reads phase_, so it runs before the next phase is stored; otherwise the last fade-in
  // frame would no longer count as FadingIn and would miss its move to the resting place.
  apply(step.frame);
  phase_ = step.next;
  if (step.frame.remove) {
    // Destroying runs `destroyed`, which forgets the window.
    if (platform::PanelWindow* target = window()) target->destroy();
    return false;
  }
  // False stops the timer, here after the last fade-in frame.
  return !step.frame.finished;
}

}  // namespace tessary::chrome::popups
