// The sidebar in the real program under Xvfb with openbox: placed inside
// the text area's corner, moving with the window, jumping to a scene of
// another document, writing a goal into manuscript.toml, and closing with
// Escape and fading in again.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app_x11/program_window.h"
#include "manuscript/manuscript_config.h"

namespace tessary::testing {
namespace {

using namespace std::chrono_literals;

// A WebKit page under a sanitizer build on a shared machine may take a while.
constexpr std::chrono::milliseconds PANEL_DEADLINE{30000};

class SidebarWindow : public ProgramWindow {
 protected:
  void SetUp() override {
    ProgramWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    book = home() / "book";
    std::filesystem::create_directories(book);
    make_manuscript(book);
    write_text_file(book / "a.md", "## Alpha one\n\nFirst words.\n\n## Alpha two\n\nMore words.\n");
    write_text_file(book / "b.md", "## Beta one\n\nBeta words.\n\n## Beta two\n\nThe second scene of beta.\n");
    write_text_file(book / "c.md", "Gamma without scenes.\n");
  }

  // The sidebar: a window that is not among `known`, 280 px wide.
  std::optional<WindowId> find_sidebar(const std::vector<WindowId>& known) {
    std::optional<WindowId> found;
    wait_until(
        [&] {
          for (WindowId window : x().client_windows()) {
            if (std::find(known.begin(), known.end(), window) != known.end() || !x().viewable(window)) continue;
            const std::optional<WindowGeometry> geometry = x().geometry(window);
            if (geometry && geometry->width == 280) found = window;
          }
          return found.has_value();
        },
        PANEL_DEADLINE);
    return found;
  }

  // Where the sidebar belongs for the main window as it is now.
  std::optional<WindowGeometry> expected_place(WindowId main) {
    const std::optional<WindowGeometry> area = x().geometry(x().text_area(main));
    if (!area) return std::nullopt;
    return WindowGeometry{area->x + 10, area->y + 10, 280, area->height - 20};
  }

  // The page has painted something other than the paper-white of an empty
  // view: its tab row and rows are drawn.
  bool painted(WindowId sidebar) {
    const auto image = x().capture(sidebar);
    if (!image) return false;
    std::size_t dark = 0;
    for (std::uint32_t pixel : image->pixels) dark += !light(pixel);
    return dark > 200;
  }

  std::filesystem::path book;
};

TEST_F(SidebarWindow, OpensInTheCornerFollowsTheWindowAndJumpsToAnotherDocumentsScene) {
  auto window = open_on(book / "a.md");
  ASSERT_TRUE(window) << window.error();
  const std::vector<WindowId> known = x().client_windows();
  ASSERT_TRUE(x().key("ctrl+backslash"));
  const std::optional<WindowId> sidebar = find_sidebar(known);
  ASSERT_TRUE(sidebar) << x().describe_windows();
  std::optional<WindowGeometry> place = expected_place(*window);
  ASSERT_TRUE(place);
  ASSERT_TRUE(wait_until([&] { return x().geometry(*sidebar) == place; }, PANEL_DEADLINE))
      << describe(*x().geometry(*sidebar)) << " vs " << describe(*place);
  ASSERT_TRUE(wait_until([&] { return painted(*sidebar); }, PANEL_DEADLINE));

  // The window grows: the sidebar keeps to the corner and takes the height.
  const WindowGeometry before = *x().geometry(*window);
  x().move_resize(*window, WindowGeometry{before.x + 40, before.y + 20, before.width + 60, before.height - 80});
  ASSERT_TRUE(wait_until([&] {
    place = expected_place(*window);
    return place && place->height != before.height - 20 && x().geometry(*sidebar) == place;
  }, PANEL_DEADLINE)) << describe(*x().geometry(*sidebar));

  // The Structure tab. The outline lists three documents; the second scene
  // row of the second (b.md) sits below a's header and two scenes, b's own
  // header and its first scene.
  const WindowGeometry at = *x().geometry(*sidebar);
  x().click_at(at.x + 60, at.y + 15);
  const int row = 28;
  const int header = 25;
  const int y = at.y + 31 + 6 + header + 2 * row + 1 + header + row + row / 2;
  // The tab's pane may still be switching: the row is clicked until the
  // document opens.
  bool switched = false;
  for (int attempt = 0; attempt < 5 && !switched; ++attempt) {
    std::this_thread::sleep_for(700ms);
    x().click_at(at.x + 100, y);
    switched = wait_until([&] { return x().window_title(*window).find("b") == 0; }, 4000ms);
  }
  ASSERT_TRUE(switched) << x().window_title(*window) << "\n" << x().describe_windows();
  // The caret is at the second scene: typing lands before its heading text.
  ASSERT_TRUE(x().type_text("Z"));
  ASSERT_TRUE(x().key("ctrl+s"));
  ASSERT_TRUE(wait_until([&] {
    return read_file_bytes(book / "b.md").find("Z") != std::string::npos;
  })) << read_file_bytes(book / "b.md");
  const std::string saved = read_file_bytes(book / "b.md");
  EXPECT_GT(saved.find("Z"), saved.find("Beta words.")) << saved;
}

TEST_F(SidebarWindow, ADailyGoalReachesTheManuscriptAndEscapeClosesTheSidebar) {
  auto window = open_on(book / "a.md");
  ASSERT_TRUE(window) << window.error();
  const std::vector<WindowId> known = x().client_windows();
  ASSERT_TRUE(x().key("ctrl+backslash"));
  const std::optional<WindowId> sidebar = find_sidebar(known);
  ASSERT_TRUE(sidebar) << x().describe_windows();
  ASSERT_TRUE(wait_until([&] { return painted(*sidebar); }, PANEL_DEADLINE));
  const WindowGeometry at = *x().geometry(*sidebar);
  // The Goals tab, then its first field.
  x().click_at(at.x + 3 * 280 / 8 + 90, at.y + 15);
  std::this_thread::sleep_for(500ms);
  x().click_at(at.x + 100, at.y + 31 + 12 + 16 + 8 + 20 + 14);
  ASSERT_TRUE(x().key("ctrl+a"));
  ASSERT_TRUE(x().type_text("1234"));
  ASSERT_TRUE(x().key("Tab"));
  const std::filesystem::path config = book / "tessary" / "manuscript.toml";
  ASSERT_TRUE(wait_until([&] { return manuscript::read_manuscript_config(config).daily_goal_words == 1234u; },
                         PANEL_DEADLINE))
      << read_file_bytes(config);

  // Escape in the sidebar closes it; the text column returns.
  ASSERT_TRUE(x().key("Escape"));
  ASSERT_TRUE(wait_until([&] { return !x().viewable(*sidebar); }, PANEL_DEADLINE));

  // Shown again, it fades in once its page has painted again.
  ASSERT_TRUE(x().key("ctrl+backslash"));
  ASSERT_TRUE(wait_until([&] { return x().viewable(*sidebar) && painted(*sidebar); }, PANEL_DEADLINE));
}

}  // namespace
}  // namespace tessary::testing
