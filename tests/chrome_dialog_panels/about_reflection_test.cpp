/*
 * Checks the About panel and the reflection panel at two levels. The functions that build texts
 * and pages are called directly, and the opened windows are then driven through the fake panel
 * system, which posts page messages, closes a window or makes it fail. The reflection tests also
 * watch REFLECTION_OPEN, a flag outside the fixture that has to follow the window's life exactly.
 */
#include <gtest/gtest.h>

#include "chrome/dialog_panels/about.h"
#include "chrome/dialog_panels/reflection.h"
#include "dialog_fixture.h"
#include "i18n/tables.h"

namespace tessary::chrome::dialog_panels {
namespace {

using neuro::ReflectionKind;
using testing::FakePanelSystem;

// Without a newline, find gives npos and substr takes the whole text, so a one-line file works
// too. The file is read as binary, which leaves the carriage return of a CRLF ending in place; it
// is dropped here so the result compares equal on any checkout.
std::string first_line_of(const std::filesystem::path& path) {
  const std::string text = testing_support::read_file(path);
  std::string line = text.substr(0, text.find('\n'));
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

class AboutTest : public testing_support::DialogFixture {};

TEST_F(AboutTest, TitleVersionAndCreditsInTwoBlocksEscaped) {
  const i18n::UiText& english = i18n::table_of(i18n::Language::English);
  EXPECT_EQ(about_version_text(english), "Version 1.0.0");
  EXPECT_EQ(about_credits_text(english),
            "Third-party software\n\nLiterata\n" + std::string(LITERATA_NOTICE) +
                "\nLicensed under the SIL Open Font License, Version 1.1\n\nSource Code Pro\n" +
                std::string(SOURCE_CODE_NOTICE) + "\nLicensed under the SIL Open Font License, Version 1.1\n");
  // The notices are the ones published with the embedded fonts.
  const std::filesystem::path fonts = std::filesystem::path(TESSARY_SOURCE_DIR) / "assets" / "fonts";
  // The constants are compared with the licence files in the source tree, so a changed first line
  // there has to be matched in the constant.
  EXPECT_EQ(first_line_of(fonts / "Literata-OFL.txt"), LITERATA_NOTICE);
  EXPECT_EQ(first_line_of(fonts / "SourceCode-OFL.md"), SOURCE_CODE_NOTICE);

  // The language table is const and shared, so the test alters a copy. Its heading holds an
  // ampersand and angle brackets to show that translated text is escaped as well as the notices.
  i18n::UiText odd = english;
  odd.about_third_party = "Fonts & <Friends>";
  const std::optional<std::string> page = build_about_page(odd);
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("Fonts &amp; &lt;Friends&gt;\n\nLiterata\n"), std::string::npos);
  EXPECT_NE(page->find("Adobe (http://www.adobe.com/), with Reserved Font Name &#39;Source&#39;"), std::string::npos);
  EXPECT_NE(page->find(R"(src="tessary://panel/logo.png")"), std::string::npos);
  // The link must still be real markup: escaping applies to the texts put into the page and not to
  // the page's own tags.
  EXPECT_NE(page->find(R"(<a href="https://)"), std::string::npos);
}

TEST_F(AboutTest, AModalWhosePostedTextsAreDroppedAndWhoseSizeStays) {
  ASSERT_TRUE(open_about(hosts));
  auto& about = *panels.last();
  EXPECT_TRUE(about.spec.modal);
  EXPECT_EQ(about.spec.title, "About Tessary");
  EXPECT_EQ(about.rect.width, 360);
  EXPECT_EQ(about.rect.height, 320);
  EXPECT_FALSE(panels.owner_takes_input());
  // A height of 900 would show in the rect if it were applied, and the close message would end the
  // window. Neither these nor the malformed text may have an effect, so only the window manager
  // closes this panel.
  for (const char* text : {R"({"type":"autoHeight","height":900})", R"({"type":"close"})", R"({"type":"ready"})", "{"}) {
    FakePanelSystem::post(about, text);
  }
  EXPECT_TRUE(about.exists);
  EXPECT_EQ(about.rect.width, 360);
  EXPECT_EQ(about.rect.height, 320);
  FakePanelSystem::close_from_window_manager(about);
  EXPECT_TRUE(panels.owner_takes_input());
}

// The kind is stored as a plain number, hence the cast. Each reflection starts with 412 net words,
// which is where the "412 words" expected below comes from.
neuro::SessionReflection reflection(ReflectionKind kind, std::uint32_t value = 0) {
  neuro::SessionReflection made;
  made.kind = static_cast<std::uint32_t>(kind);
  made.value = value;
  made.net_words = 412;
  return made;
}

TEST(ReflectionTexts, HeadlinesSupportLinesAndFootnotes) {
  const i18n::UiText& english = i18n::table_of(i18n::Language::English);
  // Minutes in flow take the support line when there are some; with 0 the line falls back to the
  // word count.
  neuro::SessionReflection moving = reflection(ReflectionKind::WordsMoving);
  moving.flow_minutes = 25;
  EXPECT_EQ(reflection_texts(moving, english), (ReflectionTexts{"The words were moving.", "25 minutes in flow", ""}));
  moving.flow_minutes = 0;
  EXPECT_EQ(reflection_texts(moving, english), (ReflectionTexts{"The words were moving.", "412 words", ""}));

  // A streak of 3 is spelled out while 15 stays in digits.
  EXPECT_EQ(reflection_texts(reflection(ReflectionKind::StreakRunning, 3), english).headline, "Three days running.");
  EXPECT_EQ(reflection_texts(reflection(ReflectionKind::StreakRunning, 15), english).headline, "15 days running.");
  EXPECT_EQ(reflection_texts(reflection(ReflectionKind::MarkHit), english).support, "412 words");

  // A recovery outranks words set aside: with 5 set aside and 1 recovered, the footnote speaks of
  // the recovery. With both at 0 it is empty.
  const std::tuple<std::uint64_t, std::uint64_t, std::string_view> footnotes[] = {
      {5, 1, english.reflect_recovered}, {0, 1, english.reflect_recovered},
      {2, 0, english.reflect_set_aside}, {0, 0, ""},
  };
  for (const auto& [set_aside, recovered, footnote] : footnotes) {
    neuro::SessionReflection made = reflection(ReflectionKind::StrongDay);
    made.set_aside = set_aside;
    made.recovered = recovered;
    EXPECT_EQ(reflection_texts(made, english).footnote, footnote) << set_aside << " " << recovered;
  }

  // A session that ended with fewer words than it began with shows 0 and not -30.
  neuro::SessionReflection shrunk = reflection(ReflectionKind::MarkHit);
  shrunk.net_words = -30;
  EXPECT_EQ(reflection_texts(shrunk, english).support, "0 words");
}

TEST(ReflectionTexts, OtherLanguagesUseTheirOwnCaseAndPluralRules) {
  const i18n::UiText& turkish = i18n::table_of(i18n::Language::Turkish);
  // Turkish capitalises i to the dotted İ, so plain ASCII upper-casing would give "Iki" and fail
  // here.
  EXPECT_TRUE(reflection_texts(reflection(ReflectionKind::StreakRunning, 2), turkish).headline.starts_with("İki"));
  const i18n::UiText& polish = i18n::table_of(i18n::Language::Polish);
  // Polish uses one form for 1, another for 3 and 22, and a third for 5. The expected text is
  // picked with the table's own plural_rule, so this checks that the panel follows the rule, not
  // the rule itself.
  for (const std::uint32_t words : {1u, 3u, 5u, 22u}) {
    neuro::SessionReflection made = reflection(ReflectionKind::MarkHit);
    made.net_words = static_cast<std::int32_t>(words);
    const std::string expected = i18n::replace_markers(
        polish.words_count_forms[static_cast<std::size_t>(polish.plural_rule(words))], std::to_string(words));
    EXPECT_EQ(reflection_texts(made, polish).support, expected) << words;
  }
  // If these two forms were equal, the loop could not notice a mix-up between them.
  EXPECT_NE(polish.words_count_forms[1], polish.words_count_forms[2]);
}

class ReflectionPanelTest : public testing_support::DialogFixture {
 protected:
  // The base fixture does not reset this flag, and the height test below ends with its panel still
  // open.
  void SetUp() override {
    DialogFixture::SetUp();
    REFLECTION_OPEN = false;
  }
};

TEST_F(ReflectionPanelTest, OpenFromAShowUntilTheWindowGoesByAnyRoad) {
  const ReflectionTexts texts{"A & <b>", "", ""};
  using Close = void (*)(testing::FakePanelState&);
  // The page's own close message, the window manager and a failed web process must all leave the
  // same state behind.
  const Close roads[] = {
      [](testing::FakePanelState& panel) { FakePanelSystem::post(panel, R"({"type":"close"})"); },
      [](testing::FakePanelState& panel) { FakePanelSystem::close_from_window_manager(panel); },
      [](testing::FakePanelState& panel) { FakePanelSystem::fail(panel, "web process ended"); },
  };
  // The same hosts serve every pass, so each reopening also shows that the previous road freed the
  // dialog for a new window.
  for (const Close road : roads) {
    ASSERT_TRUE(open_reflection_panel(hosts, texts));
    auto& panel = *panels.last();
    EXPECT_TRUE(REFLECTION_OPEN);
    EXPECT_TRUE(panel.spec.modal);
    EXPECT_EQ(panel.spec.title, "Tessary");
    EXPECT_NE(panel.spec.html.find(R"(<div class="headline">A &amp; &lt;b&gt;</div>)"), std::string::npos);
    road(panel);
    EXPECT_FALSE(panel.exists);
    EXPECT_FALSE(REFLECTION_OPEN);
    EXPECT_TRUE(panels.owner_takes_input());
  }
}

TEST_F(ReflectionPanelTest, AFailedShowLeavesItClosed) {
  panels.fail_next_create = "no view";
  EXPECT_FALSE(open_reflection_panel(hosts, ReflectionTexts{"x", "", ""}));
  EXPECT_FALSE(REFLECTION_OPEN);
}

TEST_F(ReflectionPanelTest, HeightsFromThePageAreClamped) {
  ASSERT_TRUE(open_reflection_panel(hosts, ReflectionTexts{"x", "", ""}));
  auto& panel = *panels.last();
  // Heights are held between 1 and 860. 2147483648 is one more than a signed 32-bit integer can
  // hold and has to end at the lower bound, not at 860.
  const std::pair<std::uint64_t, std::int32_t> cases[] = {
      {0, 1}, {150, 150}, {5000, 860}, {2147483648u, 1},
  };
  for (const auto& [reported, height] : cases) {
    FakePanelSystem::post(panel, R"({"type":"autoHeight","height":)" + std::to_string(reported) + "}");
    EXPECT_EQ(panel.calls.back(), "resize 380x" + std::to_string(height)) << reported;
  }
  // A negative height is ignored altogether instead of being raised to 1, so the number of
  // recorded calls must not grow.
  const std::size_t calls = panel.calls.size();
  for (const char* text : {"", "[", R"({"type":"themeChanged","index":1})", R"({"type":"autoHeight","height":-5})"}) {
    FakePanelSystem::post(panel, text);
  }
  EXPECT_EQ(panel.calls.size(), calls);
  EXPECT_TRUE(REFLECTION_OPEN);
}

}  // namespace
}  // namespace tessary::chrome::dialog_panels
