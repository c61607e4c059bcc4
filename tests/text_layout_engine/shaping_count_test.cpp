// How much text the engine sends through the shaper: only paragraphs whose
// text or shaping-relevant styling changed.

#include <gtest/gtest.h>

#include "editor/rich/dispatch.h"
#include "engine_fixture.h"
#include "settings/settings_globals.h"
#include "theme/theme.h"

namespace tessary::text_layout {
namespace {

using testing::LayoutRun;

class ShapingCount : public testing::EngineTest {
 protected:
  void SetUp() override {
    std::string markdown;
    for (int index = 0; index < 30; ++index) markdown += "Paragraph " + std::to_string(index) + " of the text.\n\n";
    editor_ = testing::rich_editor(markdown, clock_);
    lay_out(*editor_, editor::EditHint::none());
    paragraphs_ = engine_.current()->paragraphs.size();
  }
  void TearDown() override {
    settings::set_text_size(saved_size_);
    theme::set_current_theme(*saved_theme_);
  }

  // Lays out with the editor's hint and answers how many paragraphs were shaped.
  std::uint64_t shaped_by(LayoutRun run = {}) {
    const std::uint64_t before = engine_.counters().paragraphs_shaped;
    const editor::EditHint hint = editor_->rich()->take_edit_hint();
    lay_out(*editor_, hint, run);
    return engine_.counters().paragraphs_shaped - before;
  }

  std::optional<editor::Editor> editor_;
  std::size_t paragraphs_ = 0;
  settings::TextSize saved_size_ = settings::text_size();
  std::shared_ptr<const theme::Theme> saved_theme_ = theme::current_theme();
};

TEST_F(ShapingCount, TypingShapesOneParagraph) {
  const std::uint64_t offset = editor_->text().line_start(10) + 4;
  editor_->rich()->set_selection({offset, offset, 0});
  editor_->rich()->type_char(U'x');
  EXPECT_EQ(shaped_by(), 1u);
  editor_->rich()->type_char(U'\n');
  EXPECT_LE(shaped_by(), 2u);
}

TEST_F(ShapingCount, RestylingShapesNothing) {
  const std::uint64_t start = editor_->text().line_start(4);
  editor_->rich()->set_selection({start, start + 9, 0});
  editor::apply_editor_action(*editor_->rich(), actions::ActionKind::ToggleHighlight, nullptr);
  EXPECT_EQ(shaped_by(), 0u);

  const std::vector<theme::Theme> themes = theme::builtin_themes();
  theme::set_current_theme(themes[1]);
  EXPECT_EQ(shaped_by(), 0u);
  // Every paragraph took the new colours all the same.
  for (const SharedParagraphLayout& paragraph : engine_.current()->paragraphs) {
    if (paragraph->cache_key != 0 && paragraph->kind.tag == document::BlockTag::Paragraph) {
      EXPECT_EQ(paragraph->paints[0].color, themes[1].text);
    }
  }
}

TEST_F(ShapingCount, RangedRestyleReplacesOnlyItsLines) {
  const SharedDocumentLayout before = engine_.current();
  editor_->rich()->take_edit_hint();
  editor_->rich()->merge_edit_hint(editor::EditHint::restyled_lines(2, 4));
  EXPECT_EQ(shaped_by(), 0u);
  const SharedDocumentLayout after = engine_.current();
  ASSERT_EQ(after->paragraphs.size(), before->paragraphs.size());
  for (std::size_t index = 0; index < after->paragraphs.size(); ++index) {
    const bool replaced = after->paragraphs[index] != before->paragraphs[index];
    EXPECT_EQ(replaced, index >= 2 && index < 4) << index;
  }
}

TEST_F(ShapingCount, FullRelayoutsShapeOnlyChangedKeys) {
  // Tag 4 and a new column width keep every cache key.
  EXPECT_EQ(shaped_by(), 0u);
  EXPECT_EQ(shaped_by({900}), 0u);
  // A new text size changes every key; going back shapes them all again,
  // since nothing older than the layout before is kept.
  std::uint64_t with_text = 0;
  for (const SharedParagraphLayout& paragraph : engine_.current()->paragraphs) with_text += paragraph->cache_key != 0;
  settings::set_text_size(settings::TextSize::Large);
  EXPECT_EQ(shaped_by(), with_text);
  settings::set_text_size(settings::TextSize::Comfortable);
  EXPECT_EQ(shaped_by(), with_text);
}

}  // namespace
}  // namespace tessary::text_layout
