// The menu bar on a real X server, read back from the GTK widgets it built:
// labels without mnemonics, the shortcut text beside each item, the items'
// sensitivity, what choosing an item does, the colours and the menu loop.

#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "chrome/shell/app.h"
#include "chrome/shell/menu_bar.h"
#include "gtk_test_support.h"
#include "i18n/ui_text.h"
#include "platform/linux/gtk_main_window.h"
#include "platform/linux/gtk_menu_bar.h"
#include "platform/linux/gtk_window_system.h"
#include "platform/shell/menu_events.h"
#include "support/test_requirements.h"
#include "theme/theme.h"

namespace tessary::platform {
namespace {

using namespace std::chrono_literals;

// The texts an item shows, title first: one label, or a row of the title
// and its shortcut.
std::vector<std::string> texts_of(GtkWidget* item) {
  // An item without a child, as a separator has none, gives null here and ends as an empty list at
  // the check below.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  if (child != nullptr && GTK_IS_LABEL(child)) return {gtk_label_get_text(GTK_LABEL(child))};
  std::vector<std::string> texts;
  if (child == nullptr || !GTK_IS_CONTAINER(child)) return texts;
  // The returned list belongs to the caller but its widgets do not, so only the list nodes are
  // freed after the loop.
  GList* parts = gtk_container_get_children(GTK_CONTAINER(child));
  for (GList* node = parts; node != nullptr; node = node->next) {
    // Children that are not labels are passed over, so the position in the result counts labels:
    // title at 0, shortcut at 1.
    if (GTK_IS_LABEL(node->data)) texts.emplace_back(gtk_label_get_text(GTK_LABEL(node->data)));
  }
  g_list_free(parts);
  return texts;
}

// An item that shows no label gives an empty string, so callers can compare without a check of
// their own.
std::string label_of(GtkWidget* item) {
  const std::vector<std::string> texts = texts_of(item);
  return texts.empty() ? "" : texts.front();
}

// Relies on the order in texts_of: with a single label there is no second text, and the answer is
// empty.
std::string shortcut_of(GtkWidget* item) {
  const std::vector<std::string> texts = texts_of(item);
  return texts.size() > 1 ? texts[1] : "";
}

// As the writer sees a menu: "[Title]" with its menu indented, "---",
// "Label  Shortcut" and " (off)" for an insensitive item.
std::vector<std::string> walk(GtkWidget* shell, const std::string& indent = "") {
  // Recurses depth first with two more spaces per level, so the result reads top to bottom as the
  // menus do. An item "New" in "File" comes out as "  New", one in a submenu of "File" with four
  // spaces.
  std::vector<std::string> lines;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* node = children; node != nullptr; node = node->next) {
    GtkWidget* item = GTK_WIDGET(node->data);
    // Separators are handled first because they have neither label nor submenu to read.
    if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
      lines.push_back(indent + "---");
      continue;
    }
    const std::string label = label_of(item);
    // A title with a submenu is written without its shortcut or sensitivity; an empty submenu
    // leaves just the bracketed line.
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)); submenu != nullptr) {
      lines.push_back(indent + "[" + label + "]");
      for (std::string& line : walk(submenu, indent + "  ")) lines.push_back(std::move(line));
      continue;
    }
    std::string line = indent + label;
    // Two spaces part title and shortcut, so "New" with "Ctrl+N" becomes "New  Ctrl+N", to which "
    // (off)" may still be added.
    if (const std::string shortcut = shortcut_of(item); !shortcut.empty()) line += "  " + shortcut;
    if (gtk_widget_get_sensitive(item) == FALSE) line += " (off)";
    lines.push_back(std::move(line));
  }
  g_list_free(children);
  return lines;
}

