/*
 * Keeps the list of changed areas short and answers from one pending state whether to draw now and
 * how long to wait. A frame needs a full-frame request or damage; urgency or a rate of 0 then
 * skips the wait, and otherwise 1/rate must have passed since the last present.
 */
#include "rendering/frame_pacer.h"

#include <algorithm>

namespace tessary::rendering {

namespace {

bool has_area(const DamageRect& rect) { return rect.width > 0 && rect.height > 0; }

}  // namespace

void FramePacer::add_damage_rect(const DamageRect& rect) {
  // `!(x > 0)` also refuses NaN sizes, which would poison a bounding box.
  if (!has_area(rect)) return;
  // Comes before the full-frame check, so a command's damage makes an already pending full frame
  // urgent even though its rectangle is dropped.
  mark();
  if (full_frame) return;
  const bool collapse = damage.size() >= MAX_DAMAGE_RECTS;
  damage.push_back(rect);
  if (!collapse) return;
  float left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
  for (const DamageRect& each : damage) {
    if (!has_area(each)) continue;
    left = std::min(left, each.x);
    top = std::min(top, each.y);
    right = std::max(right, each.x + each.width);
    bottom = std::max(bottom, each.y + each.height);
  }
  damage.assign(1, DamageRect{left, top, right - left, bottom - top});
}

bool frame_due(const FramePacer& pacer, SteadyInstant now, SteadyInstant last_present) {
  if (!pacer.full_frame && pacer.damage.empty()) return false;
  if (pacer.urgent || pacer.rate == 0) return true;
  const auto period = std::chrono::duration<double>(1.0 / static_cast<double>(pacer.rate));
  return now - last_present >= std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
}

std::chrono::steady_clock::duration next_pass_in(const FramePacer& pacer, SteadyInstant now,
                                                 SteadyInstant last_present) {
  using std::chrono::milliseconds;
  if (pacer.due_at_once()) return milliseconds(1);
  // Nothing moves: what is still pending (a frame the surface refused) waits
  // for the next command or the next look in 100 ms.
  if (pacer.rate == 0) return milliseconds(100);
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / static_cast<double>(pacer.rate)));
  // At rate 20 the period is 50 ms: 30 ms after a present 20 ms remain, and an overdue frame gives
  // 1 ms instead of a negative wait.
  return std::max<std::chrono::steady_clock::duration>(period - (now - last_present), milliseconds(1));
}

}  // namespace tessary::rendering
