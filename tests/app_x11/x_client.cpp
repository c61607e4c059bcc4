/*
 * Drives a program from the outside over an X connection: it queries windows and their properties,
 * fakes keyboard and mouse input with XTest, and reads pixels back. XClient::connect comes first,
 * since it opens the display, replaces the error handler and selects the root events on which
 * creation marks rest. The title and activity lookups read root properties kept by a window
 * manager, so they find nothing without one. Input calls tell the server what was pressed, not
 * whether the program has reacted, so a test follows them with one of the waits. Those repeat a
 * plain query through poll_until and, on timeout, return a message describing what was seen
 * instead.
 */
#include "app_x11/x_client.h"

#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tessary::testing {
namespace {

// Windows come and go while a test looks at them: a request on one that has
// just gone is answered with an error, which must not end the test process
// (Xlib's default handler exits).
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Used for keysyms as well as window ids, both being unsigned long.
std::string hex(WindowId window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

// A property of 32-bit items (Xlib hands them back as longs).
std::vector<unsigned long> long_property(Display* display, Window window, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  // Reads at most 4096 items from the start of the property. A missing property, a window that is
  // gone or a property of another type gives an empty vector, so callers test for empty before
  // they take front().
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actual, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
      values.assign(items, items + count);
    }
    XFree(data);
  }
  return values;
}

// Gives nullopt when the property can't be read or doesn't exist. The length limit counts 32-bit
// units, so up to 4096 * 4 = 16384 bytes of text are read. The text is built with its count, not
// as a C string, because WM_CLASS holds a null byte in its middle.
std::optional<std::string> text_property(Display* display, Window window, Atom property, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) !=
          Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> text;
  if (format == 8 && actual != 0) text = std::string(reinterpret_cast<const char*>(data), count);
  XFree(data);
  return text;
}

// Needs a probe whose result tests as true or false and whose empty value means failure: false for
// a bool, nullopt for an optional. The probe runs before the clock is checked, so it runs at least
// once even with a zero deadline, and the last try may come a little after the deadline because of
// the sleep before it.
template <typename Probe>
auto poll_until(std::chrono::milliseconds deadline, Probe probe) -> decltype(probe()) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (true) {
    if (auto found = probe()) return found;
    if (std::chrono::steady_clock::now() >= until) return {};
    std::this_thread::sleep_for(TITLE_POLL);
  }
}

// A modifier's name in a chord and the key pressed for it. Names are matched exactly, so "Ctrl" is
// not known.
struct ModifierName {
  std::string_view name;
  KeySym keysym;
};
constexpr ModifierName MODIFIERS[] = {
    {"ctrl", XK_Control_L}, {"control", XK_Control_L}, {"shift", XK_Shift_L},
    {"alt", XK_Alt_L},      {"super", XK_Super_L},
};

}  // namespace

// Width and height first, then the position: {10, 20, 800, 600} reads "800×600 at (10, 20)".
std::string describe(const WindowGeometry& geometry) {
  return std::to_string(geometry.width) + "×" + std::to_string(geometry.height) + " at (" +
         std::to_string(geometry.x) + ", " + std::to_string(geometry.y) + ")";
}

std::optional<XClient> XClient::connect(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return std::nullopt;
  // The handler is set for the whole process, not for this display alone. With it a failed request
  // shows up only as a zero, null or empty result, which is why the queries below check their
  // return values.
  XSetErrorHandler(ignore_x_error);
  // Every top-level window created from now on is noted (CreateNotify).
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  // The event selection has reached the server before connect returns, so a window created right
  // afterwards can't be missed. Windows that existed earlier are never noted and count as created
  // before any mark.
  XSync(display, False);
  return XClient(display);
}

// The source gives up its display, so its destructor closes nothing and the connection has one
// owner. connect depends on this when it moves the temporary client into the optional it returns.
XClient::XClient(XClient&& other) noexcept
    : display_(std::exchange(other.display_, nullptr)),
      creations_(other.creations_),
      created_(std::move(other.created_)) {}

