// Text and offsets that reach the editors from outside: line ends made line
// feeds, and offsets clamped to the text and snapped to a character start.

#include <gtest/gtest.h>

#include "editor/shared/outside_text.h"

namespace tessary::editor {
namespace {

TEST(OutsideText, CrLfAndLoneCrBecomeLf) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"a\r\nb", "a\nb"},
      {"a\rb", "a\nb"},
      {"a\nb", "a\nb"},
      {"\r\r\n", "\n\n"},
      {"a\n\r\nb\r", "a\n\nb\n"},
      {"héllo\r\nwörld", "héllo\nwörld"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_line_ends(c.in), c.out) << c.in;
}

TEST(OutsideText, OffsetsAreClampedAndSnappedBackToACharacterStart) {
  // "a€b": the euro sign takes bytes 1 to 3.
  const Rope text("a\xE2\x82\xAC" "b");
  const struct {
    std::uint64_t offset;
    std::uint64_t snapped;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 5}, {6, 5}, {99, 5}};
  for (const auto& c : cases) EXPECT_EQ(snap_to_text(text, c.offset), c.snapped) << c.offset;
  EXPECT_EQ(snap_to_text(Rope(), 3), 0u);
}

}  // namespace
}  // namespace tessary::editor
