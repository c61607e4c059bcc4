/*
 * Opens, tracks and closes panel windows: modals, dialogs kept in one of two slots, and overlays.
 * Each window that is built gets a record under a fresh id, and the platform's callbacks come back
 * with that id through the wrapper made by guarded. Closing only asks the window to go; the
 * record, the slot and active_modal_ are cleared in window_destroyed, when the destroyed callback
 * arrives. The window object then waits in retired_ until a later show or build call finds no
 * callback running.
 */
#include "chrome/webview/hosts.h"

#include "chrome/webview/geometry.h"
#include "chrome/webview/log_target.h"
#include "core/log.h"

namespace tessary::chrome::webview {

MessageHandler ipc_handler(std::function<void(IpcMessage)> on_message) {
  return [on_message = std::move(on_message)](std::string_view text) {
    // Text that yields no message is dropped here. on_message itself must not be empty, as calling
    // an empty std::function throws.
    if (auto message = receive_ipc_message(text)) on_message(std::move(*message));
  };
}

PanelHosts::PanelHosts(platform::PanelSystem& system) : system_(system) {}

PanelHosts::~PanelHosts() {
  // The windows go without calling back: nothing is left to tell.
  records_.clear();
  retired_.clear();
}

// A window's object may be running one of its callbacks further up the
// stack (a close action that opens another panel): it is dropped only once
// no callback runs.
void PanelHosts::drop_retired() {
  // With a callback still running, the objects simply wait for the next call that finds the depth
  // at 0.
  if (callback_depth_ == 0) retired_.clear();
}

template <class Function>
auto PanelHosts::guarded(Function function) {
  return [this, function = std::move(function)](auto&&... arguments) {
    // Callbacks can nest, so this is a count and not a flag. Leave lowers it in its destructor,
    // which keeps it right when the function returns early or throws.
    ++callback_depth_;
    struct Leave {
      std::size_t& depth;
      ~Leave() { --depth; }
    } leave{callback_depth_};
    // A missing handler is skipped, because calling an empty std::function would throw.
    if (function) function(std::forward<decltype(arguments)>(arguments)...);
  };
}

// The callbacks capture this object's address, so it has to stay in place while they can run. They
// carry the panel's id and not a pointer to its record, so a late close, failure or destroyed call
// for a removed panel finds nothing and does nothing.
platform::PanelCallbacks PanelHosts::callbacks_for(PanelId id, MessageHandler handler) {
  platform::PanelCallbacks callbacks;
  callbacks.message = guarded(std::move(handler));
  callbacks.close_requested = guarded(std::function<void()>([this, id] { close_panel(id); }));
  callbacks.failed = guarded(std::function<void(std::string_view)>([this, id](std::string_view error) { build_failed(id, error); }));
  callbacks.destroyed = guarded(std::function<void()>([this, id] { window_destroyed(id); }));
  return callbacks;
}

std::optional<platform::PhysicalRect> PanelHosts::dialog_client_rect(const HostSpec& spec) const {
  // The client side is clamped before the frame is added, so the outer rectangle may be larger
  // than the limit.
  const std::int32_t width = clamp_panel_side(to_physical(spec.width, PANEL_DPI));
  const std::int32_t height = clamp_panel_side(to_physical(spec.height, PANEL_DPI));
  const platform::FrameExtents frame = system_.dialog_frame();
  // Without an owner a default rectangle takes its place in the centring.
  const platform::PhysicalRect owner = system_.owner_rect().value_or(platform::PhysicalRect{});
  const platform::PhysicalRect outer = dialog_outer_rect(owner, width, height, frame, system_.work_area());
  // A value is returned on every path, which is why the callers dereference the result without a
  // test.
  return client_inside(outer, frame);
}

bool PanelHosts::show_modal_webview(const HostSpec& spec, std::string html, MessageHandler handler,
                                    std::function<void()> on_close) {
  drop_retired();
  platform::PanelWindowSpec window_spec;
  window_spec.kind = platform::PanelWindowKind::Dialog;
  window_spec.title = spec.title;
  window_spec.rect = *dialog_client_rect(spec);
  window_spec.modal = true;
  window_spec.html = std::move(html);
  window_spec.background = spec.background;
  // The id is taken before the window exists because the callbacks need it. A failed build uses it
  // up, and it is not given out again.
  const PanelId id = next_id_++;
  auto window = system_.create_panel(window_spec, callbacks_for(id, std::move(handler)));
  if (!window) {
    log::get(LOG_TARGET)->error("modal webview build failed: {}", window.error());
    return false;
  }
  // The record appears only after create_panel has succeeded. Until then, a close, failure or
  // destroyed callback with this id has no effect.
  Record& record = records_[id];
  record.kind = HostKind::Modal;
  record.class_name = spec.class_name;
  record.window = std::move(*window);
  record.on_close = std::move(on_close);
  // A newer modal replaces an older one here. window_destroyed compares ids before it clears the
  // value, so the end of the older one does not touch it.
  active_modal_ = id;
  record.window->show();
  record.window->present();
  return true;
}

bool PanelHosts::show_dialog_webview(DialogSlot slot, const HostSpec& spec,
                                     const std::function<std::optional<std::string>()>& build_page,
                                     MessageHandler handler) {
  drop_retired();
  // A reference to the member, so the reset and the assignment below change the slot itself.
  std::optional<PanelId>& slot_value = slot == DialogSlot::PREFS_WINDOW ? prefs_window_ : export_window_;
  if (slot_value) {
    if (platform::PanelWindow* open = window(*slot_value)) {
      // The open dialog keeps its page and its handler: build_page is not called, and the handler
      // passed in is dropped.
      open->present();
      return true;
    }
    // The window went without its slot being cleared: open anew.
    if (auto stale = records_.find(*slot_value); stale != records_.end()) {
      // Retired and not destroyed on the spot, because one of this window's callbacks may be
      // running.
      retired_.push_back(std::move(stale->second.window));
      records_.erase(stale);
    }
    slot_value.reset();
  }
  // Called only once a new window is known to be needed. No page means failure, before an id is
  // taken or a window made.
  std::optional<std::string> html = build_page();
  if (!html) return false;
  platform::PanelWindowSpec window_spec;
  window_spec.kind = platform::PanelWindowKind::Dialog;
  window_spec.title = spec.title;
  window_spec.rect = *dialog_client_rect(spec);
  window_spec.html = std::move(*html);
  window_spec.background = spec.background;
  const PanelId id = next_id_++;
  auto created = system_.create_panel(window_spec, callbacks_for(id, std::move(handler)));
  if (!created) {
    log::get(LOG_TARGET)->error("{} webview build failed: {}", spec.class_name, created.error());
    return false;
  }
  Record& record = records_[id];
  record.kind = HostKind::Dialog;
  record.class_name = spec.class_name;
  record.window = std::move(*created);
  record.slot = slot;
  // Set only after a successful build, so a failure leaves the slot empty and the next call tries
  // again.
  slot_value = id;
  record.window->show();
  record.window->present();
  return true;
}

std::optional<PanelId> PanelHosts::build_overlay_webview(const OverlaySpec& spec, std::string html,
                                                         OverlayCallbacks callbacks) {
  drop_retired();
  platform::PanelWindowSpec window_spec;
  window_spec.kind = platform::PanelWindowKind::Overlay;
  // Only the size is clamped; the position is passed on as given, without the centring that
  // dialogs get.
  window_spec.rect = {spec.rect.x, spec.rect.y, clamp_panel_side(spec.rect.width),
                      clamp_panel_side(spec.rect.height)};
  window_spec.focusable = spec.focusable;
  window_spec.html = std::move(html);
  window_spec.background = spec.background;
  const PanelId id = next_id_++;
  platform::PanelCallbacks panel_callbacks = callbacks_for(id, std::move(callbacks.message));
  if (callbacks.activation) panel_callbacks.activation = guarded(std::move(callbacks.activation));
  // Replaces the default handler, which destroys the window. A caller that sets its own must call
  // close_panel itself if the window is to go.
  if (callbacks.close_requested) panel_callbacks.close_requested = guarded(std::move(callbacks.close_requested));
  auto created = system_.create_panel(window_spec, std::move(panel_callbacks));
  if (!created) {
    log::get(LOG_TARGET)->error("{} webview build failed: {}", spec.class_name, created.error());
    return std::nullopt;
  }
  Record& record = records_[id];
  record.kind = HostKind::Overlay;
  record.class_name = spec.class_name;
  record.window = std::move(*created);
  // The caller's destroyed function becomes on_close and does not replace the platform callback,
  // so window_destroyed still does its clearing first.
  record.on_close = std::move(callbacks.destroyed);
  // The overlay has not been shown at this point, unlike the two kinds of dialog; the id leads the
  // caller to it through window.
  return id;
}

std::optional<PanelId> PanelHosts::active_modal() const {
  // The id alone is not enough: the window may already be gone while its destroyed callback has
  // not yet cleared the value.
  if (active_modal_ && window(*active_modal_) != nullptr) return active_modal_;
  return std::nullopt;
}

std::optional<PanelId> PanelHosts::dialog(DialogSlot slot) const {
  const std::optional<PanelId>& value = slot == DialogSlot::PREFS_WINDOW ? prefs_window_ : export_window_;
  if (value && window(*value) != nullptr) return value;
  return std::nullopt;
}

// Gives null for an unknown id and for a window that no longer exists, so the methods below do
// nothing for a closed panel. The record keeps ownership of the object.
platform::PanelWindow* PanelHosts::window(PanelId id) const {
  const auto found = records_.find(id);
  if (found == records_.end() || !found->second.window || !found->second.window->exists()) return nullptr;
  return found->second.window.get();
}

void PanelHosts::resize_panel(PanelId id, std::int32_t width, std::int32_t height) {
  if (platform::PanelWindow* target = window(id)) {
    // At PANEL_DPI the conversion changes nothing, so only the clamp acts: -5 becomes 1 and 40000
    // becomes 32767.
    target->resize(clamp_panel_side(to_physical(width, PANEL_DPI)), clamp_panel_side(to_physical(height, PANEL_DPI)));
  }
}

void PanelHosts::close_panel(PanelId id) {
  // The record is left in place here; window_destroyed removes it.
  if (platform::PanelWindow* target = window(id)) target->destroy();
}

void PanelHosts::run_script(PanelId id, std::string script) {
  if (platform::PanelWindow* target = window(id)) target->run_script(std::move(script));
}

void PanelHosts::build_failed(PanelId id, std::string_view error) {
  const auto found = records_.find(id);
  if (found == records_.end()) return;
  if (found->second.kind == HostKind::Modal) {
    log::get(LOG_TARGET)->error("modal webview build failed: {}", error);
  } else {
    log::get(LOG_TARGET)->error("{} webview build failed: {}", found->second.class_name, error);
  }
  // This can lead to window_destroyed, which erases the record, so `found` must not be used
  // afterwards.
  if (found->second.window) found->second.window->destroy();
}

void PanelHosts::window_destroyed(PanelId id) {
  const auto found = records_.find(id);
  if (found == records_.end()) return;
  // The record is moved out and every reference to the id cleared before on_close runs. on_close
  // thus finds the panel gone and can open another in its place.
  Record record = std::move(found->second);
  records_.erase(found);
  if (active_modal_ == id) active_modal_.reset();
  if (prefs_window_ == id) prefs_window_.reset();
  if (export_window_ == id) export_window_.reset();
  // Stored before on_close, which may open a panel and so reach drop_retired; the depth is above 0
  // in this callback, so the object survives that.
  retired_.push_back(std::move(record.window));
  // The owner is presented before on_close, so that a panel opened there is presented after it and
  // not covered by it.
  if (record.kind == HostKind::Modal) system_.present_owner();
  if (record.on_close) record.on_close();
}

}  // namespace tessary::chrome::webview
