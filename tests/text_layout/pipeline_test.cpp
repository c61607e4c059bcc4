/*
 * Runs a table of style flag sets through run_draw_attributes and checks the glyph colour, face
 * number and copied flags that come out of it.
 */
#include "text_layout/pipeline.h"

#include <gtest/gtest.h>

namespace tessary::text_layout {
namespace {

TEST(RunDrawAttributes, FaceColourAndFlags) {
  const std::array<float, 4> base{0.1f, 0.2f, 0.3f, 0.8f};
  const std::array<float, 4> highlight{0.9f, 0.8f, 0.7f, 0.6f};
  struct Case {
    RunStyleFlags flags;
    std::array<float, 4> color;
    std::uint8_t face;
  };
  // Bold, italic and code are bits of the face, so all three give 7 and italic alone gives 2.
  // Strikethrough fades only alpha, after a highlight has replaced the colour: 0.6 * 0.35.
  const Case cases[] = {
      {{}, base, 0},
      {{.bold = true, .italic = true, .code = true}, base, 7},
      {{.highlight = true}, highlight, 0},
      {{.strikethrough = true, .highlight = true}, {0.9f, 0.8f, 0.7f, 0.6f * 0.35f}, 0},
      {{.italic = true, .strikethrough = true}, {0.1f, 0.2f, 0.3f, 0.8f * 0.35f}, 2},
  };
  for (const Case& c : cases) {
    RunDrawAttributes attributes = run_draw_attributes(c.flags, base, highlight);
    EXPECT_EQ(attributes.color, c.color);
    EXPECT_EQ(attributes.face, c.face);
    EXPECT_EQ(attributes.strikethrough, c.flags.strikethrough);
    EXPECT_EQ(attributes.highlight, c.flags.highlight);
    EXPECT_EQ(attributes.code, c.flags.code);
  }
}

}  // namespace
}  // namespace tessary::text_layout
