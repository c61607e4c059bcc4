/*
 * Packs by the lowest resulting skyline: allocate tries each segment's left edge through top_at,
 * keeps the lowest top, then rewrites the segments under the new rectangle. The segments stay
 * sorted by x, leave no gaps and together span the whole edge. A dip that a wide rectangle bridges
 * is lost, since the skyline there rises to the rectangle's end.
 */
#include "rendering/skyline_packer.h"

#include <algorithm>
#include <limits>

namespace tessary::rendering {

SkylinePacker::SkylinePacker(std::uint32_t edge) : edge_(edge), skyline_{{0, 0, edge}} {}

std::optional<std::uint32_t> SkylinePacker::top_at(std::size_t index, std::uint32_t width) const {
  const std::uint32_t x = skyline_[index].x;
  // Summed in 64 bits so that it cannot wrap. Passing this test also means the loop below finds
  // enough segments to cover the width.
  if (std::uint64_t{x} + width > edge_) return std::nullopt;
  std::uint32_t top = 0;
  std::uint32_t covered = 0;
  for (std::size_t i = index; covered < width; ++i) {
    top = std::max(top, skyline_[i].y);
    covered += skyline_[i].width;
  }
  return top;
}

std::optional<PackedPosition> SkylinePacker::allocate(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > edge_ || height > edge_) return std::nullopt;
  std::size_t best = skyline_.size();
  std::uint32_t best_top = std::numeric_limits<std::uint32_t>::max();
  for (std::size_t i = 0; i < skyline_.size(); ++i) {
    auto top = top_at(i, width);
    if (!top || std::uint64_t{*top} + height > edge_) continue;
    // Strictly less, so that on a tie the leftmost segment stays chosen.
    if (*top < best_top) {
      best_top = *top;
      best = i;
    }
  }
  if (best == skyline_.size()) return std::nullopt;

  const std::uint32_t x = skyline_[best].x;
  // In an empty packer of edge 10, a 4 by 3 rectangle turns {0, 0, 10} into {0, 3, 4} and {4, 0,
  // 6}.
  const Segment placed{x, best_top + height, width};
  // Segments wholly under the new rectangle go; one that sticks out on the
  // right is cut back to what remains visible.
  std::size_t end = best;
  while (end < skyline_.size() && skyline_[end].x + skyline_[end].width <= x + width) ++end;
  if (end < skyline_.size() && skyline_[end].x < x + width) {
    const std::uint32_t cut = x + width - skyline_[end].x;
    skyline_[end].x += cut;
    skyline_[end].width -= cut;
  }
  skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(best), skyline_.begin() + static_cast<std::ptrdiff_t>(end));
  skyline_.insert(skyline_.begin() + static_cast<std::ptrdiff_t>(best), placed);
  // Neighbours at the same height become one segment.
  for (std::size_t i = 0; i + 1 < skyline_.size();) {
    if (skyline_[i].y == skyline_[i + 1].y) {
      skyline_[i].width += skyline_[i + 1].width;
      skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else {
      ++i;
    }
  }
  return PackedPosition{x, best_top};
}

}  // namespace tessary::rendering
