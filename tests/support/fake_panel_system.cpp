/*
 * Plays a desktop's panel windows without opening one: operations change a shared state record and
 * log a line of text. The window object and the system hold the same record, which is why it stays
 * readable after the object is gone. Most window operations go through one recorder that ignores
 * them once the window no longer exists, while the static hooks play outside events by calling the
 * callbacks stored at creation.
 */
#include "support/fake_panel_system.h"

#include <algorithm>

#include <fmt/format.h>

namespace tessary::testing {

namespace {

class FakePanelWindow final : public platform::PanelWindow {
 public:
  explicit FakePanelWindow(std::shared_ptr<FakePanelState> state) : state_(std::move(state)) {}
  // Dropping the object takes the window away without calling back.
  ~FakePanelWindow() override {
    state_->exists = false;
    state_->timer = nullptr;
  }

  bool exists() const override { return state_->exists; }
  void show() override { record("show", [&] { state_->visible = true; }); }
  void hide() override { record("hide", [&] { state_->visible = false; }); }
  void present() override { record("present", [&] { state_->visible = true; }); }
  void move_resize(const platform::PhysicalRect& rect) override {
    record(fmt::format("move_resize {},{} {}x{}", rect.x, rect.y, rect.width, rect.height), [&] { state_->rect = rect; });
  }
  void resize(std::int32_t width, std::int32_t height) override {
    record(fmt::format("resize {}x{}", width, height), [&] {
      state_->rect.width = width;
      state_->rect.height = height;
    });
  }
  std::optional<platform::PhysicalRect> client_rect() const override {
    if (!state_->exists) return std::nullopt;
    return state_->rect;
  }
  void set_opacity(double opacity) override {
    record(fmt::format("opacity {}", opacity), [&] { state_->opacity = opacity; });
  }
  void set_shape(std::span<const platform::ShapeSpan> rows) override {
    record("shape", [&] { state_->shape.assign(rows.begin(), rows.end()); });
  }
  void focus_view() override { record("focus", [&] { ++state_->focus_count; }); }
  void set_accept_focus(bool accept) override {
    record(fmt::format("accept_focus {}", accept), [&] { state_->accept_focus = accept; });
  }
  void run_script(std::string script) override {
    record("script", [&] { state_->scripts.push_back(std::move(script)); });
  }
  void start_timer(std::function<bool()> tick) override {
    record("start_timer", [&] { state_->timer = std::move(tick); });
  }
  void stop_timer() override { record("stop_timer", [&] { state_->timer = nullptr; }); }
  void destroy() override {
    // A repeated destroy ends here, so it neither logs nor calls back twice.
    if (!state_->exists) return;
    state_->calls.push_back("destroy");
    state_->exists = false;
    state_->visible = false;
    state_->timer = nullptr;
    // The state is settled first and no member is touched after the call, so the callback may
    // delete this window object.
    auto destroyed = state_->callbacks.destroyed;
    if (destroyed) destroyed();
  }
  unsigned long native_id() const override { return 0; }
  void load_page(std::string html) override {
    record("load_page", [&] { state_->pages.push_back(std::move(html)); });
  }

 private:
  // Operations on a window that is gone do nothing, as on a real one.
  template <class Apply>
  void record(std::string call, Apply apply) {
    if (!state_->exists) return;
    state_->calls.push_back(std::move(call));
    apply();
  }

  std::shared_ptr<FakePanelState> state_;
};

}  // namespace

std::expected<std::unique_ptr<platform::PanelWindow>, std::string> FakePanelSystem::create_panel(
    const platform::PanelWindowSpec& spec, platform::PanelCallbacks callbacks) {
  // The failure is used up by one create: the text is taken out, the option cleared, and no record
  // joins the list.
  if (fail_next_create) {
    std::string error = std::move(*fail_next_create);
    fail_next_create.reset();
    return std::unexpected(std::move(error));
  }
  auto state = std::make_shared<FakePanelState>();
  state->spec = spec;
  state->callbacks = std::move(callbacks);
  state->rect = spec.rect;
  windows_.push_back(state);
  return std::make_unique<FakePanelWindow>(std::move(state));
}

bool FakePanelSystem::owner_takes_input() const {
  // Visibility isn't looked at: a modal window that is hidden still blocks the owner.
  return std::ranges::none_of(windows_, [](const auto& state) { return state->exists && state->spec.modal; });
}

void FakePanelSystem::post(FakePanelState& state, std::string_view text) {
  if (!state.exists) return;
  // Calls a copy, so the running function survives if the handler replaces the stored callbacks.
  auto message = state.callbacks.message;
  if (message) message(text);
}

void FakePanelSystem::close_from_window_manager(FakePanelState& state) {
  if (!state.exists) return;
  auto close = state.callbacks.close_requested;
  // With a close handler the window stays until the program destroys it. Without one it goes at
  // once and the destroyed callback runs.
  if (close) {
    close();
    return;
  }
  state.exists = false;
  auto destroyed = state.callbacks.destroyed;
  if (destroyed) destroyed();
}

void FakePanelSystem::fail(FakePanelState& state, std::string_view error) {
  if (!state.exists) return;
  auto failed = state.callbacks.failed;
  if (failed) failed(error);
}

void FakePanelSystem::vanish(FakePanelState& state) {
  // No callback runs. A timer may stay stored, but tick checks existence first and won't call it.
  state.exists = false;
  state.visible = false;
}

bool FakePanelSystem::tick(FakePanelState& state) {
  if (!state.exists || !state.timer) return false;
  // Runs a copy, because the function may stop its own timer, which would otherwise destroy it in
  // mid-call.
  auto timer = state.timer;
  const bool again = timer();
  if (!again) state.timer = nullptr;
  return again;
}

}  // namespace tessary::testing
