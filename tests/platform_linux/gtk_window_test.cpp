// The main window on a real X server: what its keys, pointer and size
// become as queued records, and how the loop drains and waits. Key and
// pointer events are handed to GTK directly, so the tests need no focus and
// can share one X server.

#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "gtk_test_support.h"
#include "platform/linux/gtk_main_window.h"
#include "platform/linux/gtk_window_system.h"
#include "platform/shell/menu_events.h"
#include "support/test_requirements.h"

namespace tessary::platform {
namespace {

using namespace std::chrono_literals;
using testing::gtk_ready;
using testing::titled;
using testing::send_key;

// Names just the keys the tests expect; another named key becomes "named", which still tells it
// apart from a key that has only text.
std::string named_text(NamedKey key) {
  switch (key) {
    case NamedKey::Enter:
      return "Enter";
    case NamedKey::Tab:
      return "Tab";
    case NamedKey::Home:
      return "Home";
    case NamedKey::Escape:
      return "Escape";
    default:
      return "named";
  }
}

// A key record as one line: "mods:CS", "'A'", "Tab''", "'*' fb:8", "'x' repeat".
// Releases are left out; the program acts on presses.
std::vector<std::string> describe_keys(const std::vector<WindowEvent>& events) {
  std::vector<std::string> lines;
  for (const WindowEvent& event : events) {
    if (const auto* changed = std::get_if<ModifiersChanged>(&event)) {
      const Modifiers& m = changed->modifiers;
      // The letters come in the fixed order C, S, A, W. Control with Shift gives "mods:CS", and
      // letting go of the last modifier gives a bare "mods:".
      lines.push_back(std::string("mods:") + (m.control ? "C" : "") + (m.shift ? "S" : "") + (m.alt ? "A" : "") +
                      (m.super ? "W" : ""));
    } else if (const auto* input = std::get_if<KeyboardInput>(&event)) {
      const KeyInput& key = input->key;
      if (!key.pressed) continue;
      // The quotes are written even without text, so Tab reads Tab'' and a dead key that is
      // waiting for its letter reads ''.
      std::string line = (key.named ? named_text(*key.named) : "") + "'" + key.text + "'";
      if (key.repeat) line += " repeat";
      for (const auto& fallback : key.fallbacks) {
        // Empty slots are skipped. The cast to char suits the ASCII fallbacks used here, such as
        // 8.
        if (fallback) line += " fb:" + std::string(1, static_cast<char>(*fallback));
      }
      lines.push_back(line);
    }
  }
  return lines;
}

// The defaults describe a plain press, so {GDK_KEY_x} is enough for one; a key_of of 0 lets
// send_key look up the keyval itself.
struct Key {
  unsigned keyval;
  unsigned state = 0;
  bool pressed = true;
  unsigned key_of = 0;
};

class GtkWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSARY_REQUIRE_OR_SKIP(gtk_ready(), "the window tests need an X display");
    open();
  }

