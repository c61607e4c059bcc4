#pragma once
// A recording panel system: windows that remember what was done to them, and
// hooks to play the window manager and the page (post a text, close, fail,
// vanish, let the timer tick). Window state outlives the window object, so a
// test can look at a window the program has dropped.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/panel_window.h"

namespace tessary::testing {

struct FakePanelState {
  platform::PanelWindowSpec spec;
  platform::PanelCallbacks callbacks;
  bool exists = true;
  bool visible = false;
  platform::PhysicalRect rect;
  double opacity = 1.0;
  std::vector<platform::ShapeSpan> shape;
  std::vector<std::string> scripts;
  std::function<bool()> timer;
  // Every operation in order: "show", "present", "resize 10x20", ...
  std::vector<std::string> calls;
  int focus_count = 0;
  // Pages loaded into the window after the first (the sidebar's rebuilds).
  std::vector<std::string> pages;
  bool accept_focus = true;
};

class FakePanelSystem final : public platform::PanelSystem {
 public:
  std::expected<std::unique_ptr<platform::PanelWindow>, std::string> create_panel(
      const platform::PanelWindowSpec& spec, platform::PanelCallbacks callbacks) override;
  std::optional<platform::PhysicalRect> owner_rect() const override { return owner; }
  std::optional<platform::PhysicalRect> work_area() const override { return work; }
  platform::FrameExtents dialog_frame() const override { return frame; }
  void present_owner() override { ++owner_presented; }
  void prewarm() override {
    if (!warm_view) ++prewarmed;
    warm_view = true;
  }
  bool warm() const override { return warm_view; }
  std::optional<platform::PhysicalRect> owner_client_rect() const override { return client; }

  // The owner takes input unless a modal window exists.
  bool owner_takes_input() const;
  // Every window made so far, in order.
  const std::vector<std::shared_ptr<FakePanelState>>& windows() const { return windows_; }
  std::shared_ptr<FakePanelState> last() const { return windows_.empty() ? nullptr : windows_.back(); }

  // The page posts a text; the window manager closes; the view fails; the
  // window disappears without a word; the timer ticks once.
  static void post(FakePanelState& state, std::string_view text);
  static void close_from_window_manager(FakePanelState& state);
  static void fail(FakePanelState& state, std::string_view error);
  static void vanish(FakePanelState& state);
  static bool tick(FakePanelState& state);

  std::optional<platform::PhysicalRect> owner = platform::PhysicalRect{100, 100, 800, 600};
  std::optional<platform::PhysicalRect> work = platform::PhysicalRect{0, 0, 1280, 1024};
  platform::FrameExtents frame{};
  // The main window's drawing area on the desktop.
  std::optional<platform::PhysicalRect> client = platform::PhysicalRect{110, 160, 790, 530};
  // The next create fails with this text.
  std::optional<std::string> fail_next_create;
  int owner_presented = 0;
  // How often a view was warmed; a test ends its web process by clearing
  // `warm_view`.
  int prewarmed = 0;
  bool warm_view = false;

 private:
  std::vector<std::shared_ptr<FakePanelState>> windows_;
};

}  // namespace tessary::testing
