/*
 * Moves one scroll offset by wheel input, a spring at the ends, easing and a two-stage jump. The
 * phase selects the spring or the jump, while easing has its own flag and runs in a tick only when
 * no jump does. Input methods mostly set up this state, and tick then advances the offset frame by
 * frame. The range comes from set_extent, which also pulls pending destinations back inside it.
 */
#include "fx/scroll/scroll_controller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessary::fx {
namespace {

constexpr float BAND_STIFFNESS = 0.55f;
// The unbounded position an overscroll of 200 px or more stands for.
constexpr float UNBAND_CEILING = 363636.34f;
constexpr float MAX_STEP = 0.1f;
constexpr float SPRING_STIFFNESS = 200.0f;
constexpr float SPRING_DAMPING = 24.041632f;
constexpr float SETTLE = 0.5f;
constexpr float EASE_RATE = 6.0f;

float sign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

}  // namespace

float rubber_band(float overscroll) {
  // The negated test also turns NaN into 0 and keeps zero out of the division below.
  if (!(overscroll > 0.0f)) return 0.0f;
  // e × 200 × 0.55 / (0.55 e + 200), divided through by e: the product
  // would overflow for huge e and give inf / inf.
  return MAX_OVERSCROLL * BAND_STIFFNESS / (BAND_STIFFNESS + MAX_OVERSCROLL / overscroll);
}

float rubber_unband(float shown) {
  // Solves rubber_band for its input: 200 px of overscroll shows as about 70.97, and here 70.97 ×
  // 200 / (129.03 × 0.55) gives 200 again. Without room left the quotient would be infinite or
  // negative, hence the ceiling.
  float room = (MAX_OVERSCROLL - shown) * BAND_STIFFNESS;
  if (room <= 0.0f) return UNBAND_CEILING;
  return shown * MAX_OVERSCROLL / room;
}

ScrollController::ScrollController(float content_height, float viewport_height) {
  set_extent(content_height, viewport_height);
}

// Never negative, which also keeps the bounds of the clamps built on it in order.
float ScrollController::max_offset() const { return std::max(content_height_ - viewport_height_, 0.0f); }

float ScrollController::clamp_to_range(float value) const { return std::clamp(value, 0.0f, max_offset()); }

void ScrollController::wheel(float delta, std::uint8_t /*touch_phase*/) {
  // A delta that is not finite would make the offset NaN for good.
  if (phase_ == ScrollPhase::Jump || delta == 0.0f || !std::isfinite(delta)) return;
  target_active_ = 0;
  float max = max_offset();
  // The delta applies to the unbounded position, not the shown one, so resistance grows with
  // distance. At a shown -70.97 (unbounded -200), a delta of 100 leads to -300, shown as about
  // -90.4.
  float unbounded = offset_;
  if (offset_ < 0.0f) {
    unbounded = -rubber_unband(-offset_);
  } else if (offset_ > max) {
    unbounded = max + rubber_unband(offset_ - max);
  }
  unbounded -= delta;
  if (unbounded < 0.0f) {
    offset_ = -rubber_band(-unbounded);
  } else if (unbounded > max) {
    offset_ = max + rubber_band(unbounded - max);
  } else {
    offset_ = unbounded;
  }
  if (!in_range()) {
    // Velocity is cleared only on entering the return, so further wheel events do not stop a
    // spring already moving.
    if (phase_ != ScrollPhase::RubberBandReturn) {
      velocity_ = 0.0f;
      phase_ = ScrollPhase::RubberBandReturn;
    }
  } else if (phase_ == ScrollPhase::RubberBandReturn) {
    velocity_ = 0.0f;
    phase_ = ScrollPhase::Idle;
  }
}

void ScrollController::tick(float dt) {
  dt = std::min(dt, MAX_STEP);
  if (!(dt > 0.0f)) return;
  if (phase_ == ScrollPhase::RubberBandReturn) tick_rubber_band(dt);
  // A fresh test rather than an else, so easing can start in the same tick in which the spring
  // settles.
  if (phase_ == ScrollPhase::Jump) {
    tick_jump(dt);
  } else if (target_active_ != 0) {
    tick_easing(dt);
  }
  float max = max_offset();
  offset_ = std::clamp(offset_, -MAX_OVERSCROLL, max + MAX_OVERSCROLL);
}

void ScrollController::tick_rubber_band(float dt) {
  if (in_range()) {
    velocity_ = 0.0f;
    phase_ = ScrollPhase::Idle;
    return;
  }
  float edge = offset_ < 0.0f ? 0.0f : max_offset();
  float before = offset_ - edge;
  // The velocity is updated first and then moves the offset. From 100 px above the top at rest, dt
  // = 0.01 gives a velocity of 200 and an offset of -98.
  velocity_ += dt * (-SPRING_STIFFNESS * before - SPRING_DAMPING * velocity_);
  offset_ += dt * velocity_;
  float after = offset_ - edge;
  // The damping is below critical (about 24 against 28.3), so the spring would swing past the
  // edge; reaching or crossing it ends the return.
  bool crossed = sign(after) != sign(before);
  if (crossed || (std::fabs(velocity_) < SETTLE && std::fabs(after) < SETTLE)) {
    offset_ = edge;
    velocity_ = 0.0f;
    phase_ = ScrollPhase::Idle;
  }
}