  void open() {
    // The old window goes before the next is made, so the system's main toplevel refers to one
    // window at a time.
    window_.reset();
    auto created = system_.create_window(titled("Window test"));
    ASSERT_TRUE(created.has_value()) << created.error();
    window_ = std::move(*created);
    // GTK hands events only to a mapped window; the focus stays wherever
    // it is, since the events are put straight into GTK.
    window_->show_and_focus();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (gtk_widget_get_mapped(GTK_WIDGET(system_.main_toplevel())) == FALSE &&
           std::chrono::steady_clock::now() < deadline) {
      system_.wait({std::chrono::steady_clock::now() + 20ms});
      drain();
    }
    ASSERT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(system_.main_toplevel())));
    // Showing the window queues records of its own; dropping them lets a test compare what its own
    // events cause.
    drain();
  }

  std::vector<WindowEvent> drain() {
    std::vector<WindowEvent> events;
    system_.drain(events);
    return events;
  }

  GdkWindow* toplevel_surface() const { return gtk_widget_get_window(GTK_WIDGET(system_.main_toplevel())); }

  // Takes the first child of the window's box as the text area, so the box must have one and the
  // area must come first in it.
  GtkWidget* area() const {
    GtkWidget* box = gtk_bin_get_child(GTK_BIN(system_.main_toplevel()));
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    auto* found = GTK_WIDGET(children->data);
    g_list_free(children);
    return found;
  }

  // The pointer's records queued for the event, after GTK handled it.
  std::vector<WindowEvent> put(GdkEvent* event) {
    // Takes ownership of the event: it is given the seat's pointer, dispatched and freed, and must
    // not be used by the caller afterwards.
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(event);
    gdk_event_free(event);
    std::vector<WindowEvent> pointer;
    for (WindowEvent& record : drain()) {
      // Keeps the kinds that such an event can cause. Others, such as a late Resized from the
      // server, could arrive at any time and would upset the exact counts.
      if (std::holds_alternative<ModifiersChanged>(record) || std::holds_alternative<CursorMoved>(record) ||
          std::holds_alternative<MouseInput>(record) || std::holds_alternative<MouseWheel>(record) ||
          std::holds_alternative<CloseRequested>(record)) {
        pointer.push_back(std::move(record));
      }
    }
    return pointer;
  }

  GdkEvent* area_event(GdkEventType type) {
    GdkEvent* event = gdk_event_new(type);
    // Event types share the leading fields of GdkEventAny, so the window can be set before the
    // type matters. The reference is released when the event is freed.
    reinterpret_cast<GdkEventAny*>(event)->window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area())));
    return event;
  }

  // Drains until a record of type T that `wanted` accepts arrives (20 s at
  // most); every record drained meanwhile is kept in `seen`.
  template <typename T, typename Wanted>
  std::optional<T> wait_for(Wanted wanted, std::vector<WindowEvent>* seen = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      system_.wait({std::chrono::steady_clock::now() + 20ms});
      std::optional<T> found;
      for (WindowEvent& event : drain()) {
        // The match is copied before the next line moves the event into `seen`. The batch is
        // finished even after a match, so its later records are kept too and are not lost to the
        // caller.
        if (const T* record = std::get_if<T>(&event); record != nullptr && !found && wanted(*record)) found = *record;
        if (seen != nullptr) seen->push_back(std::move(event));
      }
      if (found) return found;
    }
    // An empty answer means that the time ran out, so callers have to check it before they read
    // the record.
    return std::nullopt;
  }

  // Outlives window_, since members are destroyed in reverse order.
  GtkWindowSystem system_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(GtkWindowTest, KeysBecomeNamedKeysTextAndModifierChanges) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::vector<std::string> expected;
  };
  const unsigned S = GDK_SHIFT_MASK;
  const unsigned C = GDK_CONTROL_MASK;
  // The state of an X key event tells what was held before it. In the first case Shift's press
  // carries no state yet gives "mods:S", and its release carries Shift yet gives "mods:". The last
  // key then says Shift is held although no press came, and "mods:S" is reported again before Tab.
  // In the repeat case a second press with no release between counts as a repeat, while the press
  // after the release is a new one.
  const std::vector<Case> cases{
      {"a modifier's own press and release count before the next key",
       {{GDK_KEY_Shift_L}, {GDK_KEY_A, S}, {GDK_KEY_Shift_L, S, false}, {GDK_KEY_ISO_Left_Tab, S}},
       {"mods:S", "'A'", "mods:", "mods:S", "Tab''"}},
      {"space types and is not named", {{GDK_KEY_space}}, {"' '"}},
      {"AltGr characters type", {{GDK_KEY_ISO_Level3_Shift}, {GDK_KEY_aogonek, GDK_MOD5_MASK}, {GDK_KEY_at, GDK_MOD5_MASK}},
       {"'ą'", "'@'"}},
      {"Control+S is looked up as s", {{GDK_KEY_Control_L}, {GDK_KEY_s, C}}, {"mods:C", "'s'"}},
      {"Control+Shift+8 falls back to the unshifted 8",
       {{GDK_KEY_Control_L}, {GDK_KEY_Shift_L, C}, {GDK_KEY_asterisk, C | S, true, GDK_KEY_8}},
       {"mods:C", "mods:CS", "'*' fb:8"}},
      {"a dead key composes with the next letter",
       {{GDK_KEY_dead_acute}, {GDK_KEY_dead_acute, 0, false}, {GDK_KEY_e}, {GDK_KEY_e, 0, false}},
       {"''", "'é'"}},
      {"a shortcut ends a pending dead key",
       {{GDK_KEY_dead_acute}, {GDK_KEY_Control_L}, {GDK_KEY_s, C}, {GDK_KEY_Control_L, C, false}, {GDK_KEY_e}},
       {"''", "mods:C", "'s'", "mods:", "'e'"}},
      {"a held key repeats", {{GDK_KEY_x}, {GDK_KEY_x}, {GDK_KEY_x, 0, false}, {GDK_KEY_x}},
       {"'x'", "'x' repeat", "'x'"}},
      {"Super blocks text, not named keys", {{GDK_KEY_Super_L}, {GDK_KEY_Return, GDK_MOD4_MASK}}, {"mods:W", "Enter''"}},
      {"keypad keys without Num Lock", {{GDK_KEY_KP_Home}, {GDK_KEY_KP_Enter}}, {"Home''", "Enter''"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new window for each case, because some cases end with keys still down: the last one of
    // Control+S would otherwise pass its Control on to the next.
    open();
    for (const Key& key : c.keys) send_key(toplevel_surface(), key.keyval, key.state, key.pressed, key.key_of);
    EXPECT_EQ(describe_keys(drain()), c.expected);
  }
}

// Looks for presses alone, so a release or a cursor record left in the batch does not count as a
// click.
bool has_left_press(const std::vector<WindowEvent>& events) {
  return std::ranges::any_of(events, [](const WindowEvent& event) {
    const auto* input = std::get_if<MouseInput>(&event);
    return input != nullptr && input->button == MouseButton::Left && input->pressed;
  });
}

// The click that closed a menu of the bar never reaches the text; the one
// after it does, and a key or a right button in between ends the swallowing.
TEST_F(GtkWindowTest, OnlyThePressThatClosedAMenuIsSwallowed) {
  // Button 1 is the left one unless another is given; the event goes to the text area, and the
  // records it caused come back.
  const auto left_press = [this](unsigned button = 1) {
    GdkEvent* press = area_event(GDK_BUTTON_PRESS);
    press->button.x = 30;
    press->button.y = 40;
    press->button.button = button;
    return put(press);
  };
  // Sets the flag by hand, as a menu closed by a press would leave it. The first left press uses
  // it up and yields no record; the second gets through.
  SWALLOW_MENU_CLICK = true;
  EXPECT_FALSE(has_left_press(left_press()));
  EXPECT_FALSE(SWALLOW_MENU_CLICK);
  EXPECT_TRUE(has_left_press(left_press()));

  SWALLOW_MENU_CLICK = true;
  // The right press clears the flag too, so the left press that follows is delivered although it
  // is the first left one.
  left_press(3);
  EXPECT_FALSE(SWALLOW_MENU_CLICK);
  EXPECT_TRUE(has_left_press(left_press()));
}

TEST_F(GtkWindowTest, PointerEventsArePhysicalAndDoubleClicksAreLeftToTheProgram) {
  // GTK reports logical coordinates while the records carry physical ones. At a scale of 2 the
  // press at 10.5 and 20 is expected at 21 and 40.
  const auto scale = static_cast<float>(window_->scale_factor());

  GdkEvent* press = area_event(GDK_BUTTON_PRESS);
  press->button.x = 10.5;
  press->button.y = 20;
  press->button.button = 1;
  press->button.state = GDK_CONTROL_MASK;
  auto events = put(press);
  // The order matters: modifiers first, then the position, then the button, so that the program
  // already knows both when it handles the press.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(std::get<ModifiersChanged>(events[0]).modifiers, (Modifiers{.control = true}));
  EXPECT_EQ(std::get<CursorMoved>(events[1]).x, 10.5f * scale);
  EXPECT_EQ(std::get<CursorMoved>(events[1]).y, 20.0f * scale);
  EXPECT_EQ(std::get<MouseInput>(events[2]).button, MouseButton::Left);
  EXPECT_TRUE(std::get<MouseInput>(events[2]).pressed);

  // GDK's own double and triple presses follow the second and third press.
  for (GdkEventType type : {GDK_2BUTTON_PRESS, GDK_3BUTTON_PRESS}) {
    GdkEvent* extra = area_event(type);
    extra->button.x = 10.5;
    extra->button.y = 20;
    extra->button.button = 1;
    extra->button.state = GDK_CONTROL_MASK;
    // Empty also means no change of modifiers: the extra event carries the same Control state as
    // the press before it.
    EXPECT_TRUE(put(extra).empty());
  }

  struct Wheel {
    GdkScrollDirection direction;
    double delta_y;
    bool stop;
    float lines;
    TouchPhase phase;
  };
  // Up is positive in the records, while GDK's smooth delta grows downwards, so 1.5 becomes -1.5
  // and -0.25 becomes 0.25. The stop event moves nothing but must still arrive, to report the end
  // of the gesture.
  for (const Wheel& w : {Wheel{GDK_SCROLL_UP, 0, false, 1, TouchPhase::Moved},
                         Wheel{GDK_SCROLL_DOWN, 0, false, -1, TouchPhase::Moved},
                         Wheel{GDK_SCROLL_SMOOTH, 1.5, false, -1.5f, TouchPhase::Moved},
                         Wheel{GDK_SCROLL_SMOOTH, -0.25, false, 0.25f, TouchPhase::Moved},
                         Wheel{GDK_SCROLL_SMOOTH, 0, true, 0, TouchPhase::Ended}}) {
    GdkEvent* scroll = area_event(GDK_SCROLL);
    scroll->scroll.direction = w.direction;
    scroll->scroll.delta_y = w.delta_y;
    scroll->scroll.is_stop = w.stop ? 1 : 0;
    // Control has been held since the press above, so no ModifiersChanged is queued and one record
    // per scroll is expected.
    scroll->scroll.state = GDK_CONTROL_MASK;
    events = put(scroll);
    ASSERT_EQ(events.size(), 1u) << w.delta_y;
    const auto& wheel = std::get<MouseWheel>(events[0]);
    EXPECT_EQ(wheel.delta_y, w.lines);
    EXPECT_TRUE(wheel.in_lines);
    EXPECT_EQ(wheel.phase, w.phase);
  }
}

// Does without the fixture, which would already have shown the window; the checks on the hidden
// state need it before that.
TEST(GtkMainWindowShow, ReportsItsPhysicalSizeAndIsNotOccluded) {
  TESSARY_REQUIRE_OR_SKIP(gtk_ready(), "the window tests need an X display");
  GtkWindowSystem system;
  auto created = system.create_window(titled("Window test"));
  ASSERT_TRUE(created.has_value()) << created.error();
  std::unique_ptr<MainWindow> window = std::move(*created);
  const auto drain = [&system] {
    std::vector<WindowEvent> events;
    system.drain(events);
    return events;
  };
  // Realised, not shown: the size is the one asked for, the surface exists.
  const auto scale = static_cast<std::uint32_t>(window->scale_factor());
  // 300 and 200 are the logical size from titled(); at a scale of 2 the window reports 600 by 400.
  const std::array<std::uint32_t, 2> expected{300 * scale, 200 * scale};
  EXPECT_EQ(window->inner_size(), expected);
  EXPECT_NE(window->native_surface(), 0u);
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(system.main_toplevel())));

  window->show_and_focus();
  std::vector<WindowEvent> seen;
  std::optional<Resized> resized;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!resized && std::chrono::steady_clock::now() < deadline) {
    system.wait({std::chrono::steady_clock::now() + 50ms});
    for (WindowEvent& event : drain()) {
      // The last Resized of a batch wins. The records are kept as well, so that the check for
      // occlusion below covers the whole time of showing.
      if (const auto* size = std::get_if<Resized>(&event)) resized = *size;
      seen.push_back(std::move(event));
    }
  }
  ASSERT_TRUE(resized.has_value());
  // The first size reported after showing has to equal the one known before it, so showing alone
  // changes nothing in the layout.
  EXPECT_EQ(resized->width, expected[0]);
  EXPECT_EQ(resized->height, expected[1]);
  EXPECT_EQ(window->inner_size(), expected);
  // The hidden state before the first show is no occlusion.
  for (const WindowEvent& event : seen) {
    if (const auto* occluded = std::get_if<Occluded>(&event)) {
      EXPECT_FALSE(occluded->occluded);
    }
  }

  // The dashes are not ASCII, so this also checks that the title reaches GTK as UTF-8.
  window->set_title("notes — Edited — Tessary");
  EXPECT_STREQ(gtk_window_get_title(system.main_toplevel()), "notes — Edited — Tessary");

  // Nothing queued: the wait ends at its deadline (or earlier, at an event).
  drain();
  // No elapsed time is measured; that the test goes on past the waits shows that they return.
  system.wait({std::chrono::steady_clock::now() + 100ms});
  // A deadline already past returns at once.
  system.wait({std::chrono::steady_clock::now() - 1s});
}

