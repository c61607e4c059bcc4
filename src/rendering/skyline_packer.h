#pragma once
// Places rectangles in an edge × edge square without overlap: a skyline of
// segments (x, height reached, width), each new rectangle going where its
// top ends highest, then leftmost. The first rectangle of an empty packer
// lands at the origin, which the atlas's growth relies on.

#include <cstdint>
#include <optional>
#include <vector>

namespace tessary::rendering {

struct PackedPosition {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

class SkylinePacker {
 public:
  explicit SkylinePacker(std::uint32_t edge);

  // Nothing when the rectangle does not fit anywhere.
  std::optional<PackedPosition> allocate(std::uint32_t width, std::uint32_t height);

  std::uint32_t edge() const { return edge_; }

 private:
  struct Segment {
    std::uint32_t x;
    std::uint32_t y;  // the skyline's height over this segment
    std::uint32_t width;
  };

  // The top a rectangle of `width` would have if placed at segment `index`,
  // or nothing when it runs past the right edge.
  std::optional<std::uint32_t> top_at(std::size_t index, std::uint32_t width) const;

  std::uint32_t edge_;
  std::vector<Segment> skyline_;
};

}  // namespace tessary::rendering
