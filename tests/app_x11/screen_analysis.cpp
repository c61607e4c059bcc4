/*
 * Measures ink in window captures: a caller takes the commonest colour as paper, then looks for a
 * line of text or compares two captures within a band of rows. Both measurements rest on far_from,
 * so changing its threshold shifts them together.
 */
#include "app_x11/screen_analysis.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace tessary::testing {
namespace {

// A third of 255: on a paper channel of 255, 170 is far and 171 is not.
constexpr int FAR_CHANNEL_DIFFERENCE = 85;

int channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xff); }

int ink_in_row(const ScreenImage& image, int y, std::uint32_t paper) {
  int count = 0;
  for (int x = 0; x < image.width; ++x) count += far_from(image.at(x, y), paper) ? 1 : 0;
  return count;
}

}  // namespace

std::uint32_t commonest_colour(const ScreenImage& image) {
  std::unordered_map<std::uint32_t, std::size_t> counts;
  for (std::uint32_t pixel : image.pixels) ++counts[pixel];
  std::uint32_t best = 0;
  std::size_t best_count = 0;
  for (const auto& [colour, count] : counts) {
    // On a tie the map's unspecified iteration order picks the winner; an image without pixels
    // gives 0.
    if (count > best_count) {
      best = colour;
      best_count = count;
    }
  }
  return best;
}

bool far_from(std::uint32_t colour, std::uint32_t paper) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(channel(colour, shift) - channel(paper, shift)) >= FAR_CHANNEL_DIFFERENCE) return true;
  }
  return false;
}

std::optional<RowBand> first_ink_band(const ScreenImage& image, std::uint32_t paper, int min_pixels) {
  int y = 0;
  while (y < image.height && ink_in_row(image, y, paper) < min_pixels) ++y;
  if (y == image.height) return std::nullopt;
  // Row y has already qualified, so the band ends up at least one row high.
  RowBand band{y, y};
  while (band.bottom < image.height && ink_in_row(image, band.bottom, paper) >= min_pixels) ++band.bottom;
  return band;
}

int columns_with_new_ink(const ScreenImage& before, const ScreenImage& after, RowBand band, std::uint32_t paper) {
  // Differing sizes count as no new ink, which also keeps after's coordinates valid in before.
  if (before.width != after.width || before.height != after.height) return 0;
  int columns = 0;
  for (int x = 0; x < after.width; ++x) {
    for (int y = std::max(band.top, 0); y < std::min(band.bottom, after.height); ++y) {
      if (far_from(after.at(x, y), paper) && !far_from(before.at(x, y), paper)) {
        ++columns;
        // One new pixel is enough; going on would count the column again.
        break;
      }
    }
  }
  return columns;
}

}  // namespace tessary::testing
