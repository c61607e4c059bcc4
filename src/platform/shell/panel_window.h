#pragma once
// The windows of the web panels as the program sees them: a native window
// beside the main window holding one web view that shows a page of the
// program's own. Two kinds: a dialog frame (caption with a close button,
// fixed size) and an overlay (no frame, no taskbar entry). One Linux
// implementation (GTK and WebKit) and a recording fake for tests.
//
// Every callback runs on the UI thread from the loop. Once a window is gone
// (its `destroyed` callback ran), no callback of it runs again.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shell/physical_rect.h"

namespace tessary::platform {

enum class PanelWindowKind : std::uint8_t { Dialog, Overlay };

// What a window frame adds on each side of the client area.
struct FrameExtents {
  std::int32_t left = 0;
  std::int32_t right = 0;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  bool operator==(const FrameExtents&) const = default;
};

// One row of a window shape: the pixels [begin, end) of row `y` are inside.
struct ShapeSpan {
  std::int32_t y = 0;
  std::int32_t begin = 0;
  std::int32_t end = 0;
  bool operator==(const ShapeSpan&) const = default;
};

struct PanelWindowSpec {
  PanelWindowKind kind = PanelWindowKind::Dialog;
  // The caption of a dialog frame; overlays have none.
  std::string title;
  // Client area, logical px; its position on the desktop. A window is placed
  // before it is first shown, so the window manager keeps the position.
  PhysicalRect rect;
  // Modal: the owner takes no input while the window exists.
  bool modal = false;
  // Overlays only: whether the window may take the keyboard focus.
  bool focusable = true;
  // The finished page, loaded as if from "tessary://panel/".
  std::string html;
  // The page's background, "#rrggbb", painted before the page's first frame.
  std::string background = "#ffffff";
};

// What the program does when a window wants something.
struct PanelCallbacks {
  // A text the page posted (through `send`).
  std::function<void(std::string_view)> message;
  // The window manager asked to close the window (caption button, close key).
  // Without a handler the window is destroyed.
  std::function<void()> close_requested;
  // The window became the active window (true) or stopped being it (false).
  std::function<void(bool)> activation;
  // The page could not be shown after all: its load failed or its web
  // process ended. The window stays until the program destroys it.
  std::function<void(std::string_view)> failed;
  // The window is gone; the last callback of the window.
  std::function<void()> destroyed;
};

// A panel window. Dropping the object destroys the window without calling
// back (the program is done with it).
class PanelWindow {
 public:
  virtual ~PanelWindow() = default;

  virtual bool exists() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Raises the window and gives it the focus, with the time of the input
  // event that asked for it.
  virtual void present() = 0;
  // Client rectangle, logical px; sizes are kept between 1 and 32767.
  virtual void move_resize(const PhysicalRect& rect) = 0;
  virtual void resize(std::int32_t width, std::int32_t height) = 0;
  virtual std::optional<PhysicalRect> client_rect() const = 0;
  // 0 to 1; seen only under a compositing manager.
  virtual void set_opacity(double opacity) = 0;
  // The window's outline (input and output); an empty list removes it.
  virtual void set_shape(std::span<const ShapeSpan> rows) = 0;
  virtual void focus_view() = 0;
  // Overlays: whether the window manager may give the window the focus. A
  // bar shown beside the main window refuses it until it asks for the focus,
  // so that a click on it leaves the main window active.
  virtual void set_accept_focus(bool accept) { (void)accept; }
  // Runs a script in the page; a script sent before the page has loaded runs
  // once it has, in order. The program reads no result.
  virtual void run_script(std::string script) = 0;
  // A repeating 16 ms timer on the loop; `tick` returns false to stop it. A
  // second call replaces the first timer.
  virtual void start_timer(std::function<bool()> tick) = 0;
  virtual void stop_timer() = 0;
  // Destroys the window now; `destroyed` runs before this returns.
  virtual void destroy() = 0;
  // The native window id (an X window), for tests; 0 when there is none.
  virtual unsigned long native_id() const = 0;

  // The sidebar: loads a new page of the program's into the existing view,
  // as the first was loaded (scripts sent after this run in the new page).
  virtual void load_page(std::string html) { (void)html; }
};

// What the asset protocol answers for one request.
struct AssetResponse {
  int status = 404;
  std::vector<std::pair<std::string, std::string>> headers;
  std::span<const unsigned char> body;
};

// What the panel windows need from the program: the answers of the asset
// protocol and the opening of a web address in the browser.
struct PanelSystemServices {
  std::function<AssetResponse(std::string_view address)> serve_asset;
  std::function<void(const std::string& url)> open_url;
};

// Makes panel windows over the main window and answers for it.
class PanelSystem {
 public:
  virtual ~PanelSystem() = default;

  // The window and its view, made hidden. An error text when the window or
  // the view cannot be made.
  virtual std::expected<std::unique_ptr<PanelWindow>, std::string> create_panel(const PanelWindowSpec& spec,
                                                                                PanelCallbacks callbacks) = 0;
  // The main window's outer frame and the work area of its monitor, logical px.
  virtual std::optional<PhysicalRect> owner_rect() const = 0;
  virtual std::optional<PhysicalRect> work_area() const = 0;
  // The frame a dialog window adds around its client area, logical px.
  virtual FrameExtents dialog_frame() const = 0;
  // Raises the main window and gives it the focus.
  virtual void present_owner() = 0;
  // Loads an empty page in a hidden view so that the next panel starts
  // quickly; does nothing when one is warm already.
  virtual void prewarm() {}
  // A warm view exists (its web process has not ended).
  virtual bool warm() const { return false; }

  // The sidebar: the main window's drawing area (below the menu bar) on the
  // desktop, logical px; none while the window system cannot say.
  virtual std::optional<PhysicalRect> owner_client_rect() const { return std::nullopt; }
};

}  // namespace tessary::platform
