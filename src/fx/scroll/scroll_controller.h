#pragma once
// The vertical scroll position of the writing column, owned by the render
// thread: wheel scrolling with a rubber-band overscroll at both ends that
// springs back, easing towards a target when the caret must come into view,
// and a two-stage jump when that target is far away. Offsets are physical
// pixels from the document top to the viewport top; larger offsets scroll
// down.

#include <cstdint>

namespace tessary::fx {

// The phase byte keeps the numbers the frame code and the scrollbar know:
// the values between them belong to touchpad tracking, momentum and a snap
// spring, which this controller does not have.
enum class ScrollPhase : std::uint8_t {
  Idle = 0,
  RubberBandReturn = 5,
  Jump = 6,
};

// Overscroll the rubber band shows at most, px.
inline constexpr float MAX_OVERSCROLL = 200.0f;
// A caret target further away than this is reached by a jump, not by easing.
inline constexpr float JUMP_DISTANCE = 2400.0f;
// How far the view travels in each stage of a jump, px.
inline constexpr float JUMP_TRAVEL = 500.0f;
inline constexpr float JUMP_OUT_SECS = 0.35f;
inline constexpr float JUMP_IN_SECS = 0.4f;

// Displayed overscroll for an unbounded one (e >= 0): below 200 px for any
// finite e, 200 at infinity.
float rubber_band(float overscroll);
// The inverse of rubber_band, large but finite at 200 px and beyond.
float rubber_unband(float shown);

class ScrollController {
 public:
  ScrollController() = default;
  ScrollController(float content_height, float viewport_height);

  // A wheel movement of `delta` px, positive towards the top. Ignored during
  // a jump and for a zero or non-finite delta. The touch phase is accepted
  // for the sake of the wheel command and not used.
  void wheel(float delta, std::uint8_t touch_phase);

  // Once per frame: springs, jump and easing advance by dt seconds (at most
  // 0.1 s; nothing happens for dt <= 0).
  void tick(float dt);

  // After a text upload or a resize: the new scrollable extent. An easing
  // target and a jump destination are kept within the new range; an offset
  // left beyond the end while nothing moves snaps to the new end.
  void set_extent(float content_height, float viewport_height);

  // What keeping the caret in view asks for. `scroll_to` moves at once and
  // stops everything else; `follow` takes an animated route: it ends a
  // rubber-band return, retargets a running jump, and otherwise jumps to a
  // destination more than 2400 px away or eases towards a nearer one; within
  // 0.5 px of the offset it only stops the easing. Destinations are clamped
  // to [0, max].
  void scroll_to(float destination);
  void follow(float destination);
  void end_rubber_band();
  void start_jump(float destination);
  void retarget_jump(float destination);
  void ease_to(float destination);
  void stop_easing() { target_active_ = 0; }
  // Puts the view at `offset`, clamped to [0, max], and leaves whatever
  // moves it (velocity, phase, easing) as it is.
  void set_offset(float offset);

  // A new document: offset 0, nothing moving.
  void reset();

  // True once after a jump began; the frame code starts its wash on it.
  bool take_jump_started();

  float offset() const { return offset_; }
  float velocity() const { return velocity_; }
  ScrollPhase phase() const { return phase_; }
  bool target_active() const { return target_active_ != 0; }
  float target() const { return target_; }
  std::uint8_t jump_stage() const { return jump_stage_; }
  float jump_from() const { return jump_from_; }
  float jump_to() const { return jump_to_; }
  float jump_elapsed() const { return jump_elapsed_; }
  bool jump_started() const { return jump_started_ != 0; }
  float content_height() const { return content_height_; }
  float viewport_height() const { return viewport_height_; }
  // The largest in-range offset.
  float max_offset() const;
  bool in_range() const { return offset_ >= 0.0f && offset_ <= max_offset(); }

 private:
  float clamp_to_range(float value) const;
  void tick_rubber_band(float dt);
  void tick_jump(float dt);
  void tick_easing(float dt);

  std::uint32_t target_active_ = 0;
  float target_ = 0.0f;
  ScrollPhase phase_ = ScrollPhase::Idle;
  std::uint8_t jump_stage_ = 0;
  float jump_from_ = 0.0f;
  float jump_to_ = 0.0f;
  float jump_elapsed_ = 0.0f;
  float offset_ = 0.0f;
  float velocity_ = 0.0f;
  float content_height_ = 0.0f;
  float viewport_height_ = 0.0f;
  std::uint8_t jump_started_ = 0;
};

// The frame code's per-frame call.
inline void tick_scroll_physics(ScrollController& controller, float dt) { controller.tick(dt); }

}  // namespace tessary::fx
