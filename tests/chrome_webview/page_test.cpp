/*
 * Checks how compose_page turns a template and a table of entries into a page. Each value is
 * escaped for the context its entry names, and the shared script and stylesheet are filled in
 * without an entry. A template and table that do not match give an error instead of a page, and a
 * palette adds its CSS block behind the shared styles.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chrome/webview/embedded_assets.h"
#include "chrome/webview/page.h"
#include "theme/palette.h"

namespace tessary::chrome::webview {
namespace {

// Moves on by one character after each hit, so overlapping occurrences count separately.
std::size_t count(const std::string& text, std::string_view part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

TEST(ComposePage, FillsInOnePassWithoutScanningInsertedText) {
  // TITLE and NAME carry placeholder text in their values. It must reach the page as it stands,
  // which would fail if inserted text were scanned again.
  const std::vector<FillEntry> entries = {
      {"TITLE", "{{SHARED_JS}}", FillContext::Html},
      {"NAME", "}}{{TITLE}}{{", FillContext::ScriptString},
      {"ITEMS", R"(["</script>"])", FillContext::Json},
      {"CHECKED", "checked", FillContext::ProgramMarkup},
  };
  const auto page = compose_page("<h1>{{TITLE}}</h1><input {{CHECKED}}><script>{{SHARED_JS}}\n"
                                 "var n='{{NAME}}';var items={{ITEMS}};{{SHARED_JS}}</script>{{ lower }}",
                                 entries);
  ASSERT_TRUE(page) << page.error().message;
  EXPECT_NE(page->find("<h1>{{SHARED_JS}}</h1>"), std::string::npos);
  EXPECT_NE(page->find("var n='}}{{TITLE}}{{';"), std::string::npos);
  EXPECT_NE(page->find(R"(var items=["\u003c/script>"];)"), std::string::npos);
  EXPECT_NE(page->find("<input checked>"), std::string::npos);
  // Both script placeholders are filled; the braces that are no
  // placeholder stay.
  EXPECT_EQ(count(*page, shared_js()), 2u);
  EXPECT_NE(page->find("{{ lower }}"), std::string::npos);
}

TEST(ComposePage, ATemplateAndItsTableMustAgree) {
  struct Case {
    const char* page_template;
    std::vector<FillEntry> entries;
  };
  // In order: a placeholder without an entry, an entry without a placeholder, a name listed twice,
  // and an entry that claims the built-in SHARED_JS.
  const Case cases[] = {
      {"<p>{{TITLE}}</p>", {}},
      {"<p></p>", {{"TITLE", "x", FillContext::Html}}},
      {"<p>{{TITLE}}</p>", {{"TITLE", "x", FillContext::Html}, {"TITLE", "y", FillContext::Html}}},
      {"<p>{{SHARED_JS}}</p>", {{"SHARED_JS", "x", FillContext::ProgramMarkup}}},
  };
  for (const auto& c : cases) EXPECT_FALSE(compose_page(c.page_template, c.entries)) << c.page_template;
}

TEST(ComposePage, PutsTheThemeBlockAfterTheSharedStylesheet) {
  const theme::ThemePalette palette = theme::derive_palette();
  const auto page = compose_page("<style>{{SHARED_CSS}}</style>", {}, palette);
  ASSERT_TRUE(page);
  const std::string block = theme::theme_css_block(palette);
  EXPECT_EQ(count(block, "\n"), 13u);
  EXPECT_EQ(*page, "<style>" + std::string(shared_css()) + "\n" + block + "</style>");
}

}  // namespace
}  // namespace tessary::chrome::webview
