/*
 * Drives the preferences both through JSON messages posted to the opened page and through the
 * functions that apply a choice. A choice is published in process-wide settings or as the current
 * theme, and written to settings.toml; theme and text size also send one command to the render
 * thread. The fixture resets the globals and deletes the configuration folder before each test,
 * which is why a missing settings file can stand for "nothing was stored".
 */
#include <gtest/gtest.h>

#include <limits>

#include "chrome/dialog_panels/prefs.h"
#include "dialog_fixture.h"
#include "support/log_capture.h"
#include "theme/palette.h"

namespace tessary::chrome::dialog_panels {
namespace {

using testing::FakePanelSystem;

// Copies differ from the built-in theme only in name, so whatever tells them apart in these tests
// must be the name.
theme::Theme named(std::string name) {
  theme::Theme entry = *theme::builtin_theme_named("Verdant");
  entry.name = std::move(name);
  return entry;
}

class PrefsTest : public testing_support::DialogFixture {
 protected:
  // Opens Preferences over the fakes with these themes; the owner's
  // recolouring is counted.
  testing::FakePanelState& open(std::vector<theme::Theme> themes) {
    // The callback counts on the fixture object itself and may run at any later message, not just
    // during this call.
    EXPECT_TRUE(open_preferences(hosts, std::move(themes), render_sender, [this] { ++recoloured; }));
    return *panels.last();
  }
  int recoloured = 0;
};

TEST(ThemeOptions, ListOrderSelectionAndEscaping) {
  const std::vector<theme::Theme> abc{named("A"), named("B"), named("C")};
  EXPECT_EQ(theme_options_html(abc, "B"), "<option>A</option><option selected>B</option><option>C</option>");
  // Names are compared by exact case, so "b" selects nothing.
  EXPECT_EQ(theme_options_html(abc, "b"), "<option>A</option><option>B</option><option>C</option>");
  const std::vector<theme::Theme> odd{named("Ink & <Paper>")};
  // The selection compares the raw names; only the output is escaped.
  EXPECT_EQ(theme_options_html(odd, "Ink & <Paper>"), "<option selected>Ink &amp; &lt;Paper&gt;</option>");
  EXPECT_EQ(theme_options_html({}, "A"), "");
}

TEST_F(PrefsTest, ThemeChoicePastTheEndChangesNothing) {
  auto& page = open({named("A"), named("B")});
  // With two themes, 2 is the first index past the end.
  FakePanelSystem::post(page, R"({"type":"themeChanged","index":2})");
  EXPECT_EQ(theme::current_theme()->name, "Verdant");
  EXPECT_FALSE(std::filesystem::exists(settings_path()));
  EXPECT_TRUE(commands().empty());
  EXPECT_TRUE(page.scripts.empty());
  EXPECT_EQ(recoloured, 0);
}

TEST_F(PrefsTest, ThemeChoiceReplacesTheThemeStoresItAndRethemesPageAndOwner) {
  // A built-in theme with its own colours is used, so that the comparison of whole themes and the
  // palette script below would expose a change in name alone.
  theme::Theme dark = theme::builtin_themes().back();
  auto& page = open({named("A"), dark});
  FakePanelSystem::post(page, R"({"type":"themeChanged","index":1})");
  EXPECT_EQ(*theme::current_theme(), dark);
  // The settings keep just the theme's name, while the current theme holds all of it.
  EXPECT_EQ(settings::load_settings().active_theme, dark.name);
  const auto sent = commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<render_thread::RefreshTheme>(sent[0]));
  ASSERT_EQ(page.scripts.size(), 1u);
  EXPECT_EQ(page.scripts[0], theme::theme_css_script(theme::derive_palette(dark)));
  EXPECT_EQ(recoloured, 1);
}

TEST_F(PrefsTest, WithTheRenderThreadGoneTheThemeIsStillStored) {
  // Assigning an empty receiver drops the real one, so the refresh command has nobody to take it.
  // The choice must still be applied and stored.
  render_receiver = {};
  const std::vector<theme::Theme> themes{named("A")};
  EXPECT_TRUE(apply_theme_choice(themes, 0, render_sender).has_value());
  EXPECT_EQ(settings::load_settings().active_theme, "A");
}

TEST_F(PrefsTest, AnUnusableSettingsFileIsKeptAsideAndTheNewOneHoldsTheChange) {
  testing_support::write_file(settings_path(), "text_size = [broken\n");
  testing::TargetLogCapture warnings("tessary::settings", "%l %v", spdlog::level::warn);
  const std::vector<theme::Theme> themes{named("A")};
  apply_theme_choice(themes, 0, render_sender);
  std::filesystem::path aside = settings_path();
  aside += ".invalid";
  EXPECT_EQ(testing_support::read_file(aside), "text_size = [broken\n");
  // The expected settings are the defaults plus the new theme: nothing is salvaged from the broken
  // file.
  settings::Settings expected;
  expected.active_theme = "A";
  EXPECT_EQ(settings::load_settings(), expected);
  EXPECT_EQ(testing_support::warning_count(warnings.lines()), 1u);
}

TEST_F(PrefsTest, TextSizeIndexesPublishStoreAndRefresh) {
  // An index past the last size falls back to Comfortable, unlike a theme index past the end,
  // which is ignored.
  const std::pair<std::size_t, settings::TextSize> cases[] = {
      {0, settings::TextSize::Comfortable},
      {1, settings::TextSize::Large},
      {2, settings::TextSize::XLarge},
      {5, settings::TextSize::Comfortable},
  };
  for (const auto& [index, size] : cases) {
    // Each case starts from a different size than the one it expects, so a call that did nothing
    // would fail. Index 5, for example, starts from XLarge.
    const settings::TextSize other =
        size == settings::TextSize::Comfortable ? settings::TextSize::XLarge : settings::TextSize::Comfortable;
    settings::Settings start;
    start.text_size = other;
    settings::publish_globals(start);
    apply_text_size(index, render_sender);
    EXPECT_EQ(settings::text_size(), size) << index;
    EXPECT_EQ(settings::load_settings().text_size, size) << index;
    // Reading the commands also empties the queue, so each pass counts only its own.
    const auto sent = commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<render_thread::RefreshTextSize>(sent[0]));
  }
}

