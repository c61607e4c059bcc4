#pragma once
// What the next frame must redraw and how often frames are needed: damage
// rectangles, the full-frame flag and the frame rate the current motion asks
// for. The tick fills it; the frame decision reads it.

#include <cstdint>
#include <vector>

namespace tessary::rendering {

// Document pixels: surface pixels with the scroll offset added to y.
struct DamageRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DamageRect&) const = default;
};

struct FramePacer {
  std::vector<DamageRect> damage;
  std::uint32_t rate = 0;  // frames per second; 0 idle
  bool full_frame = true;  // the first frame draws everything

  // The next frame repaints everything, so no damage needs keeping.
  void request_full_frame() {
    full_frame = true;
    damage.clear();
  }
};

}  // namespace tessary::rendering
