// Preferences, About and the session reflection in the real program under
// Xvfb with openbox: Preferences fitting its page and recolouring the
// program from the keyboard, About as a modal whose link goes to the
// browser, and a close that waits for the reflection's Close button.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app_x11/program_window.h"
#include "app_x11/screen_analysis.h"
#include "theme/palette.h"
#include "theme/theme.h"

namespace tessary::testing {
namespace {

using namespace std::chrono_literals;

// 0xRRGGBB of a palette colour.
std::uint32_t rgb_of(const theme::Rgb& colour) {
  const std::string hex = theme::css_hex_color(colour);
  return static_cast<std::uint32_t>(std::stoul(hex.substr(1), nullptr, 16));
}

bool near(std::uint32_t a, std::uint32_t b) {
  for (const int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3) return false;
  }
  return true;
}

class DialogPanelWindows : public ProgramWindow {
 protected:
  void SetUp() override {
    ProgramWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    book = home() / "book";
    std::filesystem::create_directories(book);
    make_manuscript(book);
    write_text_file(book / "chapter.md", "The harbour lights came on one by one.\n");
  }

  void start() {
    auto window = open_on(book / "chapter.md");
    ASSERT_TRUE(window) << window.error();
    main = *window;
  }

  // The window `chord` opens, titled `title`.
  WindowId open_panel(std::string_view chord, std::string_view title) {
    const XClient::CreationMark mark = press_opening(chord);
    auto panel = x().wait_for_window(title, WAIT_DEADLINE, mark);
    EXPECT_TRUE(panel) << panel.error() << "\n" << x().describe_windows();
    return panel.value_or(WindowId{});
  }

  int height_of(WindowId window) {
    const std::optional<WindowGeometry> geometry = x().geometry(window);
    return geometry ? geometry->height : 0;
  }

  std::filesystem::path settings_file() const { return home() / ".config" / "tessary" / "settings.toml"; }

