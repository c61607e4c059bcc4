#pragma once
// The test's own connection to its X server: finding windows by their exact
// title, reading titles and the active window, typing through XTest into
// whatever window has the focus, and reading a window's pixels.
//
// Xlib's headers stay out of this one (their macros clash with GoogleTest and
// our own names): windows are plain X ids here.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;

namespace tessary::testing {

using WindowId = unsigned long;

// How often a title (or any window property) is read while waiting for it.
inline constexpr std::chrono::milliseconds TITLE_POLL{50};

struct WindowGeometry {
  // The window's top-left corner on the screen and its inner size.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowGeometry&) const = default;
};
std::string describe(const WindowGeometry& geometry);

// A window's pixels as 0xRRGGBB, row by row.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class XClient {
 public:
  // Connects to `display_name`; nullopt when no server answers there.
  static std::optional<XClient> connect(const std::string& display_name);
  XClient(XClient&& other) noexcept;
  XClient& operator=(XClient&&) = delete;
  XClient(const XClient&) = delete;
  ~XClient();

  _XDisplay* display() const { return display_; }
  WindowId root() const;

  // The window the window manager has put on the root window's
  // _NET_SUPPORTING_WM_CHECK; nullopt while there is none.
  std::optional<WindowId> window_manager_check() const;

  // The managed client windows (_NET_CLIENT_LIST), in the manager's order.
  std::vector<WindowId> client_windows() const;
  // The window's _NET_WM_NAME (UTF-8), else its WM_NAME; "" when it has none.
  std::string window_title(WindowId window) const;
  // The WM_CLASS pair "instance.class"; "" when unset.
  std::string window_class(WindowId window) const;
  bool viewable(WindowId window) const;
  // The root window's _NET_ACTIVE_WINDOW; nullopt when none is active.
  std::optional<WindowId> active_window() const;
  std::optional<WindowGeometry> geometry(WindowId window) const;
  // The window a dialog belongs to (WM_TRANSIENT_FOR); nullopt when none.
  std::optional<WindowId> transient_for(WindowId window) const;

  // A point in the stream of top-level windows created on the screen: a
  // wait given one only accepts windows created after it. Take it before the
  // input that should open a window, so that a window of the same title (a
  // dialog shown again) is told from the one before, whatever its id.
  using CreationMark = std::uint64_t;
  CreationMark mark_creations() const;

  // A viewable client window titled exactly `title` (created after `after`,
  // when given), now.
  std::optional<WindowId> find_window(std::string_view title, std::optional<CreationMark> after = {}) const;
  // Waits for a viewable client window titled exactly `title` that is also
  // the active window: only then may input be sent to it.
  std::expected<WindowId, std::string> wait_for_window(std::string_view title, std::chrono::milliseconds deadline,
                                                       std::optional<CreationMark> after = {}) const;
  // Waits for a viewable, active client window created after `after`,
  // whatever its title (a dialog whose title is not ours to choose).
  std::expected<WindowId, std::string> wait_for_created_active_window(CreationMark after,
                                                                      std::chrono::milliseconds deadline) const;
  // Waits until `window` has the title `title`.
  std::expected<void, std::string> wait_for_title(WindowId window, std::string_view title,
                                                  std::chrono::milliseconds deadline) const;
  // Waits until `window` is no longer viewable (unmapped or destroyed).
  std::expected<void, std::string> wait_for_window_gone(WindowId window, std::chrono::milliseconds deadline) const;

  // Types printable ASCII (and "\n" as Return, "\t" as Tab) through XTest
  // into the focused window, with Shift where the character needs it.
  std::expected<void, std::string> type_text(std::string_view text) const;
  // Presses and releases a chord such as "ctrl+s", "alt+F4", "shift+Tab" or
  // "Return": modifiers ctrl, shift, alt and super, then one key named as X
  // names keysyms.
  std::expected<void, std::string> key(std::string_view chord) const;
  // Moves the pointer to (x, y) of the root window and clicks the left
  // button there, holding it down for `hold` as a hand would.
  void click_at(int x, int y, std::chrono::milliseconds hold = std::chrono::milliseconds(60)) const;
  // A viewable top-level window titled `title` among all children of the
  // root, also one the window manager does not manage (a popup).
  std::optional<WindowId> find_top_level(std::string_view title) const;
  // Moves the pointer to the middle of `window` and clicks the left button.
  std::expected<void, std::string> click_centre(WindowId window) const;
  // Moves the pointer to (x, y) of `window` and clicks `button` (1 left,
  // 3 right) there through XTest.
  void click(WindowId window, int x, int y, unsigned button) const;
  // How many override-redirect windows (popup menus) are mapped now.
  std::size_t viewable_popups() const;
  // Asks the window manager to move and resize a client window.
  void move_resize(WindowId window, const WindowGeometry& geometry) const;
  // Asks the window manager to minimise a client window, as its title bar's
  // button would.
  void iconify(WindowId window) const;
  // Whether the window manager shows the window as an icon (WM_STATE).
  bool iconified(WindowId window) const;
  // Waits until the window is minimised.
  std::expected<void, std::string> wait_for_iconified(WindowId window, std::chrono::milliseconds deadline) const;

  // The largest window inside `window`: the program's text area, which has
  // an X window of its own below the menu bar. The window itself when it
  // holds none.
  WindowId text_area(WindowId window) const;
  // The window's pixels (its child windows' drawing included).
  std::expected<ScreenImage, std::string> capture(WindowId window) const;
  // Captures the window until `condition` holds for a capture; that capture.
  std::expected<ScreenImage, std::string> wait_for_capture(WindowId window,
                                                           const std::function<bool(const ScreenImage&)>& condition,
                                                           std::chrono::milliseconds deadline) const;

  // "0x…  “title”" for each client window: what a failed wait reports.
  std::string describe_windows() const;

 private:
  explicit XClient(_XDisplay* display) : display_(display) {}
  std::expected<void, std::string> send_key(unsigned long keysym, bool press) const;
  // Reads the root window's queued structure events, noting each window
  // created and when (in creation order).
  void note_creations() const;
  bool created_after(WindowId window, CreationMark mark) const;

  _XDisplay* display_ = nullptr;
  mutable CreationMark creations_ = 0;
  mutable std::map<WindowId, CreationMark> created_;
};

}  // namespace tessary::testing