TEST_F(GtkWindowTest, HidingOccludesShowingUncoversAndSizeRequestsArePhysical) {
  gtk_widget_hide(GTK_WIDGET(system_.main_toplevel()));
  // The wait looks for the value and not just the kind, so an earlier record saying the window is
  // visible cannot satisfy it.
  EXPECT_TRUE(wait_for<Occluded>([](const Occluded& o) { return o.occluded; }));
  window_->show_and_focus();
  EXPECT_TRUE(wait_for<Occluded>([](const Occluded& o) { return !o.occluded; }));

  const auto scale = static_cast<std::uint32_t>(window_->scale_factor());
  window_->request_inner_size(360 * scale, 240 * scale);
  // Sizes from showing the window again may come first, so records with another width are passed
  // over. At a scale of 2 the request is for 720 by 480 and the wait is for 720.
  const auto resized = wait_for<Resized>([&](const Resized& r) { return r.width == 360 * scale; });
  ASSERT_TRUE(resized.has_value());
  EXPECT_EQ(resized->height, 240 * scale);
  EXPECT_EQ(window_->inner_size(), (std::array<std::uint32_t, 2>{360 * scale, 240 * scale}));
}

TEST_F(GtkWindowTest, CloseRequestOnlyReportsAndTheMainToplevelEndsWithTheWindow) {
  // Sends the event a window manager's close button leads to. GTK would destroy the window by
  // default, so the toplevel that is still there afterwards shows that the handler stopped this.
  GdkEvent* close = gdk_event_new(GDK_DELETE);
  close->any.window = GDK_WINDOW(g_object_ref(toplevel_surface()));
  const auto events = put(close);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<CloseRequested>(events[0]));
  EXPECT_NE(system_.main_toplevel(), nullptr);
  // Destroying the window is what ends the toplevel, and the system must then answer null and not
  // keep a pointer to the dead widget.
  window_.reset();
  EXPECT_EQ(system_.main_toplevel(), nullptr);
}

TEST(DroppedFiles, OnlyLocalFilesArePaths) {
  struct Case {
    const char* uri;
    std::optional<std::filesystem::path> path;
  };
  // Percent escapes are decoded, so "%20" becomes a space, and the host may be empty or localhost.
  // Another host, another scheme or a bare path without a scheme gives no path.
  const std::vector<Case> cases{
      {"file:///tmp/chapter%20one.md", "/tmp/chapter one.md"},
      {"file://localhost/tmp/a.md", "/tmp/a.md"},
      {"file://elsewhere.example/tmp/a.md", std::nullopt},
      {"https://example.org/a.md", std::nullopt},
      {"/tmp/a.md", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(dropped_file_path(c.uri), c.path) << c.uri;
}

}  // namespace
}  // namespace tessary::platform
