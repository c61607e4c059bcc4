#pragma once
// What the next frame must redraw and how often frames are needed: damage
// rectangles, the full-frame flag and the frame rate the current motion asks
// for. The tick fills it; the frame decision reads it.
//
// Two kinds of request reach it. What a command or a text upload changed is
// due at once, so a keystroke's own frame never waits. What the tick's own
// motion asks for (a blinking caret, a shimmering selection, a running
// animation's full frames) waits for 1/rate since the last present; without
// that, a running animation would present as fast as the GPU can draw when
// no vertical sync holds frames back. The tick marks its requests by holding
// a MotionScope while it runs.

#include <chrono>
#include <cstdint>
#include <vector>

#include "core/clock.h"

namespace tessary::rendering {

// Document pixels: surface pixels with the scroll offset added to y.
struct DamageRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DamageRect&) const = default;
};

// More separate rectangles than this collapse into their bounding box.
inline constexpr std::size_t MAX_DAMAGE_RECTS = 8;

struct FramePacer {
  std::vector<DamageRect> damage;
  std::uint32_t rate = 0;  // frames per second; 0 idle
  bool full_frame = true;  // the first frame draws everything
  // A command or an upload asked for the pending full frame or damage: the
  // frame is due without waiting for the rate.
  bool urgent = true;

  // The next frame repaints everything, so no damage needs keeping.
  void request_full_frame() {
    full_frame = true;
    damage.clear();
    mark();
  }

  // Records one changed area. Ignored when a full frame is pending (it
  // covers everything) and for an empty or inverted rectangle; the ninth
  // separate rectangle turns the list into the bounding box of all of them.
  void add_damage_rect(const DamageRect& rect);

  // While one is alive, requests count as the tick's own motion.
  class MotionScope {
   public:
    explicit MotionScope(FramePacer& pacer) : pacer_(pacer) { ++pacer_.motion_depth_; }
    ~MotionScope() { --pacer_.motion_depth_; }
    MotionScope(const MotionScope&) = delete;
    MotionScope& operator=(const MotionScope&) = delete;

   private:
    FramePacer& pacer_;
  };
  MotionScope motion_scope() { return MotionScope(*this); }

  // `rate` = max(`rate`, at_least).
  void raise_rate(std::uint32_t at_least) { rate = rate > at_least ? rate : at_least; }

  // Whether a frame is due at once (the render loop then waits only 1 ms).
  bool due_at_once() const { return urgent && (full_frame || !damage.empty()); }

  // After a frame was drawn: nothing is pending.
  void frame_presented() {
    full_frame = false;
    urgent = false;
    damage.clear();
  }

 private:
  void mark() {
    if (motion_depth_ == 0) urgent = true;
  }
  std::uint32_t motion_depth_ = 0;
};

// Whether to present now, `now` and `last_present` being instants of the
// render loop's clock: a command's or an upload's full frame or damage at
// once; nothing without a full frame or damage; the tick's own full frame
// or damage once 1/rate has passed since the last present (at once with
// rate 0).
bool frame_due(const FramePacer& pacer, SteadyInstant now, SteadyInstant last_present);

// How long the render loop may wait before its next pass: 1 ms while a
// frame is due at once; 100 ms while nothing moves (rate 0); otherwise
// until 1/rate has passed since the last present, at least 1 ms. The tick's
// own frames wait for their rate even at 60, so a running animation never
// turns the loop into a 1 ms poll.
std::chrono::steady_clock::duration next_pass_in(const FramePacer& pacer, SteadyInstant now,
                                                 SteadyInstant last_present);

}  // namespace tessary::rendering