// The sync brings in events the server has already produced, and False keeps them in the queue for
// the loop to read. The loop takes the other substructure events too and drops them, so they don't
// pile up.
void XClient::note_creations() const {
  XSync(display_, False);
  XEvent event;
  while (XCheckWindowEvent(display_, root(), SubstructureNotifyMask, &event)) {
    // Numbers only grow. An id that the server hands out again gets the newer number, so a reused
    // id counts as a new window.
    if (event.type == CreateNotify) created_[event.xcreatewindow.window] = ++creations_;
  }
}

// Take the mark before the action that opens the window. Events already waiting are numbered
// first: if the mark is 3, the next window created gets 4 and passes created_after, while one
// numbered 3 does not.
XClient::CreationMark XClient::mark_creations() const {
  note_creations();
  return creations_;
}

bool XClient::created_after(WindowId window, CreationMark mark) const {
  note_creations();
  auto found = created_.find(window);
  return found != created_.end() && found->second > mark;
}

XClient::~XClient() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

WindowId XClient::root() const { return DefaultRootWindow(display_); }

// Tells whether a window manager has announced itself on the root window. Only the root's property
// is read; the window it names is not looked at.
std::optional<WindowId> XClient::window_manager_check() const {
  std::vector<unsigned long> check = long_property(display_, root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.empty() || check.front() == 0) return std::nullopt;
  return check.front();
}

// The windows the manager has taken under its control, in its own order. Override-redirect windows
// such as popup menus are not managed; viewable_popups and find_top_level look for windows on the
// root instead.
std::vector<WindowId> XClient::client_windows() const {
  return long_property(display_, root(), "_NET_CLIENT_LIST", XA_WINDOW);
}

// The position is relative to the window, but XTest moves the pointer in root coordinates, hence
// the translation. The server has the motion before the press is sent, and the press goes to
// whatever window lies under the pointer, which may be one covering the target.
void XClient::click(WindowId window, int x, int y, unsigned button) const {
  int root_x = 0;
  int root_y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, root(), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(display_, -1, root_x, root_y, CurrentTime);
  XSync(display_, False);
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  XSync(display_, False);
}

// Counts the mapped children of the root that bypass the window manager, whichever program owns
// them. The number means little alone: callers take it before an action and compare afterwards.
std::size_t XClient::viewable_popups() const {
  Window root_window = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display_, root(), &root_window, &parent, &children, &count) == 0) return 0;
  std::size_t popups = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // A window can vanish between the tree query and this one; its attributes then can't be read
    // and it is not counted.
    if (XGetWindowAttributes(display_, children[i], &attributes) != 0 && attributes.override_redirect &&
        attributes.map_state == IsViewable) {
      ++popups;
    }
  }
  if (children != nullptr) XFree(children);
  return popups;
}

// Prefers the UTF-8 title and falls back to the older WM_NAME when the first is missing. A window
// that is gone or has no title gives an empty string.
std::string XClient::window_title(WindowId window) const {
  if (auto name = text_property(display_, window, XInternAtom(display_, "_NET_WM_NAME", False),
                                XInternAtom(display_, "UTF8_STRING", False))) {
    return *name;
  }
  return text_property(display_, window, XA_WM_NAME, AnyPropertyType).value_or("");
}

std::string XClient::window_class(WindowId window) const {
  std::optional<std::string> both = text_property(display_, window, XA_WM_CLASS, XA_STRING);
  // For "app\0App\0" the split is at 3, the rest is "App\0", and dropping its final null gives
  // "app.App".
  if (!both) return "";
  // "instance\0class\0"
  const std::size_t split = both->find('\0');
  if (split == std::string::npos) return *both;
  std::string instance = both->substr(0, split);
  std::string klass = both->substr(split + 1);
  if (!klass.empty() && klass.back() == '\0') klass.pop_back();
  return instance + "." + klass;
}

