#pragma once
// A fake of the layout engine for caret tests: fixed-width glyphs, one per
// character, and visual lines wrapped after a fixed number of characters, so
// that a test can say exactly where every glyph and line lies. The result
// obeys the same contract as a real TextLayout: lines sorted by offset, glyph
// ranges within the glyph list, at least one line, the last line ending at the
// text length, and line feeds included in the last visual line of a text line.

#include <cstddef>
#include <memory>
#include <string_view>

#include "text_layout/layout.h"

namespace tessary::testing {

struct FakeLayoutOptions {
  std::size_t wrap_column = 10;  // characters per visual line
  float glyph_width = 10;
  float line_height = 20;
  float leading = 4;
  float top = 0;  // top of the first line
  // Text lines [band_first, band_end) get glyphs; the others keep the empty
  // glyph range 0..0, as outside a real layout's band. The default is all.
  std::size_t band_first = 0;
  std::size_t band_end = static_cast<std::size_t>(-1);
};

std::shared_ptr<const text_layout::TextLayout> build_fake_layout(std::string_view text,
                                                                 const FakeLayoutOptions& options = {});

}  // namespace tessary::testing