TEST_F(PrefsTest, SceneMarksChangeTheirFlagAndAnUnknownLevelStillStores) {
  const document::SceneDetection before = settings::scene_detection();
  // Level 4 matches no flag. The negated value makes sure that a mix-up with level 1 would show.
  apply_scene_heading(4, !before.heading_1);
  EXPECT_EQ(settings::scene_detection(), before);
  // Taking the flag here lets the check at the end speak for the two later calls alone.
  EXPECT_TRUE(settings::take_scene_settings_changed());
  EXPECT_EQ(settings::load_settings().scene_detection, before);

  apply_scene_heading(1, true);
  apply_scene_divider(false);
  document::SceneDetection expected = before;
  expected.heading_1 = true;
  expected.divider = false;
  EXPECT_EQ(settings::scene_detection(), expected);
  EXPECT_EQ(settings::load_settings().scene_detection, expected);
  EXPECT_TRUE(settings::take_scene_settings_changed());
}

TEST_F(PrefsTest, ReportedHeightsAreClampedAndTheWidthStays) {
  // Heights are held between 200 and 860. The last two values exceed the signed 32-bit range and
  // have to end at the lower bound, not the upper.
  const std::pair<std::uint64_t, std::int32_t> cases[] = {
      {150, 200}, {2000, 860}, {500, 500}, {2147483648u, 200}, {4294967295u, 200},
  };
  auto& page = open({named("A")});
  for (const auto& [reported, height] : cases) {
    FakePanelSystem::post(page, R"({"type":"autoHeight","height":)" + std::to_string(reported) + "}");
    EXPECT_EQ(page.calls.back(), "resize 400x" + std::to_string(height)) << reported;
  }
}

TEST_F(PrefsTest, OpeningTwiceGivesOneWindowAndEscapeClosesIt) {
  auto& page = open({named("A")});
  // Copied before the second opening, which brings another theme list: the open window must keep
  // its page.
  const std::string html = page.spec.html;
  EXPECT_EQ(page.spec.title, "Settings");
  EXPECT_TRUE(open_preferences(hosts, {named("B")}, render_sender, {}));
  EXPECT_EQ(panels.windows().size(), 1u);
  EXPECT_EQ(page.spec.html, html);
  FakePanelSystem::post(page, R"({"type":"close"})");
  EXPECT_FALSE(page.exists);
  // The slot must be empty again, or a later opening would find the old window instead of creating
  // one.
  EXPECT_FALSE(hosts.dialog(webview::DialogSlot::PREFS_WINDOW));
}

TEST_F(PrefsTest, MalformedAndForeignTextsChangeNothing) {
  auto& page = open({named("A"), named("B")});
  const std::size_t calls = page.calls.size();
  // Besides broken JSON, these are a missing, negative or quoted index, a level of 300, and
  // messages that belong to other dialogs. A bad field makes the whole message void, so nothing is
  // clamped or defaulted.
  for (const char* text : {"", "{", "null", R"({"type":"themeChanged"})", R"({"type":"themeChanged","index":-1})",
                           R"({"type":"textSizeChanged","index":"1"})", R"({"type":"sceneHeadingChanged","level":300,"enabled":true})",
                           R"({"type":"exportManuscript"})", R"({"type":"recoverAccept"})", R"({"type":"ready"})"}) {
    FakePanelSystem::post(page, text);
  }
  EXPECT_EQ(page.calls.size(), calls);
  EXPECT_TRUE(commands().empty());
  EXPECT_FALSE(std::filesystem::exists(settings_path()));
  EXPECT_FALSE(settings::take_scene_settings_changed());
}

TEST_F(PrefsTest, ThePageShowsTheCurrentChoices) {
  settings::Settings start;
  start.text_size = settings::TextSize::XLarge;
  // The flags are given by position, so reordering the members of SceneDetection would change what
  // this page is expected to show.
  start.scene_detection = document::SceneDetection{false, true, false, true};
  settings::publish_globals(start);
  // "Verdant" is selected because the fixture made it the current theme; the settings published
  // here do not name it.
  const std::vector<theme::Theme> themes{named("A"), named("Verdant")};
  const std::optional<std::string> page = build_prefs_page(themes);
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("<option>A</option><option selected>Verdant</option>"), std::string::npos);
  EXPECT_NE(page->find(R"(data-index="2" class="active")"), std::string::npos);
  EXPECT_NE(page->find(R"(data-index="0" class="")"), std::string::npos);
  EXPECT_NE(page->find(R"(id="scene-divider" >)"), std::string::npos);
  EXPECT_NE(page->find(R"(data-level="1" checked>)"), std::string::npos);
  EXPECT_NE(page->find(R"(data-level="2" >)"), std::string::npos);
  EXPECT_EQ(page->find("{{"), std::string::npos);
}

}  // namespace
}  // namespace tessary::chrome::dialog_panels