// IsViewable asks that the window and all its ancestors are mapped; it may still be covered by
// others. A destroyed window is simply not viewable.
bool XClient::viewable(WindowId window) const {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The window manager's own record of the active window. Zero there means that none is active.
std::optional<WindowId> XClient::active_window() const {
  std::vector<unsigned long> active = long_property(display_, root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (active.empty() || active.front() == 0) return std::nullopt;
  return active.front();
}

std::optional<WindowGeometry> XClient::geometry(WindowId window) const {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
  int x = 0;
  int y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, which is often the manager's frame, so
  // the window's origin is translated to root coordinates.
  if (!XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child)) return std::nullopt;
  return WindowGeometry{x, y, attributes.width, attributes.height};
}

std::optional<WindowId> XClient::transient_for(WindowId window) const {
  Window owner = 0;
  if (XGetTransientForHint(display_, window, &owner) == 0 || owner == 0) return std::nullopt;
  return owner;
}

// The title must match exactly, and the first match in the manager's order wins. When an earlier
// window may bear the same title, pass a mark so that only the newer one qualifies.
std::optional<WindowId> XClient::find_window(std::string_view title, std::optional<CreationMark> after) const {
  for (WindowId window : client_windows()) {
    if (window_title(window) == title && viewable(window) && (!after || created_after(window, *after))) {
      return window;
    }
  }
  return std::nullopt;
}

std::expected<WindowId, std::string> XClient::wait_for_window(std::string_view title,
                                                              std::chrono::milliseconds deadline,
                                                              std::optional<CreationMark> after) const {
  std::optional<WindowId> found = poll_until(deadline, [&]() -> std::optional<WindowId> {
    std::optional<WindowId> window = find_window(title, after);
    // Being viewable is not enough: callers send keys straight after this wait, and faked keys go
    // to the window that has the focus.
    if (window && active_window() == window) return window;
    return std::nullopt;
  });
  if (found) return *found;
  // Looks once more so that the message can say which half failed, the window's appearance or its
  // activation.
  std::optional<WindowId> window = find_window(title, after);
  return std::unexpected("no active window titled \"" + std::string(title) + "\"" +
                         (after ? " created since the mark" : "") + " within " +
                         std::to_string(deadline.count()) + " ms (" +
                         (window ? "it is viewable but not active" : "none is viewable") +
                         "); windows: " + describe_windows());
}

// For a window whose title isn't known beforehand: whatever is active must also be viewable and
// newer than the mark, so the window that was active before does not satisfy it.
std::expected<WindowId, std::string> XClient::wait_for_created_active_window(
    CreationMark after, std::chrono::milliseconds deadline) const {
  std::optional<WindowId> found = poll_until(deadline, [&]() -> std::optional<WindowId> {
    std::optional<WindowId> active = active_window();
    if (active && viewable(*active) && created_after(*active, after)) return active;
    return std::nullopt;
  });
  if (found) return *found;
  return std::unexpected("no window created since the mark became active within " +
                         std::to_string(deadline.count()) + " ms; windows: " + describe_windows());
}

std::expected<void, std::string> XClient::wait_for_title(WindowId window, std::string_view title,
                                                         std::chrono::milliseconds deadline) const {
  if (poll_until(deadline, [&] { return window_title(window) == title; })) return {};
  return std::unexpected("window " + hex(window) + " is titled \"" + window_title(window) + "\", not \"" +
                         std::string(title) + "\", after " + std::to_string(deadline.count()) + " ms");
}

std::expected<void, std::string> XClient::wait_for_window_gone(WindowId window,
                                                               std::chrono::milliseconds deadline) const {
  // Any window that stops being viewable counts as gone, whether it was destroyed or merely
  // unmapped.
  if (poll_until(deadline, [&] { return !viewable(window); })) return {};
  return std::unexpected("window " + hex(window) + " \"" + window_title(window) + "\" still viewable after " +
                         std::to_string(deadline.count()) + " ms");
}

// Sends one press or one release, so callers pair the two and sync afterwards. Shift is not added:
// a keysym on a key's second level presses that key as if unshifted unless the caller holds Shift.
std::expected<void, std::string> XClient::send_key(unsigned long keysym, bool press) const {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) return std::unexpected(std::string("no key on the keyboard for keysym ") + hex(keysym));
  XTestFakeKeyEvent(display_, code, press ? True : False, CurrentTime);
  return {};
}

