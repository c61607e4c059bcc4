/*
 * Writes theme files into a temporary folder and checks what loading, listing and choosing by name
 * make of them: defaults, rejected files, rereading by modification time, sort order and the
 * fallback to Verdant. The fixture hooks a ring buffer into the theme module's logger so that
 * tests can compare warnings as well as results. The last test needs a process whose current theme
 * is untouched, so it works in a child process and reports through the exit code.
 */
#include "theme/user_themes.h"

#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>

#include <cstdlib>
#include <memory>

#include "config/config_dir.h"
#include "core/log.h"
#include "settings/settings.h"
#include "support/temporary_folder.h"

namespace tessary::theme {
namespace {

using testing::TemporaryFolder;
using testing::write_text_file;

// Selection is left out because each test supplies its own; the closing newline lets theme_text
// put that key straight after.
constexpr std::string_view REQUIRED_COLOURS =
    "background = [0.9, 0.9, 0.9, 1.0]\n"
    "text = [0.2, 0.26, 0.24, 1.0]\n"
    "cursor = [0.1, 0.5, 0.5, 1.0]\n"
    "decoration = [0.7, 0.7, 0.7, 0.7]\n"
    "highlight_bg = [0.8, 0.7, 0.3, 1.0]\n"
    "highlight_text = [0.2, 0.2, 0.2, 1.0]\n";

// Selection is pasted in as raw TOML, so a caller can pass one colour, a list of colours or
// something invalid. Extra lines land after it, still inside the colors table.
std::string theme_text(std::string_view name, std::string_view selection, std::string_view extra = "") {
  return fmt::format("name = \"{}\"\n[colors]\n{}selection = {}\n{}", name, REQUIRED_COLOURS, selection, extra);
}

std::string stops(int count) {
  std::string list = "[";
  for (int index = 0; index < count; ++index) list += "[0.5, 0.5, 0.5, 0.6], ";
  return list + "]";
}

// Collects what the theme module logs.
class UserThemesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    // Message text only, without time or level, so that tests can match the start of a line.
    sink_->set_pattern("%v");
    log::get("tessary::theme")->sinks().push_back(sink_);
    std::filesystem::create_directory(folder_ / "themes");
  }
  // The logger outlives the test, so a sink left in it would go on collecting messages from later
  // tests.
  void TearDown() override {
    auto& sinks = log::get("tessary::theme")->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  }
  // Reading does not empty the buffer: a second call returns the earlier lines again, up to the
  // sink's capacity of 64.
  std::vector<std::string> warnings() { return sink_->last_formatted(); }
  std::filesystem::path theme_path(std::string_view file) { return folder_ / "themes" / file; }
  std::vector<std::string> names(const std::vector<Theme>& themes) {
    std::vector<std::string> result;
    for (const Theme& theme : themes) result.push_back(theme.name);
    return result;
  }

