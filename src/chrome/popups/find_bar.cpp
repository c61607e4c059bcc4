/*
 * Keeps one web-view window over the owner and drives its fades from a window timer that calls
 * tick(). Both create() and reveal() enter WaitReady; a Ready message or the tick moves on to
 * FadingIn, and dismiss() enters FadingOut, which ends with the window hidden, so the next show
 * goes through reveal(). What the writer does in the page is queued by on_message() until
 * take_events() hands it over. The window may be destroyed between calls, so methods look it up
 * anew by its id.
 */
#include "chrome/popups/find_bar.h"

#include <chrono>

#include "chrome/popups/find_bar_model.h"
#include "chrome/webview/geometry.h"
#include "chrome/webview/ipc_message.h"

namespace tessary::chrome::popups {

FindBar::FindBar(webview::PanelHosts& hosts, platform::PanelSystem& system, const Clock& clock, FindBarTexts texts,
                 std::string_view counter_position, std::string_view no_matches)
    : hosts_(hosts),
      system_(system),
      clock_(clock),
      texts_(texts),
      counter_position_(counter_position),
      no_matches_(no_matches) {}

FindBar::~FindBar() {
  // The window's callbacks point here: it goes with this object.
  active_ = false;
  // The destroyed callback hands the focus to the owner only while active_ is set, so clearing the
  // flag first keeps teardown from doing that.
  if (platform::PanelWindow* target = window()) {
    target->stop_timer();
    target->destroy();
  }
}

platform::PanelWindow* FindBar::window() const { return id_ ? hosts_.window(*id_) : nullptr; }

bool FindBar::has_window() const { return window() != nullptr; }

void FindBar::on_message(std::string_view text) {
  const auto parsed = webview::parse_ipc_message(text);
  if (!parsed) return;
  namespace ipc = webview::ipc;
  if (std::holds_alternative<ipc::Ready>(*parsed)) {
    // A Ready in another phase is ignored, so a repeated one cannot start the fade again.
    if (phase_ == RevealPhase::WaitReady) {
      phase_ = RevealPhase::FadingIn;
      // The fade counts from here: with a page ready after 120 ms, the old start would skip more
      // than half of the 200 ms fade. The timer from start() keeps running.
      anim_start_ = clock_.steady_now();
    }
  } else if (const auto* query = std::get_if<ipc::QueryChanged>(&*parsed)) {
    events_.push_back(find_bar_event::QueryChanged{query->query});
  } else if (std::holds_alternative<ipc::FindNext>(*parsed)) {
    events_.push_back(find_bar_event::Next{});
  } else if (std::holds_alternative<ipc::FindPrevious>(*parsed)) {
    events_.push_back(find_bar_event::Previous{});
  } else if (std::holds_alternative<ipc::FindDismiss>(*parsed)) {
    events_.push_back(find_bar_event::Dismiss{});
  }
}

void FindBar::create(std::string_view query, bool focus_it) {
  const std::optional<platform::PhysicalRect> owner = system_.owner_rect();
  if (!owner) return;
  placement_ = find_bar_placement(*owner, webview::PANEL_DPI);
  webview::OverlaySpec spec;
  spec.class_name = "TessaryFindBarPanel";
  spec.rect = placement_.rect;
  spec.rect.y -= placement_.slide;
  // A window the window manager may focus, but only once the bar asks.
  spec.focusable = true;
  webview::OverlayCallbacks callbacks;
  callbacks.message = [this](std::string_view text) { on_message(text); };
  callbacks.activation = [this](bool active) {
    active_ = active;
    // Losing the focus: a click on the bar must leave the main window active.
    if (!active) {
      if (platform::PanelWindow* target = window()) target->set_accept_focus(false);
    }
  };
  // A closed window is really destroyed, unlike a dismissed one; since `destroyed` resets id_, the
  // next show makes a new one.
  callbacks.close_requested = [this] {
    if (platform::PanelWindow* target = window()) target->destroy();
  };
  callbacks.destroyed = [this] {
    id_.reset();
    phase_ = RevealPhase::Idle;
    hidden_ = false;
    // Tested before it is cleared: the owner is presented only if the bar held the focus.
    if (active_) system_.present_owner();
    active_ = false;
  };
  const std::optional<webview::PanelId> id =
      hosts_.build_overlay_webview(spec, find_bar_page(texts_, query), std::move(callbacks));
  if (!id) return;
  // window() finds nothing until the id is stored.
  id_ = id;
  platform::PanelWindow* target = window();
  if (target == nullptr) return;
  target->set_accept_focus(false);
  target->set_opacity(0.0);
  const auto rows = webview::rounded_rect_rows(placement_.rect.width, placement_.rect.height,
                                               2 * placement_.corner, 2 * placement_.corner);
  target->set_shape(rows);
  hidden_ = false;
  target->show();
  start(RevealPhase::WaitReady);
  if (focus_it) focus();
}

// Reads the owner's rectangle afresh, as it may have changed while the bar was hidden, and puts
// the bar at the top of its slide for the coming fade-in.
void FindBar::position() {
  platform::PanelWindow* target = window();
  const std::optional<platform::PhysicalRect> owner = system_.owner_rect();
  if (target == nullptr || !owner) return;
  placement_ = find_bar_placement(*owner, webview::PANEL_DPI);
  platform::PhysicalRect rect = placement_.rect;
  rect.y -= placement_.slide;
  target->move_resize(rect);
}

void FindBar::reveal() {
  platform::PanelWindow* target = window();
  if (target == nullptr) return;
  // Transparent before it is shown, or the bar would flash at its old opacity.
  target->set_opacity(0.0);
  target->show();
  hidden_ = false;
  // The phase is set before the page is asked to signal again, because on_message() drops a Ready
  // outside WaitReady.
  start(RevealPhase::WaitReady);
  target->run_script(std::string(READY_AGAIN_SCRIPT));
}

void FindBar::focus() {
  platform::PanelWindow* target = window();
  if (target == nullptr) return;
  // create() and dismiss() leave the window refusing the focus, so it has to accept it again
  // before it is presented.
  target->set_accept_focus(true);
  target->present();
  target->focus_view();
  target->run_script(std::string(FOCUS_SCRIPT));
}

void FindBar::show_with_query(std::string_view query) {
  platform::PanelWindow* target = window();
  if (target == nullptr) {
    create(query, false);
    return;
  }
  // A fade-out still running is cancelled rather than followed by a new reveal: hidden_ turns true
  // only at its end, so the next test is then false.
  if (phase_ == RevealPhase::FadingOut) {
    phase_ = RevealPhase::Idle;
    target->stop_timer();
    target->set_opacity(1.0);
  }
  if (hidden_) {
    position();
    reveal();
  }
  target->run_script(set_query_script(query));
}

void FindBar::show_empty() {
  platform::PanelWindow* target = window();
  if (target == nullptr) {
    create("", true);
    return;
  }
  if (phase_ == RevealPhase::FadingOut) {
    phase_ = RevealPhase::Idle;
    target->stop_timer();
    target->set_opacity(1.0);
  }
  if (hidden_) {
    position();
    // Cleared while still hidden, so the old query and counter do not fade in with the bar.
    target->run_script(std::string(CLEAR_SCRIPT));
    reveal();
  }
  focus();
}

void FindBar::dismiss() {
  platform::PanelWindow* target = window();
  // Starting again during a fade-out would reset its clock and make the bar opaque once more.
  if (target == nullptr || phase_ == RevealPhase::FadingOut || hidden_) return;
  target->set_accept_focus(false);
  if (active_) {
    // The focus goes back to the document now, so typing edits it.
    active_ = false;
    system_.present_owner();
  }
  start(RevealPhase::FadingOut);
}

void FindBar::update_counter(std::optional<std::size_t> current, std::size_t total) {
  platform::PanelWindow* target = window();
  if (target == nullptr) return;
  target->run_script(counter_script(find_counter_text(current, total, counter_position_, no_matches_)));
}

// Leaves the queue empty, so an event is handed over once.
std::vector<FindBarEvent> FindBar::take_events() { return std::exchange(events_, {}); }

void FindBar::start(RevealPhase phase) {
  platform::PanelWindow* target = window();
  if (target == nullptr) return;
  phase_ = phase;
  anim_start_ = clock_.steady_now();
  // tick()'s result tells the timer whether to go on.
  target->start_timer([this] { return tick(); });
}

bool FindBar::tick() {
  platform::PanelWindow* target = window();
  if (target == nullptr) return false;
  const double elapsed = std::chrono::duration<double, std::milli>(clock_.steady_now() - anim_start_).count();
  const RevealTick step = reveal_tick(phase_, elapsed, placement_.slide);
  phase_ = step.next;
  // When the wait ends by its 400 ms limit, the fade needs a new start: 400 ms already lies past
  // the 200 ms fade, so the next frame would be the finished one.
  if (step.restart) anim_start_ = clock_.steady_now();
  if (step.apply) {
    if (step.frame.remove) {
      target->hide();
      hidden_ = true;
    } else {
      // A fade-out changes only the opacity until its last frame. `finished` is tested too, so
      // that the last fade-in frame still reaches the resting place when the next phase is no
      // longer FadingIn.
      if (step.next == RevealPhase::FadingIn || step.frame.finished) {
        platform::PhysicalRect rect = placement_.rect;
        rect.y -= step.frame.offset;
        target->move_resize(rect);
      }
      // Alpha 51 becomes opacity 0.2.
      target->set_opacity(step.frame.alpha / 255.0);
    }
  }
  return !step.stop_timer;
}

}  // namespace tessary::chrome::popups
