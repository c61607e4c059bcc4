/*
 * Checks the menu bar from its assembly to the commands its items run, using a fake bar that
 * reports its menus as text lines. Assembling gives each item an id, and the app keeps a table
 * from id to action. A chosen id goes into a platform event queue, and run_menu_events turns it
 * into a dispatched action. The recent files and manuscript documents are rebuilt in place and
 * must take their old table entries with them. Opening and closing a menu also pauses and resumes
 * rendering, and the step after closing must run for the inactive state to end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "chrome/shell/menu_bar.h"
#include "fake_menu_bar.h"
#include "platform/shell/menu_events.h"
#include "session/session.h"
#include "support/temporary_folder.h"
#include "theme/theme.h"

namespace tessary::chrome::shell {
namespace {

using fakes::FakeMenuBar;

class MenuBarTest : public fakes::AppFixture {
 protected:
  // The event queue and both loop flags are global to the process, so they are reset here to keep
  // one test's menu state out of the next.
  ~MenuBarTest() override {
    platform::take_menu_events();
    platform::MENU_LOOP_OPEN = false;
    platform::MENU_LOOP_ENDED = false;
  }

  // A file that exists, remembered as the newest recent file.
  std::filesystem::path remember(const std::string& name) {
    // The clock moves on a second before each record, so no two files share a time and the order
    // of calls gives the order from oldest to newest.
    const std::filesystem::path path = folder.path() / name;
    std::ofstream(path) << "text\n";
    clock.advance(std::chrono::seconds(1));
    session::record_file_state(app.session, path, 0, 0, 0, 0, clock);
    return path;
  }

  std::vector<std::string> menu_lines(const std::string& title) {
    return bar.lines(bar.id_of(title));
  }

  testing::TemporaryFolder folder;
  FakeMenuBar bar;
};

TEST_F(MenuBarTest, TheBarShowsEveryMenuInOrderWithItsShortcutsAndSeparators) {
  open("Text.\n");
  assemble_menu_bar(app, bar);
  // In these lines brackets mark a menu or submenu, indentation its depth, two spaces set off the
  // shortcut, and "(off)" marks a disabled item. Import and Quick Open are off because no
  // manuscript is open.
  const std::vector<std::string> expected = {
      "[File]",
      "  New  Ctrl+N",
      "  New Manuscript…",
      "  Open…  Ctrl+O",
      "  [Open Recent]",
      "  Open Manuscript…",
      "  ---",
      "  Import… (off)",
      "  ---",
      "  Save  Ctrl+S",
      "  Save As…  Ctrl+Shift+S",
      "  ---",
      "  [Export]",
      "    Word…",
      "    HTML…",
      "    PDF…",
      "  Export Manuscript…",
      "  ---",
      "  Exit",
      "[Edit]",
      "  Undo  Ctrl+Z",
      "  Redo  Ctrl+Shift+Z",
      "  ---",
      "  Cut  Ctrl+X",
      "  Copy  Ctrl+C",
      "  Paste  Ctrl+V",
      "  ---",
      "  Select All  Ctrl+A",
      "  ---",
      "  Preferences  Ctrl+,",
      "[View]",
      "  Sidebar",
      "  ---",
      "  Enter Full Screen",
      "  ---",
      "  Toggle Markdown Mode  Ctrl+Shift+M",
      "[Format]",
      "  Bold  Ctrl+B",
      "  Italic  Ctrl+I",
      "  Strikethrough  Ctrl+D",
      "  Highlight  Ctrl+Shift+H",
      "  ---",
      "  Heading 1  Ctrl+1",
      "  Heading 2  Ctrl+2",
      "  Heading 3  Ctrl+3",
      "  ---",
      "  Bullet List  Ctrl+Shift+8",
      "  Numbered List  Ctrl+Shift+7",
      "  Blockquote  Ctrl+Shift+.",
      "  ---",
      "  Horizontal Rule  Ctrl+Shift+-",
      "  Scene Break  Ctrl+Enter",
      "[Manuscript]",
      "  Quick Open…  Ctrl+P (off)",
      "  Goals…  Ctrl+T",
      "  Structure  Ctrl+R",
      "  Recover…  Ctrl+Shift+R",
      "  Reflect…",
      "[Help]",
      "  Support…",
      "  ---",
      "  About Tessary",
      "  ---",
      "  Check for Updates…",
  };
  EXPECT_EQ(bar.lines(), expected);
  // Every table item is registered, and only those.
  EXPECT_EQ(app.menus.menu_items.size(), 42u);
  EXPECT_EQ(app.menus.menu_actions.size(), app.menus.menu_items.size());
  const auto bar_colors_of = [](const theme::Theme& theme) {
    const theme::MenuBarColors colors = theme::theme_menu_bar_colors(theme);
    return platform::MenuBarColors{colors.bar_background, colors.hot_background, colors.text, colors.hot_text,
                                   colors.disabled_text};
  };
  // Holding the shared pointer keeps the first theme alive while another is current, so it can be
  // compared against and put back at the end.
  const std::shared_ptr<const theme::Theme> first = theme::current_theme();
  EXPECT_EQ(bar.colors, bar_colors_of(*first));

  // A theme change hands the bar the new theme's colours.
  const std::vector<theme::Theme> themes = theme::builtin_themes();
  // Looks for a theme with a different bar background; with equal colours a bar that was never
  // updated would pass unnoticed.
  const auto other = std::find_if(themes.begin(), themes.end(), [&](const theme::Theme& theme) {
    return bar_colors_of(theme).background != bar_colors_of(*first).background;
  });
  ASSERT_NE(other, themes.end());
  theme::set_current_theme(*other);
  menu_bar_set_colors(app);
  EXPECT_EQ(bar.colors, bar_colors_of(*other));
  // The current theme outlives this test, so the first one is restored for the tests that follow.
  theme::set_current_theme(*first);
}

TEST_F(MenuBarTest, OpenRecentListsTheFiveNewestOtherFilesByTheirNames) {
  // Seven files are remembered. open.md drops out because it is the open document, which leaves
  // six, and the limit of five then drops too-old.md.
  remember("too-old.md");
  remember("oldest.md");
  remember("older.md");
  // The name has 48 characters with its extension; the menu shows the first 40 and an ellipsis.
  remember(std::string(45, 'l') + ".md");
  remember("my_novel.md");
  const std::filesystem::path open_file = remember("open.md");
  remember("newest.md");
  open("Text.\n");
  // Set before the bar is assembled, because the list of recent files is built then and leaves out
  // the open one.
  app.document_path = app_actions::DocumentPath::file(open_file);
  assemble_menu_bar(app, bar);
  const std::vector<std::string> expected = {
      "newest.md", "my_novel.md", std::string(40, 'l') + "…", "older.md", "oldest.md",
  };
  EXPECT_EQ(menu_lines("Open Recent"), expected);

  // Rebuilt many times, the registry holds the table items and the live
  // file items, no more.
  for (int i = 0; i < 50; ++i) rebuild_recent_menu(app);
  EXPECT_EQ(menu_lines("Open Recent"), expected);
  EXPECT_EQ(app.menus.recent_items.size(), 5u);
  EXPECT_EQ(app.menus.menu_actions.size(), app.menus.menu_items.size() + 5);
}

TEST_F(MenuBarTest, ChoosingAFileItemOpensItAndChoicesRunInOrder) {
  const std::filesystem::path first = remember("first.md");
  const std::filesystem::path second = remember("second.md");
  open("Text.\n");
  assemble_menu_bar(app, bar);
  const auto action = app.menus.menu_actions.at(bar.id_of("first.md"));
  EXPECT_EQ(action.kind, actions::ActionKind::OpenFile);
  EXPECT_EQ(action.path, first);
  EXPECT_EQ(action.scene, std::nullopt);

  // Both events are queued before either runs. The second id belongs to no item and must be
  // skipped without disturbing the first.
  platform::push_menu_event(bar.id_of("first.md"));
  platform::push_menu_event("not-an-item");
  run_menu_events(app, loop);
  EXPECT_EQ(app.document_path.file_path(), first);
  // The open file leaves Open Recent.
  EXPECT_EQ(menu_lines("Open Recent"), std::vector<std::string>{"second.md"});

  // Select All then Cut takes the whole text; the other way round Cut finds
  // nothing selected.
  platform::push_menu_event(bar.id_of("Select All"));
  platform::push_menu_event(bar.id_of("Cut"));
  run_menu_events(app, loop);
  // The file holds "text" and a line end, but the cut text comes without that line end.
  EXPECT_EQ(clipboard.text, "text");
  EXPECT_EQ(app.editor->text().to_string(), "");
  // Running the events must also empty the queue, or the same choices would run again on the next
  // turn.
  EXPECT_TRUE(platform::take_menu_events().empty());
}

TEST_F(MenuBarTest, TheManuscriptSectionFollowsTheOpenManuscript) {
  open("Text.\n");
  assemble_menu_bar(app, bar);
  const std::vector<std::string> closed = {
      "Quick Open…  Ctrl+P (off)", "Goals…  Ctrl+T", "Structure  Ctrl+R", "Recover…  Ctrl+Shift+R", "Reflect…",
  };
  // These paths need not exist: the section shows the list it is given. The order is kept as well,
  // since sorting would put three.md before two.md.
  rebuild_file_menu_section(app, std::vector<std::filesystem::path>{"/m/one.md", "/m/two.md", "/m/three.md"});
  EXPECT_EQ(menu_lines("Manuscript"),
            (std::vector<std::string>{"Quick Open…  Ctrl+P", "Goals…  Ctrl+T", "Structure  Ctrl+R",
                                      "Recover…  Ctrl+Shift+R", "Reflect…", "---", "one.md", "two.md",
                                      "three.md"}));
  EXPECT_EQ(bar.lines(bar.id_of("File"))[6], "Import…");
  EXPECT_EQ(app.menus.menu_actions.at(bar.id_of("two.md")).path, "/m/two.md");

  // No value means that no manuscript is open: the documents leave both the menu and the action
  // table, and Import and Quick Open go off.
  rebuild_file_menu_section(app, std::nullopt);
  EXPECT_EQ(menu_lines("Manuscript"), closed);
  EXPECT_EQ(bar.lines(bar.id_of("File"))[6], "Import… (off)");
  EXPECT_EQ(app.menus.menu_actions.size(), app.menus.menu_items.size());

  // An empty list is different from no value: the manuscript is open but has no documents, so the
  // commands stay on and only the separator and file items are missing.
  rebuild_file_menu_section(app, std::vector<std::filesystem::path>{});
  EXPECT_EQ(menu_lines("Manuscript"),
            (std::vector<std::string>{"Quick Open…  Ctrl+P", "Goals…  Ctrl+T", "Structure  Ctrl+R",
                                      "Recover…  Ctrl+Shift+R", "Reflect…"}));
  EXPECT_EQ(bar.lines(bar.id_of("File"))[6], "Import…");
}

TEST_F(MenuBarTest, AnOpenMenuPausesRenderingUntilItClosesAndTheNextTurnRestoresInactivity) {
  open("Text.\n");
  assemble_menu_bar(app, bar);
  // Discards what opening the document sent, so the exact lists below start empty.
  commands();
  bar.opened();
  EXPECT_TRUE(platform::MENU_LOOP_OPEN);
  // The order matters: the inactive state is sent ahead of the pause.
  EXPECT_EQ(commands(), (std::vector<std::string>{"SetInactive", "Pause"}));
  bar.closed();
  EXPECT_FALSE(platform::MENU_LOOP_OPEN);
  // Closing only resumes rendering. Inactivity is lifted by react_to_menu_loop_end, which stands
  // for the next turn here.
  EXPECT_EQ(commands(), std::vector<std::string>{"Resume"});
  react_to_menu_loop_end(app);
  // Takes the commands themselves rather than their names, because the name SetInactive does not
  // tell whether it switches the state on or off.
  const std::vector<render_thread::RenderCommand> sent = render.take();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<render_thread::SetInactive>(sent[0]));
  EXPECT_FALSE(std::get<render_thread::SetInactive>(sent[0]).inactive);
  // Only once per closed menu.
  react_to_menu_loop_end(app);
  EXPECT_TRUE(commands().empty());
}

TEST_F(MenuBarTest, BeforeTheRendererIsSetUpAMenuPausesNothing) {
  // No document is opened first, so the renderer is not set up; the menu callbacks must then send
  // nothing and leave render_paused false.
  assemble_menu_bar(app, bar);
  bar.opened();
  bar.closed();
  react_to_menu_loop_end(app);
  EXPECT_FALSE(app.render_paused);
  EXPECT_TRUE(commands().empty());
}

}  // namespace
}  // namespace tessary::chrome::shell