// Stops at the first character it can't type, after the ones before it have been sent. Text
// outside ASCII fails on its first byte: "é" in UTF-8 starts with byte 195.
std::expected<void, std::string> XClient::type_text(std::string_view text) const {
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    KeySym keysym = NoSymbol;
    if (character == '\n') {
      keysym = XK_Return;
    } else if (character == '\t') {
      keysym = XK_Tab;
    } else if (byte >= 0x20 && byte < 0x7f) {
      // Printable ASCII keysyms are the characters' own codes.
      keysym = byte;
    } else {
      return std::unexpected("cannot type byte " + std::to_string(byte) + ": only printable ASCII is typed");
    }
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) return std::unexpected(std::string("no key types '") + character + "'");
    // The character sits on the key's first level or, with Shift, its second.
    const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym;
    if (shifted) send_key(XK_Shift_L, true);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shifted) send_key(XK_Shift_L, false);
  }
  XSync(display_, False);
  return {};
}

// Searches the root's direct children instead of the manager's list, so it also finds windows that
// no manager handles. A window that the manager has put inside a frame is no longer a direct child
// and is not found here.
std::optional<WindowId> XClient::find_top_level(std::string_view title) const {
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, root(), &root_return, &parent, &children, &count) == 0) return std::nullopt;
  std::optional<WindowId> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (window_title(children[i]) == title && viewable(children[i])) found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::expected<void, std::string> XClient::click_centre(WindowId window) const {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::unexpected(std::string("no such window"));
  int x = 0, y = 0;
  Window child = 0;
  // A window of 200 by 100 is clicked at its own (100, 50), translated to root coordinates.
  XTranslateCoordinates(display_, window, root(), attributes.width / 2, attributes.height / 2, &x, &y, &child);
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
  return {};
}

std::expected<void, std::string> XClient::key(std::string_view chord) const {
  // "ctrl+shift+s": modifiers, then the key by its keysym name ("plus" for +).
  std::vector<KeySym> held;
  KeySym main_key = NoSymbol;
  std::string_view rest = chord;
  // Each round cuts one part off the front: "ctrl+shift+s" yields "ctrl", then "shift", and "s",
  // with no plus after it, is the main key. "ctrl++" leaves an empty part before the second plus
  // and is refused. The whole chord is parsed before any event is sent, so a misspelled name
  // presses nothing.
  while (true) {
    const std::size_t plus = rest.find('+');
    const std::string_view part = rest.substr(0, plus);
    if (plus == std::string_view::npos) {
      main_key = XStringToKeysym(std::string(part).c_str());
      if (main_key == NoSymbol) {
        return std::unexpected("no key named \"" + std::string(part) + "\" in \"" + std::string(chord) + "\"");
      }
      break;
    }
    bool known = false;
    for (const ModifierName& modifier : MODIFIERS) {
      if (part == modifier.name) {
        held.push_back(modifier.keysym);
        known = true;
      }
    }
    if (!known) return std::unexpected("no modifier \"" + std::string(part) + "\" in \"" + std::string(chord) + "\"");
    rest.remove_prefix(plus + 1);
  }
  for (KeySym modifier : held) {
    if (auto sent = send_key(modifier, true); !sent) return sent;
  }
  auto pressed = send_key(main_key, true);
  if (pressed) send_key(main_key, false);
  // The modifiers are released even when the main key could not be pressed, and only then is that
  // error returned. One left down would alter all later input, since the key state belongs to the
  // server.
  for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier) send_key(*modifier, false);
  XSync(display_, False);
  return pressed;
}

// Takes root coordinates, unlike click.
void XClient::click_at(int x, int y, std::chrono::milliseconds hold) const {
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XSync(display_, False);
  XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
  // Without this sync the press could wait in Xlib's buffer during the sleep and reach the server
  // together with the release, so the button would not really be held.
  XSync(display_, False);
  std::this_thread::sleep_for(hold);
  XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
  XSync(display_, False);
}

// The sync only makes sure the server has the request. A window manager may apply it later or
// adjust it, so the result has to be read back with geometry.
void XClient::move_resize(WindowId window, const WindowGeometry& geometry) const {
  XMoveResizeWindow(display_, window, geometry.x, geometry.y, static_cast<unsigned>(geometry.width),
                    static_cast<unsigned>(geometry.height));
  XSync(display_, False);
}

// This asks the window manager to minimise the window; wait_for_iconified tells when it has done
// so.
void XClient::iconify(WindowId window) const {
  XIconifyWindow(display_, window, DefaultScreen(display_));
  XSync(display_, False);
}

