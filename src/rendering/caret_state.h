#pragma once
// The caret as the render thread moves and draws it: where it is shown and
// where it is going, its blink and glow, the trail a long move leaves and the
// two arcs of a move that goes with a scroll jump. Each step here is one part
// of the frame tick and works on this record alone; the tick calls them in
// its order with its time steps.

#include <array>
#include <cstdint>

#include "core/clock.h"
#include "rendering/frame_pacer.h"

namespace tessary::rendering {

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// A move longer than this (px, squared 2500) is shown at once, not animated.
inline constexpr float CARET_JUMP_DISTANCE = 50.0f;
// A jump this long or longer leaves a trail.
inline constexpr float TRAIL_MIN_LENGTH = 80.0f;
inline constexpr float TRAIL_SECS = 0.25f;
inline constexpr float JUMP_TRAIL_OUT_SECS = 0.35f;
inline constexpr float JUMP_TRAIL_IN_SECS = 0.4f;
// How far beyond the viewport edge a jump trail's arcs leave and enter.
inline constexpr float JUMP_TRAIL_OVERSHOOT = 90.0f;
// The caret stays fully visible this long after activity, then glows up.
inline constexpr float CARET_IDLE_SECS = 0.5f;
inline constexpr float GLOW_RAMP_SECS = 0.25f;
inline constexpr float BLINK_HOLD_SECS = 0.5f;
inline constexpr float BLINK_FADE_OUT_SECS = 0.1f;
inline constexpr float BLINK_FADE_IN_SECS = 0.06f;

enum class BlinkPhase : std::uint8_t { VisibleHold, FadingOut, HiddenHold, FadingIn };

struct CaretBlink {
  BlinkPhase phase = BlinkPhase::VisibleHold;
  SteadyInstant since{};  // when the hold began
  // The fade under way: from, to, duration and elapsed; the easing follows
  // from the phase (out: sin(t·π/2), in: 1 − cos(t·π/2)).
  float from = 1, to = 1, duration = 0, elapsed = 0;
};

struct CaretTrail {
  Point start, end, control;
  float start_height = 0, end_height = 0;
  float length = 0;
  std::uint64_t samples = 0;
  float elapsed = 0;
  bool active = false;
  // The rectangle damaged by the last tick, to be damaged once more.
  DamageRect last_damage;
  bool has_last_damage = false;
};

// Viewport coordinates: the old caret leaves past one edge while the text
// fades out, the new one arrives from beyond the other while it fades in.
struct JumpTrail {
  Point leave, exit, entry, arrive;
  Point control_out, control_in;
  float length_out = 0, length_in = 0;
  float caret_height = 0;
  float elapsed = 0;
  float out = JUMP_TRAIL_OUT_SECS;
  float in = JUMP_TRAIL_IN_SECS;
  bool active = false;
};

// What present draws: the caret as the last tick left it.
struct CaretVisual {
  float x = 0, y = 0;  // the bar's left and top, document px
  float alpha = 0;
  float glow = 0;
  float glow_factor = 0;
  float height = 0;
  bool operator==(const CaretVisual&) const = default;
};

struct CaretState {
  Point display, velocity;
  Point target;
  float target_height = 0;
  float display_height = 0;
  float height_velocity = 0;
  float scale = 1;  // copy of the renderer's scale factor
  bool initialised = false;
  CaretBlink blink;
  float alpha = 1;
  float glow = 0;
  float glow_factor = 0;
  SteadyInstant last_activity{};
  float column_x = 0;  // the text column's left x as the previous tick saw it
  bool has_column_x = false;

  // The caret as last damaged.
  bool drawn = false;
  CaretVisual drawn_visual;
  DamageRect drawn_rect;

  CaretTrail trail;
  JumpTrail jump_trail;
  CaretVisual visual;
};

// Caret activity (an edit, a selection change, reactivation): fully visible
// now, and the blink and idle clocks start again.
void restart_caret_blink(CaretState& caret, SteadyInstant now);

// Where the view is while the caret target changes: the scroll offset, the
// surface height, and, during a scroll jump, where the jump goes.
struct CaretView {
  float offset = 0;
  float surface_height = 0;
  bool jumping = false;
  float jump_to = 0;
};

// The caret's new target: (x, y, height) from the layout's caret position
// with the column's left x. A moved column shifts the shown caret with it.
// A first position, or a target more than 50 px away, is shown at once; then,
// unless `snapped` or this is the first position, a trail starts (a jump
// trail during a scroll jump). While drag-selecting an initialised caret only
// retargets: the stiff follow takes it there.
void set_caret_target(CaretState& caret, float x, float y, float height, float column_x, bool snapped,
                      bool drag_selecting, const CaretView& view);

// Moves the shown caret towards its target by `dt` seconds (the tick's capped
// step): the stiff follow while drag-selecting, else the accelerate-and-brake
// motion.
void step_caret_motion(CaretState& caret, float dt, bool drag_selecting);

// Alpha, glow and glow factor at `now`; blink fades advance by `dt` (capped).
void step_caret_blink(CaretState& caret, SteadyInstant now, float dt, bool inactive);

// Whether the shown caret still moves towards its target.
bool caret_moving(const CaretState& caret);

// The frame rate the caret needs now: 0 inactive; 60 moving; 30 during the
// glow ramp; 60 while a blink fades, else 0.
std::uint32_t caret_rate(const CaretState& caret, SteadyInstant now, bool inactive);

// Ages the trails by `dt` (the tick's full step) and ends them on time.
void step_caret_trails(CaretState& caret, float dt);

// The caret's damage rectangle: the bar, the 300 × scale glow square and the
// pulse ring, all centred on the bar.
DamageRect caret_rect(float x, float y, float height, float scale, float cursor_pulse);

// Damages the old and new caret when it moved, changed height or changed its
// alpha, glow or glow factor (or was not drawn yet).
void damage_caret(CaretState& caret, FramePacer& pacer, float cursor_pulse);

// Damages the trail's previous and current rectangle while it runs, and its
// last one once more when it has ended. Answers whether the trail runs.
bool damage_caret_trail(CaretState& caret, FramePacer& pacer);

// The caret as drawn this frame.
void record_caret_visual(CaretState& caret);

}  // namespace tessary::rendering
