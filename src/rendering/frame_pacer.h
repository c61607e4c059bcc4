#pragma once
// What the next frame must redraw and how often frames are needed: damage
// rectangles, the full-frame flag and the frame rate the current motion asks
// for. The tick fills it; the frame decision reads it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessary::rendering {

// Document pixels: surface pixels with the scroll offset added to y.
struct DamageRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DamageRect&) const = default;
};

// More rectangles than this are kept as their bounding box: past a handful,
// one scissored pass over the union costs less than many small ones.
inline constexpr std::size_t MAX_DAMAGE_RECTS = 8;

struct FramePacer {
  std::vector<DamageRect> damage;
  std::uint32_t rate = 0;  // frames per second; 0 idle
  bool full_frame = true;  // the first frame draws everything

  // The next frame repaints everything, so no damage needs keeping.
  void request_full_frame() {
    full_frame = true;
    damage.clear();
  }

  // Marks a rectangle to redraw in the next frame. Nothing to keep while a
  // full frame is due, nor for an empty rectangle. (Kept minimal here: the
  // frame decision that reads it may grow this record.)
  void add_damage_rect(const DamageRect& rect) {
    if (full_frame || !(rect.width > 0) || !(rect.height > 0)) return;
    damage.push_back(rect);
    if (damage.size() <= MAX_DAMAGE_RECTS) return;
    float left = damage.front().x, top = damage.front().y;
    float right = left + damage.front().width, bottom = top + damage.front().height;
    for (const DamageRect& each : damage) {
      left = std::min(left, each.x);
      top = std::min(top, each.y);
      right = std::max(right, each.x + each.width);
      bottom = std::max(bottom, each.y + each.height);
    }
    damage.assign(1, DamageRect{left, top, right - left, bottom - top});
  }
};

}  // namespace tessary::rendering
