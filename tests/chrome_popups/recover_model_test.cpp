/*
 * Checks how lost passages become rows to choose from: the text is squeezed to one line and cut to
 * a short preview, while the filter searches the full passage. RecoverState::over takes passages
 * oldest first and turns them round, so row 0 is the newest. Filtering keeps indexes into that
 * order, and moving steps through the kept ones. The JSON of the rows has to carry markup and
 * broken UTF-8 without literal angle brackets or invalid bytes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chrome/popups/recover_model.h"
#include "chronicle/diff.h"

namespace tessary::chrome::popups {
namespace {

chronicle::LostPassage passage(std::string text, std::string path = "chapter.md") {
  chronicle::LostPassage lost;
  lost.text = std::move(text);
  lost.path = std::move(path);
  return lost;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so the three-byte ellipsis
// counts as one.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(RecoverPreview, CollapsesWhiteSpaceAndCutsAt89Characters) {
  // 150 characters over three lines.
  const std::string line(49, 'x');
  const std::string three = line + "\n" + line + "\n" + line;
  ASSERT_EQ(three.size(), 149u);
  // 49 letters, one space for the line break and 39 letters make 89; the ellipsis is the 90th.
  const std::string preview = recover_preview(three + "y");
  EXPECT_EQ(preview, line + " " + std::string(39, 'x') + "…");
  EXPECT_EQ(characters(preview), 90u);

  const std::string exactly(89, 'e');
  EXPECT_EQ(recover_preview(exactly), exactly);
  EXPECT_EQ(recover_preview("  \t" + exactly + " \n "), exactly);
  // Collapses to 88 + 1 + 1 = 90 characters, one too many; the cut leaves the space before the
  // ellipsis.
  EXPECT_EQ(recover_preview(std::string(88, 'e') + "  \n\n e"), std::string(88, 'e') + " " + "…");
  // Unicode white space (no-break space, line separator, ideographic space)
  // collapses like ASCII white space; other characters count one each.
  EXPECT_EQ(recover_preview("a\u00A0\u2028\u3000b  é"), "a b é");
  EXPECT_EQ(recover_preview(" \n "), "");
}

TEST(RecoverState, ListsNewestFirstAndFiltersTheWholePassage) {
  const std::string long_passage = std::string(120, 'w') + " the rain fell";
  RecoverState state = RecoverState::over({passage("Oldest rain"), passage("middle", "/m/notes.md"),
                                           passage(long_passage, "no-extension")});
  ASSERT_EQ(state.items.size(), 3u);
  EXPECT_EQ(state.items[0].source, "no-extension");
  EXPECT_EQ(state.items[1].source, "notes");
  EXPECT_EQ(state.items[2].text, "Oldest rain");

  // Trimmed, lower-cased, found beyond the preview, newest first kept.
  state.filter("  Rain  ");
  EXPECT_EQ(state.list.query, "  Rain  ");
  EXPECT_EQ(state.list.filtered, (std::vector<std::size_t>{0, 2}));
  // Steps to the second match, whose entry in filtered is 2, so item 2 is accepted.
  state.list.move(1);
  EXPECT_EQ(state.accepted(), "Oldest rain");

  state.filter("   ");
  EXPECT_EQ(state.list.filtered, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(state.list.selected, 0u);
  state.filter("nothing like it");
  EXPECT_TRUE(state.list.filtered.empty());
  EXPECT_EQ(state.accepted(), std::nullopt);
}

TEST(RecoverState, RowsHoldPreviewAndSourceOnlyAndShowMarkupLiterally) {
  const RecoverState state =
      RecoverState::over({passage("</script><b>x</b>\u2028", "a<!--b.md"), passage("bad \xff byte")});
  // The angle brackets come back after parsing, so they are escaped, not dropped; the trailing
  // U+2028 is trimmed as white space.
  const std::string json = state.rows_json();
  EXPECT_EQ(json.find('<'), std::string::npos);
  EXPECT_EQ(json.find("\u2028"), std::string::npos);
  const auto rows = nlohmann::json::parse(json);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].size(), 2u);
  EXPECT_EQ(rows[0]["preview"], "bad \uFFFD byte");
  EXPECT_EQ(rows[1]["preview"], "</script><b>x</b>");
  EXPECT_EQ(rows[1]["source"], "a<!--b");
  EXPECT_TRUE(json.starts_with("[{\"preview\":"));
}

}  // namespace
}  // namespace tessary::chrome::popups