// The first item with this label, searched through every menu.
GtkWidget* find_item(GtkWidget* shell, const std::string& wanted) {
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  // The search ends at the first match, in depth-first order. The list is still freed below
  // because the loop stops by its condition and not by a return.
  for (GList* node = children; node != nullptr && found == nullptr; node = node->next) {
    GtkWidget* item = GTK_WIDGET(node->data);
    if (GTK_IS_SEPARATOR_MENU_ITEM(item)) continue;
    // A title is compared before its own submenu is entered, so a menu wins over an item of the
    // same name inside it.
    if (label_of(item) == wanted) {
      found = item;
    } else if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)); submenu != nullptr) {
      found = find_item(submenu, wanted);
    }
  }
  g_list_free(children);
  return found;
}

// The widget stays owned by the bar. An index past the last title gives null, since
// g_list_nth_data answers null there.
GtkWidget* top_item(GtkMenuBarWidget& bar, std::size_t index) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar.widget()));
  GtkWidget* item = GTK_WIDGET(g_list_nth_data(children, static_cast<guint>(index)));
  g_list_free(children);
  return item;
}

// There is no range check: from + count must not exceed the number of lines, which is why the
// tests assert the total before they slice.
std::vector<std::string> slice(const std::vector<std::string>& lines, std::size_t from, std::size_t count) {
  return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

class GtkMenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSARY_REQUIRE_OR_SKIP(testing::gtk_ready(), "the menu bar tests need an X display");
    // The event queue outlives a single test. Emptying it before and after keeps exact comparisons
    // of queued ids free of choices made in another test.
    take_menu_events();
  }
  void TearDown() override { take_menu_events(); }
};

TEST_F(GtkMenuBarTest, TheAssembledBarShowsTheTablesWithTheirShortcutsAndNoMnemonics) {
  GtkMenuBarWidget bar;
  chrome::shell::App app;
  // Fills the bar and also leaves the menu ids in app.menus; the id of the recent menu is needed
  // further down to append to it.
  chrome::shell::assemble_menu_bar(app, bar);
  const std::vector<std::string> lines = walk(bar.widget());
  // An assertion and not an expectation, because the fixed indices below, up to 53, would read
  // past the end of a shorter list.
  ASSERT_EQ(lines.size(), 64u);
  // "[Open Recent]" is followed directly by a line with the same indent, which shows that the
  // submenu is still empty after assembly; an entry would be indented by four spaces.
  EXPECT_EQ(slice(lines, 0, 8), (std::vector<std::string>{"[File]", "  New  Ctrl+N", "  New Manuscript…",
                                                          "  Open…  Ctrl+O", "  [Open Recent]", "  Open Manuscript…",
                                                          "  ---", "  Import… (off)"}));
  EXPECT_EQ(slice(lines, 17, 3), (std::vector<std::string>{"  ---", "  Exit", "[Edit]"}));
  EXPECT_EQ(slice(lines, 46, 6),
            (std::vector<std::string>{"  Bullet List  Ctrl+Shift+8", "  Numbered List  Ctrl+Shift+7",
                                      "  Blockquote  Ctrl+Shift+.", "  ---", "  Horizontal Rule  Ctrl+Shift+-",
                                      "  Scene Break  Ctrl+Enter"}));
  EXPECT_EQ(lines[53], "  Quick Open…  Ctrl+P (off)");
  EXPECT_EQ(lines[29], "  Preferences  Ctrl+,");

  // A file's underscore is shown, not taken as a mnemonic.
  bar.append_item(app.menus.recent_menu.value(), "my_novel.md", true, std::nullopt);
  // Were the underscore taken as a mnemonic, the label's text would read "mynovel.md" and this
  // search would find nothing.
  GtkWidget* item = find_item(bar.widget(), "my_novel.md");
  ASSERT_NE(item, nullptr);
  // The item was appended without a shortcut, so its child is the label itself and not a row of
  // two.
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "my_novel.md");
  EXPECT_FALSE(gtk_label_get_use_underline(GTK_LABEL(label)));
}