bool XClient::iconified(WindowId window) const {
  const Atom wm_state = XInternAtom(display_, "WM_STATE", False);
  // WM_STATE is {state, icon window}; the manager sets it on the client.
  const std::vector<unsigned long> state = long_property(display_, window, "WM_STATE", wm_state);
  // A window without the property, such as one not yet managed, is not iconified.
  return !state.empty() && state.front() == IconicState;
}

std::expected<void, std::string> XClient::wait_for_iconified(WindowId window,
                                                             std::chrono::milliseconds deadline) const {
  if (poll_until(deadline, [&] { return iconified(window); })) return {};
  return std::unexpected("window " + hex(window) + " \"" + window_title(window) + "\" is not minimised after " +
                         std::to_string(deadline.count()) + " ms; windows: " + describe_windows());
}

// Finds the largest viewable descendant by walking the tree with a stack. The window itself
// doesn't compete and is returned only when no viewable child has an area. In a window of 800 by
// 600 with children of 800 by 30 and 800 by 570, the second wins with 456000 pixels.
WindowId XClient::text_area(WindowId window) const {
  WindowId best = window;
  long best_area = 0;
  std::vector<WindowId> pending{window};
  while (!pending.empty()) {
    const WindowId current = pending.back();
    pending.pop_back();
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, current, &root_return, &parent, &children, &count) == 0) continue;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      // Hidden children are not descended into, as nothing below an unmapped window can be
      // viewable.
      if (XGetWindowAttributes(display_, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
      const long area = static_cast<long>(attributes.width) * attributes.height;
      // A parent is measured before its children, so with a strict comparison a child of equal
      // size does not replace it.
      if (area > best_area) {
        best_area = area;
        best = children[i];
      }
      pending.push_back(children[i]);
    }
    if (children != nullptr) XFree(children);
  }
  return best;
}

std::expected<ScreenImage, std::string> XClient::capture(WindowId window) const {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return std::unexpected("window " + hex(window) + " is gone");
  }
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  // Reading fails if the window was unmapped, or shrank after its size was taken. wait_for_capture
  // treats this as a reason to try again.
  if (image == nullptr) return std::unexpected("cannot read the pixels of window " + hex(window));
  ScreenImage captured;
  captured.width = attributes.width;
  captured.height = attributes.height;
  captured.pixels.resize(static_cast<std::size_t>(captured.width) * captured.height);
  for (int y = 0; y < captured.height; ++y) {
    for (int x = 0; x < captured.width; ++x) {
      // Pixels are stored row by row: in an image 800 wide, (5, 2) is at 2 * 800 + 5 = 1605. The
      // mask keeps the low 24 bits, so colours compare equal whatever the top byte holds.
      captured.pixels[static_cast<std::size_t>(y) * captured.width + x] =
          static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xffffff);
    }
  }
  XDestroyImage(image);
  return captured;
}

std::expected<ScreenImage, std::string> XClient::wait_for_capture(
    WindowId window, const std::function<bool(const ScreenImage&)>& condition,
    std::chrono::milliseconds deadline) const {
  // This text stands only if no capture failed; otherwise the message carries the reason of the
  // latest failed capture, even if later ones succeeded but did not meet the condition.
  std::string last_error = "the condition never held";
  std::optional<ScreenImage> found = poll_until(deadline, [&]() -> std::optional<ScreenImage> {
    std::expected<ScreenImage, std::string> image = capture(window);
    if (!image) {
      last_error = image.error();
      return std::nullopt;
    }
    if (condition(*image)) return std::move(*image);
    return std::nullopt;
  });
  if (found) return std::move(*found);
  return std::unexpected("window " + hex(window) + " capture after " + std::to_string(deadline.count()) +
                         " ms: " + last_error);
}

// Meant for failure messages: the managed windows with id and title, hidden ones marked, then the
// active one, as in 0x1400003 "Notes"; active 0x1400003.
std::string XClient::describe_windows() const {
  std::string text;
  for (WindowId window : client_windows()) {
    if (!text.empty()) text += ", ";
    text += hex(window) + " \"" + window_title(window) + "\"" + (viewable(window) ? "" : " (hidden)");
  }
  std::optional<WindowId> active = active_window();
  text += "; active " + (active ? hex(*active) : std::string("none"));
  return text.empty() ? "none" : text;
}

}  // namespace tessary::testing
