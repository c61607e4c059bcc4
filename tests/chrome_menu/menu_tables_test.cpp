/*
 * Pins the contents of the menu tables by turning each table into lines of text and comparing
 * those with literal lists. lines_of walks the entries, calls itself for a submenu and has
 * chord_text spell the accelerators. The bar test then compares the top-level menus, in order,
 * with the tables checked on their own before, and gathers the ids of the whole bar through
 * collect_ids to show that none repeats. A new, renamed or moved item therefore needs its literal
 * line changed here, and a new one also changes the total of ids.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "chrome/menu/menu_tables.h"

namespace tessary::chrome::menu {
namespace {

// Modifiers are appended in a fixed order, so a chord with primary and shift reads "Ctrl+Shift+s"
// whichever was set first. The expected lists rely on that order and on primary being written as
// Ctrl.
std::string chord_text(const KeyChord& chord) {
  std::string text;
  if (chord.primary) text += "Ctrl+";
  if (chord.shift) text += "Shift+";
  if (chord.alt) text += "Alt+";
  if (chord.secondary) text += "Super+";
  // A named key has to leave here with its name, as in "Ctrl+Enter" for the scene break; the last
  // line deals with character keys only.
  if (chord.key.is_named()) return text + std::string(keymap::named_key_name(chord.key.named_key()));
  // Narrowing to one char is exact for ASCII, which covers the character keys in the lists below,
  // such as "," or "8".
  return text + static_cast<char>(chord.key.code_point());
}

// One line per entry: "action|label|id|accelerator", "---" for a separator,
// "[title]" and its entries indented for a submenu.
std::vector<std::string> lines_of(const std::vector<MenuEntry>& entries, const std::string& indent = "") {
  // Nested entries end up in the same flat vector, directly after their submenu's title, so a
  // single comparison checks both order and nesting.
  std::vector<std::string> lines;
  for (const MenuEntry& entry : entries) {
    // get_if gives null when the entry holds another alternative, so the chain tries item, then
    // submenu, and takes what is left as a separator.
    if (const auto* item = std::get_if<MenuEntry::Item>(&entry.value)) {
      std::string action(actions::action_kind_name(item->action.kind));
      // Level 0 adds nothing, while level 2 ends the action in "2". This lets the expected text
      // tell apart items that differ in their level and not in their kind.
      if (item->action.level != 0) action += std::to_string(item->action.level);
      // An item without an accelerator still gets a last field, "-", so each item line has four
      // fields and a lost shortcut shows up as a difference.
      lines.push_back(fmt::format("{}{}|{}|{}|{}", indent, action, item->label, item->id,
                                  item->accelerator ? chord_text(*item->accelerator) : "-"));
    } else if (const auto* submenu = std::get_if<MenuEntry::Submenu>(&entry.value)) {
      lines.push_back(fmt::format("{}[{}]", indent, submenu->title));
      // The loop keeps the returned vector alive until it ends, so its strings can be moved out.
      // Two spaces are added for each level, which is how "  ExportWord" shows that it lies inside
      // "[Export]".
      for (std::string& line : lines_of(submenu->entries, indent + "  ")) lines.push_back(std::move(line));
    } else {
      lines.push_back(indent + "---");
    }
  }
  return lines;
}

using Lines = std::vector<std::string>;

// Appends to the caller's vector instead of returning one, so that repeated calls can gather the
// ids of several menus. The views don't own their text: the ids must outlive the vector.
void collect_ids(const std::vector<MenuEntry>& entries, std::vector<std::string_view>& ids) {
  for (const MenuEntry& entry : entries) {
    if (const auto* item = std::get_if<MenuEntry::Item>(&entry.value)) ids.push_back(item->id);
    // A submenu adds the ids of its entries but none of its own, so "Export" doesn't enter the
    // count.
    if (const auto* submenu = std::get_if<MenuEntry::Submenu>(&entry.value)) collect_ids(submenu->entries, ids);
  }
}

// Whole vectors are compared, so a missing separator or two swapped items fail just as a wrong
// label does.
TEST(MenuTables, HoldTheEntriesOfEachMenu) {
  EXPECT_EQ(lines_of(menu_file_items()), (Lines{
                                             "NewDocument|New|new-document|Ctrl+n",
                                             "NewManuscript|New Manuscript…|new-manuscript|-",
                                             "Open|Open…|open|Ctrl+o",
                                             "OpenManuscript|Open Manuscript…|open-manuscript|-",
                                             "---",
                                             "Import|Import…|import|-",
                                             "---",
                                             "Save|Save|save|Ctrl+s",
                                             "SaveAs|Save As…|save-as|Ctrl+Shift+s",
                                             "---",
                                             "[Export]",
                                             "  ExportWord|Word…|export-word|-",
                                             "  ExportHtml|HTML…|export-html|-",
                                             "  ExportPdf|PDF…|export-pdf|-",
                                             "ShowExportManuscript|Export Manuscript…|export-manuscript|-",
                                             "Quit|Exit|quit|-",
                                         }));
  // The same three items as in the submenu of the File menu, here without indent because they are
  // the top level of their own table.
  EXPECT_EQ(lines_of(menu_export_items()), (Lines{
                                               "ExportWord|Word…|export-word|-",
                                               "ExportHtml|HTML…|export-html|-",
                                               "ExportPdf|PDF…|export-pdf|-",
                                           }));
  EXPECT_EQ(lines_of(menu_edit_items()), (Lines{
                                             "Undo|Undo|undo|Ctrl+z",
                                             "Redo|Redo|redo|Ctrl+Shift+z",
                                             "Cut|Cut|cut|Ctrl+x",
                                             "Copy|Copy|copy|Ctrl+c",
                                             "Paste|Paste|paste|Ctrl+v",
                                             "SelectAll|Select All|select-all|Ctrl+a",
                                             "ShowPreferences|Preferences|preferences|Ctrl+,",
                                         }));
  EXPECT_EQ(lines_of(menu_view_items()), (Lines{
                                             "ToggleSidebar|Sidebar|toggle-sidebar|-",
                                             "---",
                                             "ToggleFullscreen|Enter Full Screen|toggle-fullscreen|-",
                                             "---",
                                             "ToggleEditingMode|Toggle Markdown Mode|toggle-editing-mode|Ctrl+Shift+m",
                                         }));
  // A shifted key is listed by its unshifted character plus the modifier: the bullet list is
  // "Ctrl+Shift+8", not "Ctrl+*".
  EXPECT_EQ(lines_of(menu_format_items()), (Lines{
                                               "ToggleBold|Bold|bold|Ctrl+b",
                                               "ToggleItalic|Italic|italic|Ctrl+i",
                                               "ToggleStrikethrough|Strikethrough|strikethrough|Ctrl+d",
                                               "ToggleHighlight|Highlight|highlight|Ctrl+Shift+h",
                                               "---",
                                               "ToggleHeading1|Heading 1|heading1|Ctrl+1",
                                               "ToggleHeading2|Heading 2|heading2|Ctrl+2",
                                               "ToggleHeading3|Heading 3|heading3|Ctrl+3",
                                               "---",
                                               "ToggleUnorderedList|Bullet List|bullet-list|Ctrl+Shift+8",
                                               "ToggleOrderedList|Numbered List|numbered-list|Ctrl+Shift+7",
                                               "ToggleBlockquote|Blockquote|blockquote|Ctrl+Shift+.",
                                               "---",
                                               "InsertHorizontalRule|Horizontal Rule|horizontal-rule|Ctrl+Shift+-",
                                               "InsertSceneBreak|Scene Break|scene-break|Ctrl+Enter",
                                           }));
  EXPECT_EQ(lines_of(menu_panels_items()), (Lines{
                                               "QuickOpen|Quick Open…|quick-open|Ctrl+p",
                                               "ShowGoals|Goals…|goals|Ctrl+t",
                                               "ShowStructure|Structure|structure|Ctrl+r",
                                               "ShowRecover|Recover…|recover|Ctrl+Shift+r",
                                               "ShowReflection|Reflect…|reflect|-",
                                           }));
  EXPECT_EQ(lines_of(menu_help_items()), (Lines{
                                             "OpenSupport|Support…|open-support|-",
                                             "---",
                                             "ShowAbout|About Tessary|show-about|-",
                                             "---",
                                             "CheckForUpdates|Check for Updates…|check-for-updates|-",
                                         }));
}

TEST(MenuTables, TheBarHoldsTheSixMenusInBarOrder) {
  const std::vector<TopLevelMenu>& bar = menu_bar_items();
  // This must stop the test on failure: the loop below runs to the size of the bar but also
  // indexes the six expected rows, and a seventh menu would read past their end.
  ASSERT_EQ(bar.size(), 6u);
  const struct {
    std::string_view title;
    MenuKind kind;
    const std::vector<MenuEntry>& table;
  } expected[] = {
      {"File", MenuKind::FileMenu, menu_file_items()},
      {"Edit", MenuKind::EditMenu, menu_edit_items()},
      {"View", MenuKind::ViewMenu, menu_view_items()},
      {"Format", MenuKind::FormatMenu, menu_format_items()},
      {"Manuscript", MenuKind::ManuscriptMenu, menu_panels_items()},
      {"Help", MenuKind::HelpMenu, menu_help_items()},
  };
  std::vector<std::string_view> ids;
  for (std::size_t index = 0; index < bar.size(); ++index) {
    EXPECT_EQ(bar[index].title, expected[index].title);
    EXPECT_EQ(bar[index].kind, expected[index].kind);
    // The entries are compared as text, so a failure prints the differing lines, and the bar is
    // held to the table that the test above has pinned.
    EXPECT_EQ(lines_of(bar[index].entries), lines_of(expected[index].table));
    // The same vector is passed for all the menus, so an id used in two different menus is found
    // as well.
    collect_ids(bar[index].entries, ids);
  }
  // Ids name their item alone (the native menu's events are looked up by id).
  EXPECT_EQ(std::set<std::string_view>(ids.begin(), ids.end()).size(), ids.size());
  // In bar order the sum is 12 + 7 + 3 + 12 + 5 + 3 = 42. The three export items count once, as
  // part of File; their separate table isn't in the bar.
  EXPECT_EQ(ids.size(), 42u);
  // The tables are built once: every call gives the same one.
  EXPECT_EQ(&menu_bar_items(), &bar);
  // Equal addresses need a reference to one lasting object, which is also what lets the id views
  // above stay valid after the call that gave the table.
  EXPECT_EQ(&menu_format_items(), &menu_format_items());
}

}  // namespace
}  // namespace tessary::chrome::menu