TEST_F(GtkMenuBarTest, ChoosingAnItemOnlyQueuesItsIdAndRemovedItemsAreGone) {
  GtkMenuBarWidget bar;
  const std::string menu = bar.append_submenu(MenuBar::BAR, "File");
  const std::string first = bar.append_item(menu, "First", true, std::nullopt);
  const std::string second = bar.append_item(menu, "Second", true, std::nullopt);
  const std::string separator = bar.append_separator(menu);
  // Ids have to differ even within one menu, since the queue reports a choice by nothing but its
  // id.
  EXPECT_NE(first, second);

  GList* items = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(GTK_MENU_ITEM(top_item(bar, 0)))));
  // The second item is chosen before the first, so the expected {second, first} proves that the
  // queue keeps the order of choosing and not the order in the menu.
  gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(items, 1)));
  gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(items, 0)));
  g_list_free(items);
  EXPECT_EQ(take_menu_events(), (std::vector<std::string>{second, first}));

  // Disabling and removing both go by id, and a separator has one too. An unknown id must change
  // nothing, so what remains is the single disabled item under its title.
  bar.set_enabled(second, false);
  bar.remove(first);
  bar.remove(separator);
  bar.remove("no-such-item");
  EXPECT_EQ(walk(bar.widget()), (std::vector<std::string>{"[File]", "  Second (off)"}));
}

TEST_F(GtkMenuBarTest, TheThemesColoursPaintTheBarUnlessTheGtkThemeIsHighContrast) {
  GtkSettings* settings = gtk_settings_get_default();
  gchar* original = nullptr;
  // g_object_get hands over a copy of the string. It is kept to restore the setting, which the
  // whole process shares, and is freed near the end.
  g_object_get(settings, "gtk-theme-name", &original, nullptr);
  GtkMenuBarWidget bar;
  EXPECT_FALSE(bar.custom_colors_applied());
  // The lowest byte is red and the third is blue: 0x00332211 is checked below as red 0x11, green
  // 0x22 and blue 0x33. Different values per byte make a swapped order show.
  const MenuBarColors colors{0x00332211, 0x00665544, 0x00998877, 0x00ccbbaa, 0x00ffeedd};
  bar.set_colors(colors);
  EXPECT_TRUE(bar.custom_colors_applied());
  GdkRGBA* background = nullptr;
  // Asks the style context for the computed colour, so the check covers what GTK will paint and
  // not just what was handed over. The returned colour is a copy to be freed.
  gtk_style_context_get(gtk_widget_get_style_context(bar.widget()), GTK_STATE_FLAG_NORMAL, "background-color",
                        &background, nullptr);
  ASSERT_NE(background, nullptr);
  // GDK stores channels as fractions from 0 to 1. Adding 0.5 before the cast rounds to the nearest
  // integer, so 17/255 comes back as 17 even if the product lands slightly below it.
  EXPECT_EQ(static_cast<int>(background->red * 255 + 0.5), 0x11);
  EXPECT_EQ(static_cast<int>(background->green * 255 + 0.5), 0x22);
  EXPECT_EQ(static_cast<int>(background->blue * 255 + 0.5), 0x33);
  gdk_rgba_free(background);

  // The bar has to follow the setting by itself: no call to the bar stands between the change and
  // the check, nor does the main loop run.
  g_object_set(settings, "gtk-theme-name", "HighContrast", nullptr);
  EXPECT_FALSE(bar.custom_colors_applied());
  // The colours given earlier come back without another set_colors, so the bar must keep them
  // while high contrast suspends them.
  g_object_set(settings, "gtk-theme-name", original, nullptr);
  EXPECT_TRUE(bar.custom_colors_applied());
  bar.set_colors(std::nullopt);
  EXPECT_FALSE(bar.custom_colors_applied());
  g_free(original);

  EXPECT_TRUE(is_high_contrast_theme("HighContrastInverse"));
  EXPECT_FALSE(is_high_contrast_theme("Adwaita"));
}

