#pragma once
// Reading text out of a window's pixels without knowing its layout: the
// paper is the commonest colour, glyphs are pixels far from it, and a line of
// text is a band of rows holding such pixels.

#include <cstdint>
#include <optional>

#include "app_x11/x_client.h"

namespace tessary::testing {

struct RowBand {
  int top = 0;
  // One past the last row.
  int bottom = 0;
};

std::uint32_t commonest_colour(const ScreenImage& image);

// True when some channel differs by at least a third of its range: glyph ink
// on paper, not anti-aliasing noise or a tint.
bool far_from(std::uint32_t colour, std::uint32_t paper);

// The topmost band of rows that hold pixels far from `paper` (at least
// `min_pixels` of them in each row), or none.
std::optional<RowBand> first_ink_band(const ScreenImage& image, std::uint32_t paper, int min_pixels = 1);

// How many columns of `band` hold, in `after`, a pixel far from `paper`
// where `before` had one close to it: the width of ink that appeared. Both
// images are of the same window and size.
int columns_with_new_ink(const ScreenImage& before, const ScreenImage& after, RowBand band, std::uint32_t paper);

}  // namespace tessary::testing