  TemporaryFolder folder_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

TEST_F(UserThemesTest, ValidFilesBecomeThemes) {
  write_text_file(theme_path("solid.theme"),
                  theme_text("Solid", "[0.1, 0.2, 0.3, 0.4]", "find_match = [1, 0, 0, 1]\nbloom_threshold = 2\n"));
  write_text_file(theme_path("seven.theme"), theme_text("Seven", stops(7)));
  std::vector<Theme> themes = load_user_themes(folder_.path());
  ASSERT_EQ(names(themes), (std::vector<std::string>{"Seven", "Solid"}));
  EXPECT_EQ(themes[0].selection.size(), 7u);
  const Theme& solid = themes[1];
  EXPECT_EQ(solid.selection, (std::vector<Rgba>{{0.1f, 0.2f, 0.3f, 0.4f}}));
  // Not set in the file: it takes red, green and blue from the text colour, 0.2, 0.26 and 0.24,
  // with an alpha of 0.12.
  EXPECT_EQ(solid.code_bg, (Rgba{0.2f, 0.26f, 0.24f, 0.12f}));
  EXPECT_EQ(solid.bloom_threshold, 2.0f);
  EXPECT_EQ(solid.spell_underline, (Rgba{2.5f, 0.15f, 0.10f, 0.85f}));
  EXPECT_EQ(solid.flow_afterglow, (Rgb{1.3f, 0.6f, 0.8f}));
  EXPECT_TRUE(warnings().empty());
}

TEST_F(UserThemesTest, BadFilesAreSkippedWithWarnings) {
  write_text_file(theme_path("empty.theme"), theme_text("Empty", "[]"));
  write_text_file(theme_path("eight.theme"), theme_text("Eight", stops(8)));
  std::string no_decoration = theme_text("NoDecoration", "[0, 0, 0, 1]");
  // The removed length includes the newline, so the whole line goes. The literal must match the
  // line in REQUIRED_COLOURS, or the cut would end in the wrong place.
  no_decoration.erase(no_decoration.find("decoration = "), std::string_view("decoration = [0.7, 0.7, 0.7, 0.7]\n").size());
  write_text_file(theme_path("no-decoration.theme"), no_decoration);
  write_text_file(theme_path("word.theme"), theme_text("Word", "'red'"));
  write_text_file(theme_path("upper.THEME"), theme_text("Upper", "[0, 0, 0, 1]"));
  write_text_file(theme_path("other.toml"), theme_text("Other", "[0, 0, 0, 1]"));

  EXPECT_TRUE(load_user_themes(folder_.path()).empty());
  std::vector<std::string> logged = warnings();
  // Matches the start and a fragment separately because the parser's own wording may stand between
  // them; an empty fragment matches any line.
  auto logged_line = [&](std::string_view start, std::string_view contains) {
    return std::any_of(logged.begin(), logged.end(), [&](const std::string& line) {
      return line.starts_with(start) && line.find(contains) != std::string::npos;
    });
  };
  EXPECT_TRUE(logged_line("selection gradient is empty", ""));
  EXPECT_TRUE(logged_line("theme " + theme_path("empty.theme").string() + " has invalid values, skipping", ""));
  EXPECT_TRUE(logged_line("selection gradient has 8 stops, max is 7", ""));
  EXPECT_TRUE(logged_line("theme " + theme_path("eight.theme").string() + " has invalid values, skipping", ""));
  EXPECT_TRUE(logged_line("failed to parse theme " + theme_path("no-decoration.theme").string() + ": ",
                          "missing field `decoration`"));
  EXPECT_TRUE(logged_line("failed to parse theme " + theme_path("word.theme").string() + ": ",
                          "data did not match any variant of untagged enum SelectionColor"));
  // Two lines each for the empty and the eight-stop file, one each for the missing field and the
  // word: 2 + 2 + 1 + 1 = 6. The files ending in .THEME and .toml are passed over without a
  // warning.
  EXPECT_EQ(logged.size(), 6u);
}

TEST_F(UserThemesTest, PositionalColours) {
  write_text_file(theme_path("array.theme"),
                  "name = 'Array'\ncolors = [[1, 1, 1, 1], [0, 0, 0, 1], [0, 0, 1, 1], [[0, 1, 0, 0.5]],"
                  " [0.5, 0.5, 0.5, 1], [1, 1, 0, 1], [0, 0, 0, 1]]\n");
  std::vector<Theme> themes = load_user_themes(folder_.path());
  ASSERT_EQ(themes.size(), 1u);
  // The fourth position is the selection, here a list with a single stop.
  EXPECT_EQ(themes[0].selection, (std::vector<Rgba>{{0, 1, 0, 0.5f}}));
  EXPECT_EQ(themes[0].code_bg, (Rgba{0, 0, 0, 0.12f}));
  EXPECT_EQ(themes[0].bloom_intensity, 0.5f);
}

TEST_F(UserThemesTest, ChangedFilesAreReadAgainUnchangedOnesAreNot) {
  std::filesystem::path path = theme_path("mine.theme");
  write_text_file(path, theme_text("First", "[0, 0, 0, 1]"));
  ASSERT_EQ(names(load_user_themes(folder_.path())), std::vector<std::string>{"First"});

  // New content with the old modification time: the cached theme stands.
  auto modified = std::filesystem::last_write_time(path);
  write_text_file(path, theme_text("Second", "[0, 0, 0, 1]"));
  // Has to follow the write, which itself moves the time. The new text is also one byte longer, so
  // a change of size alone does not cause a reread either.
  std::filesystem::last_write_time(path, modified);
  EXPECT_EQ(names(load_user_themes(folder_.path())), std::vector<std::string>{"First"});

  std::filesystem::last_write_time(path, modified + std::chrono::seconds(5));
  EXPECT_EQ(names(load_user_themes(folder_.path())), std::vector<std::string>{"Second"});

  // A file that breaks is not offered any more.
  write_text_file(path, "name = 'Broken'\n");
  std::filesystem::last_write_time(path, modified + std::chrono::seconds(10));
  EXPECT_TRUE(load_user_themes(folder_.path()).empty());
}

TEST_F(UserThemesTest, ListOrderAndStartUpChoice) {
  EXPECT_EQ(names(list_themes(folder_.path())),
            (std::vector<std::string>{"Catppuccin Frappé", "Catppuccin Latte", "Catppuccin Macchiato",
                                      "Catppuccin Mocha", "Ember", "Lagoon", "Verdant"}));
  EXPECT_EQ(names(list_themes(std::nullopt)), names(list_themes(folder_.path())));

  write_text_file(theme_path("mocha.theme"), theme_text("Catppuccin Mocha", "[0, 0, 0, 1]"));
  write_text_file(theme_path("zz.theme"), theme_text("Aardvark", "[0, 0, 0, 1]"));
  std::vector<Theme> listed = list_themes(folder_.path());
  EXPECT_EQ(names(listed), (std::vector<std::string>{"Aardvark", "Catppuccin Frappé", "Catppuccin Latte",
                                                     "Catppuccin Macchiato", "Catppuccin Mocha", "Catppuccin Mocha",
                                                     "Ember", "Lagoon", "Verdant"}));
  Theme builtin_mocha = *builtin_theme_named("Catppuccin Mocha");
  // With equal names the built-in theme is listed ahead of the user's, and resolve_active_theme
  // below picks the built-in too.
  EXPECT_EQ(listed[4], builtin_mocha);
  EXPECT_NE(listed[5], builtin_mocha);

  EXPECT_EQ(resolve_active_theme(std::nullopt, folder_.path()).name, "Verdant");
  EXPECT_EQ(resolve_active_theme("No Such Theme", folder_.path()).name, "Verdant");
  EXPECT_EQ(resolve_active_theme("Catppuccin Mocha", folder_.path()), builtin_mocha);
  EXPECT_EQ(resolve_active_theme("Aardvark", folder_.path()).name, "Aardvark");
  EXPECT_EQ(resolve_active_theme("Aardvark", std::nullopt).name, "Verdant");
}

TEST(CurrentTheme, VerdantUntilStartUpPublishesTheSettingsTheme) {
  TemporaryFolder folder;
  std::filesystem::create_directories(folder / "tessary" / "themes");
  write_text_file(folder / "tessary" / "settings.toml", "active_theme = 'Aardvark'\n");
  write_text_file(folder / "tessary" / "themes" / "a.theme", theme_text("Aardvark", "[0, 0, 0, 1]"));
  // The threadsafe style runs the test binary afresh for the child, so themes published by earlier
  // tests are not carried over into it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 only if the default was Verdant, the settings theme replaced it while
  // the older snapshot kept its value, and Aardvark heads the list. The environment variable is
  // set in the child alone.
  EXPECT_EXIT(
      {
        ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
        // The first read gives the built-in default and reads nothing.
        std::shared_ptr<const Theme> before = current_theme();
        bool builtin = before->name == "Verdant";
        publish_current_theme(settings::load_settings().active_theme, *config::CONFIG_DIR);
        bool chosen = current_theme()->name == "Aardvark" && before->name == "Verdant";
        std::vector<Theme> all = list_themes();
        bool listed = !all.empty() && all.front().name == "Aardvark";
        std::exit(builtin && chosen && listed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tessary::theme