void ScrollController::tick_jump(float dt) {
  // Recomputed each tick, so a retargeted jump_to_ takes effect midway. From 0 to 5000 the view
  // glides to 500, leaps to 4500 and glides on to 5000.
  float travel = JUMP_TRAVEL * sign(jump_to_ - jump_from_);
  float elapsed = jump_elapsed_ + dt;
  float landing = clamp_to_range(jump_to_ - travel);
  constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;
  if (jump_stage_ == 0) {
    if (elapsed < JUMP_OUT_SECS) {
      offset_ = jump_from_ + travel * std::sin(QUARTER_TURN * elapsed / JUMP_OUT_SECS);
      jump_elapsed_ = elapsed;
    } else {
      // The text is faded out at this moment: the view leaps to 500 px short
      // of the destination.
      offset_ = landing;
      jump_stage_ = 1;
      jump_elapsed_ = 0.0f;
    }
    return;
  }
  if (elapsed < JUMP_IN_SECS) {
    offset_ = landing + travel * std::sin(QUARTER_TURN * elapsed / JUMP_IN_SECS);
    jump_elapsed_ = elapsed;
  } else {
    offset_ = jump_to_;
    velocity_ = 0.0f;
    phase_ = ScrollPhase::Idle;
  }
}

void ScrollController::tick_easing(float dt) {
  // The exponential step never quite arrives, so the last half pixel is snapped.
  if (std::fabs(target_ - offset_) < SETTLE) {
    offset_ = target_;
    target_active_ = 0;
    return;
  }
  // At dt = 0.1 this covers about 45% of the gap; the exponential keeps the speed independent of
  // the frame rate.
  offset_ += (1.0f - std::exp(-EASE_RATE * dt)) * (target_ - offset_);
}

void ScrollController::set_extent(float content_height, float viewport_height) {
  content_height_ = content_height;
  viewport_height_ = std::max(viewport_height, 0.0f);
  float max = max_offset();
  if (target_active_ != 0) target_ = clamp_to_range(target_);
  // A jump must land inside the text it now has, or it would end beyond the
  // end with nothing to bring it back.
  if (phase_ == ScrollPhase::Jump) jump_to_ = clamp_to_range(jump_to_);
  // The velocity test leaves an offset alone while the spring is carrying it back.
  if (offset_ > max && std::fabs(velocity_) < SETTLE) offset_ = max;
}

void ScrollController::scroll_to(float destination) {
  offset_ = clamp_to_range(destination);
  velocity_ = 0.0f;
  phase_ = ScrollPhase::Idle;
  target_active_ = 0;
}

void ScrollController::set_offset(float offset) {
  if (std::isfinite(offset)) offset_ = clamp_to_range(offset);
}

void ScrollController::follow(float destination) {
  destination = clamp_to_range(destination);
  if (std::fabs(offset_ - destination) < SETTLE) {
    target_active_ = 0;
    return;
  }
  // Otherwise tick would run the spring and the easing on the same offset.
  if (phase_ == ScrollPhase::RubberBandReturn) end_rubber_band();
  if (phase_ == ScrollPhase::Jump) {
    retarget_jump(destination);
  } else if (std::fabs(destination - offset_) > JUMP_DISTANCE) {
    start_jump(destination);
  } else {
    ease_to(destination);
  }
}

void ScrollController::end_rubber_band() {
  if (phase_ != ScrollPhase::RubberBandReturn) return;
  velocity_ = 0.0f;
  phase_ = ScrollPhase::Idle;
}

void ScrollController::start_jump(float destination) {
  target_active_ = 0;
  phase_ = ScrollPhase::Jump;
  jump_stage_ = 0;
  jump_from_ = offset_;
  jump_to_ = clamp_to_range(destination);
  jump_elapsed_ = 0.0f;
  jump_started_ = 1;
}

void ScrollController::retarget_jump(float destination) {
  if (phase_ == ScrollPhase::Jump) jump_to_ = clamp_to_range(destination);
}

void ScrollController::ease_to(float destination) {
  // The phase stays as it is, so a target set during a jump is eased to only after the jump ends.
  target_ = clamp_to_range(destination);
  target_active_ = 1;
}

void ScrollController::reset() {
  // The extent is kept; a new document's heights must come through set_extent.
  offset_ = 0.0f;
  velocity_ = 0.0f;
  phase_ = ScrollPhase::Idle;
  target_active_ = 0;
  jump_stage_ = 0;
  jump_elapsed_ = 0.0f;
  jump_started_ = 0;
}

bool ScrollController::take_jump_started() {
  bool started = jump_started_ != 0;
  jump_started_ = 0;
  return started;
}

}  // namespace tessary::fx
