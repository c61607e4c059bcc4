#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cursor_nav/motions.h"
#include "support/fake_layout.h"
#include "text_layout/query.h"

namespace tessary::cursor_nav {
namespace {

using testing::build_fake_layout;
using testing::FakeLayoutOptions;
using text_layout::caret_position;
using text_layout::CaretPosition;

// The fields an editor keeps, lent to the motions as a CaretState.
struct Caret {
  Rope text;
  std::uint64_t anchor = 0;
  std::uint64_t head = 0;
  std::uint8_t affinity = 1;
  std::optional<float> preferred_x;

  explicit Caret(const std::string& content) : text(content) {}
  CaretState state() { return {text, anchor, head, affinity, preferred_x}; }
  void put(std::uint64_t at, std::uint8_t with_affinity = 1) {
    anchor = head = at;
    affinity = with_affinity;
  }
};

TEST(HorizontalMotions, CollapseASelectionToItsNearerEnd) {
  for (auto [anchor, head] : {std::pair{2, 7}, std::pair{7, 2}}) {
    Caret caret("abcdefghij");
    caret.anchor = anchor;
    caret.head = head;
    move_left(caret.state());
    EXPECT_EQ(caret.anchor, 2u);
    EXPECT_EQ(caret.head, 2u);
    caret.anchor = anchor;
    caret.head = head;
    move_right(caret.state());
    EXPECT_EQ(caret.anchor, 7u);
    EXPECT_EQ(caret.head, 7u);
  }
}

TEST(HorizontalMotions, StepByClusterAndExtendSelections) {
  // "e" + combining acute, a flag, then "x".
  Caret caret("e\u0301\U0001F1EB\U0001F1F7x");
  move_right(caret.state());
  EXPECT_EQ(caret.head, 3u);
  move_right(caret.state());
  EXPECT_EQ(caret.head, 11u);
  select_left(caret.state());
  EXPECT_EQ(caret.anchor, 11u);
  EXPECT_EQ(caret.head, 3u);
  select_right(caret.state());
  select_right(caret.state());
  EXPECT_EQ(caret.anchor, 11u);
  EXPECT_EQ(caret.head, 12u);
  // At the end nothing moves, and the sticky x survives.
  caret.put(12);
  caret.preferred_x = 40.0f;
  move_right(caret.state());
  select_right(caret.state());
  EXPECT_EQ(caret.head, 12u);
  EXPECT_EQ(caret.preferred_x, 40.0f);
  // A move forgets it.
  move_left(caret.state());
  EXPECT_EQ(caret.head, 11u);
  EXPECT_FALSE(caret.preferred_x);
  // At 0 nothing moves either.
  caret.put(0);
  caret.preferred_x = 40.0f;
  move_left(caret.state());
  select_left(caret.state());
  EXPECT_EQ(caret.head, 0u);
  EXPECT_EQ(caret.preferred_x, 40.0f);
}

// "abcdefghij" wraps after ten characters: visual lines [0, 10) and [10, 15).
TEST(HorizontalMotions, AffinityAtASoftWrap) {
  Caret caret("abcdefghijKLMNO");
  auto layout = build_fake_layout("abcdefghijKLMNO", {.wrap_column = 10});

  caret.put(11);
  move_left(caret.state());
  EXPECT_EQ(caret.head, 10u);
  EXPECT_EQ(caret.affinity, 0);
  // Drawn at the end of the upper line.
  EXPECT_EQ(caret_position(*layout, caret.head, caret.affinity), (CaretPosition{100, 2, 16}));

  caret.put(9);
  move_right(caret.state());
  EXPECT_EQ(caret.head, 10u);
  EXPECT_EQ(caret.affinity, 1);
  EXPECT_EQ(caret_position(*layout, caret.head, caret.affinity), (CaretPosition{0, 22, 16}));

  // After a line feed a leftward move lands with affinity 1.
  Caret lines("ab\ncd");
  lines.put(4);
  move_left(lines.state());
  EXPECT_EQ(lines.head, 3u);
  EXPECT_EQ(lines.affinity, 1);
}

TEST(VisualLineMotions, HomeAndEndFollowTheAffinity) {
  const std::string text = "abcdefghijKLMNO\nxyz";
  Caret caret(text);
  auto layout = build_fake_layout(text, {.wrap_column = 10});

  caret.put(10, 0);  // drawn at the end of the first visual line
  move_home(caret.state(), *layout);
  EXPECT_EQ(caret.head, 0u);
  EXPECT_EQ(caret.affinity, 1);

  caret.put(10, 1);  // at the start of the second
  move_home(caret.state(), *layout);
  EXPECT_EQ(caret.head, 10u);

  // End of a wrapped line: the caret stays drawn there.
  caret.put(3);
  caret.preferred_x = 5.0f;
  move_end(caret.state(), *layout, false);
  EXPECT_EQ(caret.head, 10u);
  EXPECT_EQ(caret.affinity, 0);
  EXPECT_FALSE(caret.preferred_x);
  move_end(caret.state(), *layout, false);
  EXPECT_EQ(caret.head, 10u);

  // End of a text line stops before its line feed.
  caret.put(12);
  move_end(caret.state(), *layout, true);
  EXPECT_EQ(caret.head, 15u);
  EXPECT_EQ(caret.affinity, 0);

  // Selections keep their anchor.
  caret.put(12);
  select_home(caret.state(), *layout);
  EXPECT_EQ(caret.anchor, 12u);
  EXPECT_EQ(caret.head, 10u);
  select_end(caret.state(), *layout, false);
  EXPECT_EQ(caret.anchor, 12u);
  EXPECT_EQ(caret.head, 15u);
}

TEST(VisualLineMotions, EndOnAnEmptyLineRecomputesAffinityWhenAsked) {
  const std::string text = "abc\n\nx";
  auto layout = build_fake_layout(text);
  Caret caret(text);
  caret.put(4);
  move_end(caret.state(), *layout, true);
  EXPECT_EQ(caret.head, 4u);
  EXPECT_EQ(caret.affinity, 1);
  caret.put(4);
  move_end(caret.state(), *layout, false);
  EXPECT_EQ(caret.affinity, 0);
}

// Three text lines: a long one, a short one, a long one (no wrapping).
class VerticalMotions : public ::testing::Test {
 protected:
  const std::string text = "0123456789abcdef\nxy\n0123456789abcdef";
  std::shared_ptr<const text_layout::TextLayout> layout = build_fake_layout(text, {.wrap_column = 20});
  Caret caret{text};
};

TEST_F(VerticalMotions, StickyXSurvivesAShortLine) {
  caret.put(14);  // x = 140
  move_down(caret.state(), *layout);
  EXPECT_EQ(caret.head, 19u);  // the end of "xy"
  EXPECT_EQ(caret.preferred_x, 140.0f);
  move_down(caret.state(), *layout);
  EXPECT_EQ(caret.head, 34u);  // column 14 again
  move_up(caret.state(), *layout);
  move_up(caret.state(), *layout);
  EXPECT_EQ(caret.head, 14u);
  EXPECT_EQ(caret.anchor, 14u);
  EXPECT_EQ(caret.affinity, 1);
}

TEST_F(VerticalMotions, AHorizontalMoveForgetsTheStickyX) {
  caret.put(14);
  move_down(caret.state(), *layout);
  move_left(caret.state());  // 18, x = 10
  move_down(caret.state(), *layout);
  EXPECT_EQ(caret.head, 21u);  // the first glyph whose midpoint lies right of 10
  EXPECT_EQ(caret.preferred_x, 10.0f);
}

TEST_F(VerticalMotions, FirstAndLastLines) {
  caret.put(5);
  move_up(caret.state(), *layout);
  EXPECT_EQ(caret.head, 0u);
  EXPECT_EQ(caret.preferred_x, 50.0f);

  caret.put(25);
  caret.preferred_x.reset();
  move_down(caret.state(), *layout);
  EXPECT_EQ(caret.head, text.size());

  caret.put(25);
  select_up(caret.state(), *layout);
  EXPECT_EQ(caret.anchor, 25u);
  EXPECT_EQ(caret.head, 19u);
  select_down(caret.state(), *layout);
  EXPECT_EQ(caret.anchor, 25u);
  EXPECT_EQ(caret.head, 25u);
}

TEST(VerticalMotionsWrapped, StartFromTheLineTheAffinityNames) {
  const std::string text = "abcdefghijKLMNOPQRSTuv";
  auto layout = build_fake_layout(text, {.wrap_column = 10});
  Caret caret(text);
  // At 10 with affinity 0 the caret is on the first visual line, at x 100.
  caret.put(10, 0);
  move_down(caret.state(), *layout);
  EXPECT_EQ(caret.head, 20u);  // no glyph right of 100: the line's end
  EXPECT_EQ(caret.affinity, 1);
  // At 10 with affinity 1 it is on the second, at x 0.
  caret.put(10, 1);
  caret.preferred_x.reset();
  move_down(caret.state(), *layout);
  EXPECT_EQ(caret.head, 20u);
  EXPECT_EQ(caret.preferred_x, 0.0f);
}

// Thirty text lines of 20 px; only lines 10 to 19 are laid out with glyphs,
// and line 14 is empty.
class PageMotions : public ::testing::Test {
 protected:
  PageMotions() {
    for (int i = 0; i < 30; ++i) {
      if (i > 0) text += '\n';
      if (i != 14) text += "line " + std::to_string(100 + i);
      starts.push_back(text.size() - (i == 14 ? 0 : 8));
    }
    caret = std::make_unique<Caret>(text);
    layout = build_fake_layout(text, {.band_first = 10, .band_end = 20});
  }
  std::string text;
  std::vector<std::uint64_t> starts;  // start offset of each text line
  std::unique_ptr<Caret> caret;
  std::shared_ptr<const text_layout::TextLayout> layout;
};

TEST_F(PageMotions, LandOnTheLineAPageAwayAtTheCaretsX) {
  caret->put(starts[16] + 3);  // y = 16 * 20 + 2, x = 30
  EXPECT_EQ(page_up_offset(caret->state(), *layout, 100), starts[11] + 3);
  EXPECT_EQ(caret->preferred_x, 30.0f);
  EXPECT_EQ(caret->head, starts[16] + 3);  // the caller places the caret
  EXPECT_EQ(page_down_offset(caret->state(), *layout, 60), starts[19] + 3);
  // A kept sticky x wins over the caret's own.
  caret->preferred_x = 55.0f;
  EXPECT_EQ(page_up_offset(caret->state(), *layout, 100), starts[11] + 6);
}

TEST_F(PageMotions, SkipLinesWithoutGlyphsTowardsTheCaret) {
  caret->put(starts[16] + 3);
  // Line 14 is empty: from below, the walk goes down to line 15.
  EXPECT_EQ(page_up_offset(caret->state(), *layout, 40), starts[15] + 3);
  // Lines above the band: the walk goes down into it.
  EXPECT_EQ(page_up_offset(caret->state(), *layout, 200), starts[10] + 3);
  // Lines below the band: the walk goes up into it.
  EXPECT_EQ(page_down_offset(caret->state(), *layout, 200), starts[19] + 3);
  // Far past the end (no upper clamp): the last line, then up into the band.
  EXPECT_EQ(page_down_offset(caret->state(), *layout, 1e6f), starts[19] + 3);
}

TEST_F(PageMotions, NearTheTopTheTargetClampsToTheFirstLine) {
  auto full = build_fake_layout(text);
  caret->put(starts[2] + 4);
  EXPECT_EQ(page_up_offset(caret->state(), *full, 500), starts[0] + 4);
}

TEST_F(PageMotions, AWalkThatLeavesTheLinesUsesTheTargetLine) {
  auto no_glyphs = build_fake_layout(text, {.band_first = 0, .band_end = 0});
  caret->put(starts[16] + 3);
  EXPECT_EQ(page_up_offset(caret->state(), *no_glyphs, 100), starts[11]);
}

TEST(EmptyLayout, VerticalGoesToZeroAndTheRestStays) {
  text_layout::TextLayout empty;
  Caret caret("abc");
  caret.put(2);
  move_home(caret.state(), empty);
  move_end(caret.state(), empty, true);
  EXPECT_EQ(caret.head, 2u);
  EXPECT_EQ(page_down_offset(caret.state(), empty, 100), 2u);
  EXPECT_FALSE(caret.preferred_x);
  move_down(caret.state(), empty);
  EXPECT_EQ(caret.head, 0u);
}

// A layout made for an older, longer text must not put the caret outside the
// text or inside a character.
TEST(StaleLayout, OffsetsAreClampedAndSnapped) {
  auto layout = build_fake_layout("abcdefgh\nijkl");
  Caret caret("ab");
  caret.put(1);
  move_end(caret.state(), *layout, false);
  EXPECT_EQ(caret.head, 2u);
  caret.put(1);
  move_down(caret.state(), *layout);
  EXPECT_EQ(caret.head, 2u);

  // Glyph offsets 3 and 5 of this layout fall inside the characters of the
  // newer text; the caret lands on the character's start.
  auto older = build_fake_layout("ab\nabcd");
  Caret multibyte("\u00e9\u00e9\u00e9\u00e9");
  multibyte.put(0);
  multibyte.preferred_x = 15.0f;
  move_down(multibyte.state(), *older);
  EXPECT_EQ(multibyte.head, 4u);
}

}  // namespace
}  // namespace tessary::cursor_nav