  std::filesystem::path book;
  WindowId main{};
};

TEST_F(DialogPanelWindows, PreferencesFitTheirPageAndRecolourFromTheKeyboard) {
  start();
  auto drawn = x().wait_for_capture(main, [](const ScreenImage& image) { return light(commonest_colour(image)); },
                                    WAIT_DEADLINE);
  ASSERT_TRUE(drawn) << drawn.error();
  const std::uint32_t paper_before = commonest_colour(*drawn);
  const WindowId prefs = open_panel("ctrl+comma", "Settings");
  ASSERT_NE(prefs, WindowId{});
  // The page reports its height once it has laid out: 400 wide, 200 to 860.
  ASSERT_TRUE(wait_until([&] { return height_of(prefs) != 270 && height_of(prefs) != 0; }))
      << describe(*x().geometry(prefs));
  EXPECT_EQ(x().geometry(prefs)->width, 400);
  EXPECT_GE(height_of(prefs), 200);
  EXPECT_LE(height_of(prefs), 860);

  // The theme list is the first control. Dropped down, Escape closes only
  // the list.
  ASSERT_TRUE(x().key("Tab"));
  ASSERT_TRUE(x().key("space"));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(x().key("Escape"));
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(x().viewable(prefs));

  // With the list closed, typing a theme's first letter chooses it.
  ASSERT_TRUE(x().type_text("l"));
  ASSERT_TRUE(wait_for_file_bytes(settings_file(), "active_theme = \"Lagoon\"\n")) << read_file_bytes(settings_file());
  const std::uint32_t surface = rgb_of(theme::derive_palette(*theme::builtin_theme_named("Lagoon")).surface);
  auto recoloured = x().wait_for_capture(
      prefs, [&](const ScreenImage& image) { return near(image.at(4, image.height - 4), surface); }, WAIT_DEADLINE);
  EXPECT_TRUE(recoloured) << recoloured.error();
  auto paper = x().wait_for_capture(
      main, [&](const ScreenImage& image) { return commonest_colour(image) != paper_before; },
      WAIT_DEADLINE);
  EXPECT_TRUE(paper) << paper.error() << " " << std::hex << paper_before;

  // A second Escape, with the list closed, closes the window.
  ASSERT_TRUE(x().key("Escape"));
  EXPECT_TRUE(x().wait_for_window_gone(prefs, WAIT_DEADLINE));
}

TEST_F(DialogPanelWindows, AboutIsAModalWhoseLinkGoesToTheBrowser) {
  // The desktop's browser for https addresses writes what it was given.
  const std::filesystem::path opened = home() / "opened-url.txt";
  const std::filesystem::path browser = home() / "browser.sh";
  std::filesystem::create_directories(home() / ".local" / "share" / "applications");
  std::filesystem::create_directories(home() / ".config");
  write_text_file(browser, "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.string() + "'\n");
  std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
  write_text_file(home() / ".local" / "share" / "applications" / "test-browser.desktop",
                  "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + browser.string() +
                      " %u\nMimeType=x-scheme-handler/https;\n");
  write_text_file(home() / ".config" / "mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/https=test-browser.desktop\n");
  start();
  const std::string before = read_file_bytes(book / "chapter.md");

  const XClient::CreationMark mark = x().mark_creations();
  // Help is the last menu: open File, step left to Help, then down past
  // Support to About.
  const WindowGeometry window = *x().geometry(main);
  x().click_at(window.x + 14, window.y + 12);
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(x().key("Left"));
  ASSERT_TRUE(x().key("Down"));
  ASSERT_TRUE(x().key("Down"));
  ASSERT_TRUE(x().key("Return"));
  auto about = x().wait_for_window("About Tessary", WAIT_DEADLINE, mark);
  ASSERT_TRUE(about) << about.error() << "\n" << x().describe_windows();
  const WindowGeometry frame = *x().geometry(*about);
  EXPECT_EQ(frame.width, 360);
  EXPECT_EQ(frame.height, 320);
  // The logo has loaded: the top of the page is not all one colour.
  auto logo = x().wait_for_capture(
      *about,
      [](const ScreenImage& image) {
        const std::uint32_t ground = image.at(4, 4);
        for (int y = 20; y < 90; ++y) {
          for (int x = 60; x < image.width - 60; ++x) {
            if (!near(image.at(x, y), ground)) return true;
          }
        }
        return false;
      },
      WAIT_DEADLINE);
  EXPECT_TRUE(logo) << logo.error();

  // Keys typed meanwhile do not reach the document.
  ASSERT_TRUE(x().type_text("zz"));
  ASSERT_TRUE(x().key("ctrl+s"));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(read_file_bytes(book / "chapter.md"), before);

  // The link, below the logo and the version line, opens in the browser;
  // the page stays.
  x().click_at(frame.x + frame.width / 2, frame.y + 128);
  ASSERT_TRUE(wait_until([&] { return !read_file_bytes(opened).empty(); })) << program_->log();
  EXPECT_EQ(read_file_bytes(opened), std::string(TESSARY_WEBSITE) + "/");
  EXPECT_TRUE(x().viewable(*about));

  ASSERT_TRUE(x().key("alt+F4"));
  ASSERT_TRUE(x().wait_for_window_gone(*about, WAIT_DEADLINE));
  ASSERT_TRUE(x().type_text("Typed "));
  ASSERT_TRUE(x().key("ctrl+s"));
  EXPECT_TRUE(wait_until([&] { return read_file_bytes(book / "chapter.md").find("Typed ") != std::string::npos; }));
}

TEST_F(DialogPanelWindows, AClosingSessionWaitsForTheReflectionsCloseButton) {
  write_text_file(book / "tessary" / "manuscript.toml", "daily_goal_words = 5\n");
  start();
  ASSERT_TRUE(x().key("ctrl+End"));
  ASSERT_TRUE(x().type_text(" Then the boats came home across the water and the town slept while the tide turned again "
                            "and again under the quiet moon of late summer evenings by the sea, and more words follow "
                            "here to pass the mark for sure: one two three four five six seven eight nine ten eleven."));
  ASSERT_TRUE(x().key("ctrl+s"));
  ASSERT_TRUE(wait_until([&] { return read_file_bytes(book / "chapter.md").find("eleven.") != std::string::npos; },
                         60s));
  // The session's words are counted once typing pauses.
  std::this_thread::sleep_for(2s);

  const XClient::CreationMark mark = x().mark_creations();
  ASSERT_TRUE(x().key("alt+F4"));
  auto reflection = x().wait_for_window("Tessary", WAIT_DEADLINE, mark);
  ASSERT_TRUE(reflection) << reflection.error() << "\n" << x().describe_windows();
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(program_->running());
  // The page fits the window to its content; the Close button ends it.
  ASSERT_TRUE(wait_until([&] { return height_of(*reflection) != 180; }));
  const WindowGeometry panel = *x().geometry(*reflection);
  EXPECT_EQ(panel.width, 380);
  x().click_at(panel.x + panel.width / 2, panel.y + panel.height - 42);
  auto status = program_->wait_for_exit();
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(status->success()) << status->describe();
}

}  // namespace
}  // namespace tessary::testing