TEST_F(GtkMenuBarTest, AMenuLoopBeginsWhenTheFirstMenuOpensAndEndsWithTheBarsDeactivate) {
  // Declared before the window so that it is destroyed after it.
  GtkWindowSystem system;
  auto created = system.create_window(testing::titled("Menu bar test"));
  ASSERT_TRUE(created.has_value()) << created.error();
  std::unique_ptr<MainWindow> window = std::move(*created);
  auto* bar = static_cast<GtkMenuBarWidget*>(window->menu_bar());
  ASSERT_NE(bar, nullptr);
  // Asking again must give the same bar, not a second one.
  EXPECT_EQ(window->menu_bar(), bar);
  const std::string file = bar->append_submenu(MenuBar::BAR, "File");
  bar->append_item(file, "New", true, std::nullopt);
  const std::string edit = bar->append_submenu(MenuBar::BAR, "Edit");
  bar->append_item(edit, "Undo", true, std::nullopt);
  std::vector<std::string> calls;
  bar->set_menu_loop_handlers([&] { calls.emplace_back("opened"); }, [&] { calls.emplace_back("closed"); });
  window->show_and_focus();
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Pumps the loop in steps of at most about 20 ms until the bar is mapped, and gives up after 20
  // seconds. The drained events do not matter here and are dropped.
  while (gtk_widget_get_mapped(bar->widget()) == FALSE && std::chrono::steady_clock::now() < deadline) {
    system.wait({std::chrono::steady_clock::now() + 20ms});
    std::vector<WindowEvent> events;
    system.drain(events);
  }
  ASSERT_TRUE(gtk_widget_get_mapped(bar->widget()));

  // Moving from one menu to the next is the same loop.
  gtk_menu_shell_select_item(GTK_MENU_SHELL(bar->widget()), top_item(*bar, 0));
  gtk_menu_shell_select_item(GTK_MENU_SHELL(bar->widget()), top_item(*bar, 1));
  // Selecting the second title closes the first menu, yet neither a "closed" nor another "opened"
  // may appear.
  EXPECT_EQ(calls, std::vector<std::string>{"opened"});
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar->widget()));
  EXPECT_EQ(calls, (std::vector<std::string>{"opened", "closed"}));
  // No button was down as it closed: the next click is the writer's.
  EXPECT_FALSE(SWALLOW_MENU_CLICK.load());
}

// Run once as it comes and once more with German asked for: the bar speaks
// the interface language, its shortcut texts stay the same.
TEST_F(GtkMenuBarTest, TheBarIsLabelledInTheInterfaceLanguage) {
  GtkMenuBarWidget bar;
  chrome::shell::App app;
  chrome::shell::assemble_menu_bar(app, bar);
  const std::vector<std::string> lines = walk(bar.widget());
  // The count is the same in both languages, since translation changes texts and not structure.
  // The fixed indices below therefore hold for either run.
  ASSERT_EQ(lines.size(), 64u);
  const bool german = i18n::ui_locale().starts_with("de");
  const std::vector<std::string> expected =
      german ? std::vector<std::string>{"[Datei]", "  Neu  Ctrl+N", "  Neues Manuskript…", "  Öffnen…  Ctrl+O",
                                        "  [Zuletzt geöffnet]"}
             : std::vector<std::string>{"[File]", "  New  Ctrl+N", "  New Manuscript…", "  Open…  Ctrl+O",
                                        "  [Open Recent]"};
  // The first five lines cover a menu title, items with and without a shortcut and a nested title;
  // "Ctrl+N" stays as it is beside "Neu".
  EXPECT_EQ(slice(lines, 0, 5), expected);
  EXPECT_EQ(lines[27], german ? "  Alles auswählen  Ctrl+A" : "  Select All  Ctrl+A");
}

}  // namespace
}  // namespace tessary::platform
