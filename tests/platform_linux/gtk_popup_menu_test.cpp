// The popup menu over the text on a real X server: opened from outside any
// GTK event handler (as the shell's turn does), with the last right press
// on the text as its trigger.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "gtk_test_support.h"
#include "platform/linux/gtk_main_window.h"
#include "platform/linux/gtk_window_system.h"
#include "support/test_requirements.h"

namespace tessary::platform {
namespace {

using namespace std::chrono_literals;

// The two flags mean enabled and separator. The separator takes up an index as well, so "Add to
// Dictionary" is number 2.
const std::vector<PopupMenuItem> ITEMS{{"test", true, false}, {{}, false, true}, {"Add to Dictionary", true, false},
                                       {"Cut", false, false}, {"Paste", true, false}};

class GtkPopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSARY_REQUIRE_OR_SKIP(testing::gtk_ready(), "the popup menu tests need an X display");
    auto created = system.create_window(testing::titled("Popup menu test"));
    ASSERT_TRUE(created.has_value()) << created.error();
    window = std::move(*created);
    // A second, concrete view of the window that `window` owns; it is valid just as long as that
    // owner holds it.
    main_window = static_cast<GtkMainWindow*>(window.get());
    window->show_and_focus();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The menu needs a mapped drawing area to attach to and a press needs its surface, so no test
    // body starts before this is reached or 20 seconds have passed.
    while (gtk_widget_get_mapped(main_window->drawing_area()) == FALSE && std::chrono::steady_clock::now() < deadline) {
      system.wait({std::chrono::steady_clock::now() + 20ms});
      std::vector<WindowEvent> events;
      system.drain(events);
    }
    ASSERT_TRUE(gtk_widget_get_mapped(main_window->drawing_area()));
  }

  // A right press on the text as GTK delivers it.
  void right_press() {
    GdkWindow* surface = gtk_widget_get_window(main_window->drawing_area());
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free drops a reference to the event's window, so the event must hold one of its
    // own.
    event->button.window = GDK_WINDOW(g_object_ref(surface));
    event->button.time = GDK_CURRENT_TIME;
    event->button.button = GDK_BUTTON_SECONDARY;
    event->button.x = 40;
    event->button.y = 30;
    // An event made by hand carries no device; the pointer of the default seat is filled in as a
    // real press would have it.
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(surface))));
    gtk_main_do_event(event);
    gdk_event_free(event);
    // Takes away the records the press queued. The press kept as the menu's trigger is not
    // affected by this.
    std::vector<WindowEvent> events;
    system.drain(events);
  }

  // Members are destroyed in reverse order, so the window goes before the system that made it.
  GtkWindowSystem system;
  std::unique_ptr<MainWindow> window;
  GtkMainWindow* main_window = nullptr;
};

// Shared between the test and its timer by pointer: the test sets the area and index, the timer
// reports back through seen_visible.
struct Chooser {
  GtkWidget* area = nullptr;
  std::size_t index = 0;
  bool seen_visible = false;
};

// From a timer inside the menu's own loop: once the menu is up, activates
// the item at `index` as a click on it would.
gboolean choose_when_shown(gpointer data) {
  auto* chooser = static_cast<Chooser*>(data);
  // This list belongs to GTK and must not be freed, unlike the list of children below.
  GList* menus = gtk_menu_get_for_attach_widget(chooser->area);
  for (GList* node = menus; node != nullptr; node = node->next) {
    GtkWidget* menu = GTK_WIDGET(node->data);
    if (!gtk_widget_get_visible(menu)) continue;
    chooser->seen_visible = true;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    auto* item = GTK_WIDGET(g_list_nth_data(items, static_cast<guint>(chooser->index)));
    g_list_free(items);
    // The last argument makes GTK close the menu as well, which ends the nested loop that show()
    // is waiting in.
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
    return G_SOURCE_REMOVE;
  }
  // The menu is not up yet; the timer tries again at its next tick.
  return G_SOURCE_CONTINUE;
}

TEST_F(GtkPopupMenuTest, ShowsTheMenuForTheKeptPressAndAnswersTheChosenItem) {
  right_press();
  PopupMenu* popup = window->popup_menu();
  ASSERT_NE(popup, nullptr);
  Chooser chooser{main_window->drawing_area(), 2, false};
  // Has to be started before show(), which does not return until the menu is gone.
  const guint timer = g_timeout_add(20, choose_when_shown, &chooser);
  const std::optional<std::size_t> chosen = popup->show(ITEMS);
  // If the menu ended before the timer did its work, the timer would still point to the chooser on
  // this stack frame. When it has already removed itself, this call finds nothing.
  g_source_remove_by_user_data(&chooser);
  (void)timer;
  EXPECT_TRUE(chooser.seen_visible);
  EXPECT_EQ(chosen, std::optional<std::size_t>(2));
}

TEST_F(GtkPopupMenuTest, WithoutAKeptPressTheMenuAnswersNoneAtOnce) {
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(window->popup_menu()->show(ITEMS), std::nullopt);
  // No timer is there to close a menu, so a show() that opened one would wait; the time limit and
  // the missing attached menu both rule that out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_EQ(gtk_menu_get_for_attach_widget(main_window->drawing_area()), nullptr);
}

}  // namespace
}  // namespace tessary::platform
