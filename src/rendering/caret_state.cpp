/*
 * Moves and fades the caret tick by tick, with its whole state in one CaretState record. A new
 * target either leaves the shown caret to travel there or puts it there at once and may start a
 * trail. The motion and blink steps then bring position, height, alpha and glow up to date, and
 * the trail step ages the trails. The damage functions compare that result with what they last
 * handed to the pacer, so they belong after the steps.
 */
#include "rendering/caret_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessary::rendering {

namespace {

constexpr float HALF_PI = std::numbers::pi_v<float> / 2;
constexpr float STIFF_FOLLOW_OMEGA = 80.0f;
constexpr float CARET_ACCELERATION = 3000.0f;  // px/s², times k
constexpr float CARET_TOP_SPEED = 1200.0f;     // px/s, times k²
constexpr float CARET_SLOW_DISTANCE = 30.0f;   // px, times the scale: beyond it k grows
constexpr float TRAIL_BEND = 0.15f;
constexpr float JUMP_TRAIL_BEND = 0.13f;
constexpr float JUMP_TRAIL_MAX_BEND = 80.0f;

float seconds(SteadyInstant later, SteadyInstant earlier) {
  return std::chrono::duration<float>(later - earlier).count();
}

float length(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The midpoint moved sideways by `bend`, to the side of the page's top
// (negative y); a vertical segment bends to the left.
Point bent_midpoint(Point a, Point b, float bend) {
  const float len = length(a, b);
  Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  // Two equal points have no direction to bend from, and the division below would be by zero; the
  // plain midpoint is the answer then.
  if (!(len > 0)) return mid;
  Point normal{-(b.y - a.y) / len, (b.x - a.x) / len};
  // From (0, 0) to (100, 0) the normal comes out as (0, 1) and is turned to (0, -1), so a bend of
  // 15 gives (50, -15).
  if (normal.y > 0 || (normal.y == 0 && normal.x > 0)) normal = {-normal.x, -normal.y};
  return {mid.x + normal.x * bend, mid.y + normal.y * bend};
}

// Where the segment from `from` to `to` crosses the horizontal line at y.
Point crossing_at(Point from, Point to, float y) {
  // Both callers have checked that the ends lie strictly on opposite sides of y, so the divisor is
  // not zero and t lies between 0 and 1.
  const float t = (y - from.y) / (to.y - from.y);
  return {from.x + (to.x - from.x) * t, y};
}

void start_trail(CaretState& caret, Point from, float from_height, Point to, float to_height, const CaretView& view) {
  const float top = view.offset;
  const float bottom = view.offset + view.surface_height;
  // A start outside the viewport is brought to the edge the caret comes
  // through, so the trail is seen over its whole length.
  if (to.y > from.y && from.y < top && to.y > top) from = crossing_at(from, to, top);
  // The same for a move upwards. With the bottom edge at 1800, a move from y 2200 to 1400 gives t
  // = 0.5, so the trail starts halfway along.
  if (to.y < from.y && from.y > bottom && to.y < bottom) from = crossing_at(from, to, bottom);
  const float len = length(from, to);
  // The length is taken after the start was brought to the edge, so a long move with a short
  // visible part leaves no trail. A trail already running then goes on untouched.
  if (!(len >= TRAIL_MIN_LENGTH)) return;
  CaretTrail& trail = caret.trail;
  trail.start = from;
  trail.end = to;
  trail.control = bent_midpoint(from, to, TRAIL_BEND * len);
  trail.start_height = from_height;
  trail.end_height = to_height;
  trail.length = len;
  // About one sample per 10 px: 80 px gives 8, 500 px gives 48, and from 1000 px on it stays at
  // 96.
  trail.samples = static_cast<std::uint64_t>(std::clamp(std::round(0.096f * len), 4.0f, 96.0f));
  // last_damage is kept on purpose: if an earlier trail was still shown, the next
  // damage_caret_trail has to damage its rectangle too.
  trail.elapsed = 0;
  trail.active = true;
}

void start_jump_trail(CaretState& caret, Point from, Point to, float height, const CaretView& view) {
  // Viewport coordinates: the old caret at today's offset, the new one at
  // the jump's destination.
  const Point leave{from.x, from.y - view.offset};
  const Point arrive{to.x, to.y - view.jump_to};
  const bool down = view.jump_to >= view.offset;
  const float h = view.surface_height;
  // Moving down in a view 800 px high, the old caret leaves towards y 890 and the new one comes in
  // from y -90; moving up swaps the two edges.
  const float out_edge = down ? h + JUMP_TRAIL_OVERSHOOT : -JUMP_TRAIL_OVERSHOOT;
  const float in_edge = down ? -JUMP_TRAIL_OVERSHOOT : h + JUMP_TRAIL_OVERSHOOT;
  JumpTrail& jump = caret.jump_trail;
  jump.leave = leave;
  jump.exit = {leave.x, out_edge};
  jump.entry = {arrive.x, in_edge};
  jump.arrive = arrive;
  jump.length_out = length(jump.leave, jump.exit);
  jump.length_in = length(jump.entry, jump.arrive);
  // Both arcs run between points of equal x, so both bend to the left. The bend grows with the
  // length until it meets its limit at about 615 px (80 / 0.13).
  jump.control_out =
      bent_midpoint(jump.leave, jump.exit, std::min(JUMP_TRAIL_BEND * jump.length_out, JUMP_TRAIL_MAX_BEND));
  jump.control_in =
      bent_midpoint(jump.entry, jump.arrive, std::min(JUMP_TRAIL_BEND * jump.length_in, JUMP_TRAIL_MAX_BEND));
  jump.caret_height = height;
  jump.elapsed = 0;
  jump.out = JUMP_TRAIL_OUT_SECS;
  jump.in = JUMP_TRAIL_IN_SECS;
  jump.active = true;
}

// One axis of the stiff follow (critically damped, smooth-damp form).
void smooth_damp(float& current, float& velocity, float target, float dt) {
  const float x = STIFF_FOLLOW_OMEGA * dt;
  // e stands in for exp(-x) and stays between 0 and 1 for a dt of zero or more, so a long step
  // cannot blow up. From rest at dt = 1/60, x is 1.33 and e about 0.27, which leaves about 62 % of
  // the distance.
  const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + STIFF_FOLLOW_OMEGA * change) * dt;
  velocity = (velocity - STIFF_FOLLOW_OMEGA * temp) * e;
  const float next = target + (change + temp) * e;
  // Past the target: stop on it.
  if ((target - current > 0) == (next > target)) {
    current = target;
    velocity = 0;
  } else {
    current = next;
  }
}

// The accelerate-and-brake step over `dims` dimensions (1 for the height, 2
// for the position), snapping under the given thresholds.
template <std::size_t N>
void approach(std::array<float*, N> value, std::array<float*, N> velocity, std::array<float, N> target, float dt,
              float scale, float snap_distance, float snap_speed) {
  // Distance and speed are taken over the N dimensions together, so a slanting move follows one
  // line instead of finishing one axis before the other.
  float distance = 0, speed = 0;
  for (std::size_t i = 0; i < N; ++i) {
    distance += (target[i] - *value[i]) * (target[i] - *value[i]);
    speed += *velocity[i] * *velocity[i];
  }
  distance = std::sqrt(distance);
  speed = std::sqrt(speed);
  auto snap = [&] {
    for (std::size_t i = 0; i < N; ++i) {
      *value[i] = target[i];
      *velocity[i] = 0;
    }
  };
  if (distance == 0 && speed == 0) return;
  // The second test also keeps the division by distance below away from zero, whatever the speed.
  if ((speed < snap_speed && distance < snap_distance) || distance < 1e-6f) return snap();
  // k makes far targets quicker to reach. At scale 1 and 90 px, k is 3, the acceleration 9000
  // px/s² and the top speed 10800 px/s.
  const float k = std::max(distance / (CARET_SLOW_DISTANCE * scale), 1.0f);
  const float a = CARET_ACCELERATION * k;
  // The square root is the highest speed from which this acceleration can still brake to rest at
  // the target: about 1273 px/s for 9000 px/s² and 90 px.
  const float desired = std::min(CARET_TOP_SPEED * k * k, std::sqrt(2 * a * distance));
  std::array<float, N> change{};
  float change_length = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const float wanted = (target[i] - *value[i]) / distance * desired;
    change[i] = wanted - *velocity[i];
    change_length += change[i] * change[i];
  }
  change_length = std::sqrt(change_length);
  const float allowed = a * dt;
  // The change of velocity is shortened as a vector, which keeps its direction. 9000 px/s² allows
  // 150 px/s in a step of 1/60 s.
  const float factor = change_length > allowed ? allowed / change_length : 1.0f;
  float before_dot_after = 0;
  for (std::size_t i = 0; i < N; ++i) {
    *velocity[i] += change[i] * factor;
    const float before = target[i] - *value[i];
    *value[i] += *velocity[i] * dt;
    before_dot_after += before * (target[i] - *value[i]);
  }
  // The way to the target before and after the step point apart once the step has passed it, and
  // their product is zero when it landed on it. Stopping here prevents swinging back and forth.
  if (before_dot_after <= 0) snap();
}

float blink_ease(BlinkPhase phase, float t) {
  // Both curves run from 0 to 1. Halfway through, the fade-out has covered 0.71 of its way and the
  // fade-in 0.29, so alpha is about 0.29 in both.
  return phase == BlinkPhase::FadingOut ? std::sin(t * HALF_PI) : 1 - std::cos(t * HALF_PI);
}

void start_fade(CaretBlink& blink, BlinkPhase phase, float from, float to, float duration) {
  blink.phase = phase;
  blink.from = from;
  blink.to = to;
  blink.duration = duration;
  blink.elapsed = 0;
}

void grow(DamageRect& rect, float by) {
  rect.x -= by;
  rect.y -= by;
  rect.width += 2 * by;
  rect.height += 2 * by;
}

// The list must hold at least one point, since the first one seeds the bounds.
DamageRect bounds_of(std::initializer_list<Point> points) {
  float left = points.begin()->x, right = left, top = points.begin()->y, bottom = top;
  for (Point p : points) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace

void restart_caret_blink(CaretState& caret, SteadyInstant now) {
  // The hold and the idle time start at the same instant. As both last 0.5 s, the first fade-out
  // starts as soon as the idle time is over.
  caret.blink = CaretBlink{BlinkPhase::VisibleHold, now};
  caret.alpha = 1;
  caret.last_activity = now;
}

void set_caret_target(CaretState& caret, float x, float y, float height, float column_x, bool snapped,
                      bool drag_selecting, const CaretView& view) {
  // The column moved (a resize, the sidebar): the caret moves with it, not
  // towards it.
  if (caret.has_column_x && column_x != caret.column_x && caret.initialised) {
    // The target moves too, before old_target is read below, so a column shift does not count
    // towards the jump distance. If the column goes from 100 to 300 and x stays 40, both targets
    // are 340 and nothing jumps.
    const float shift = column_x - caret.column_x;
    caret.display.x += shift;
    caret.target.x += shift;
  }
  caret.column_x = column_x;
  caret.has_column_x = true;

  const Point old_target = caret.target;
  const Point new_target{x + column_x, y};
  caret.target = new_target;
  caret.target_height = height;
  if (caret.initialised && drag_selecting) return;
  const float dx = new_target.x - old_target.x;
  const float dy = new_target.y - old_target.y;
  // The distance is measured between targets, not from the shown caret, which may still be on its
  // way. A move of exactly 50 px, such as 30 by 40, is still animated.
  if (caret.initialised && dx * dx + dy * dy <= CARET_JUMP_DISTANCE * CARET_JUMP_DISTANCE) return;

  const bool was_initialised = caret.initialised;
  // Centre and height are read before display is overwritten, as the trail starts where the caret
  // was shown. The bar's centre lies one scale to the right of its left edge.
  const Point old_centre{caret.display.x + caret.scale, caret.display.y + caret.display_height / 2};
  const float old_height = caret.display_height;
  caret.display = new_target;
  caret.velocity = {};
  caret.display_height = height;
  caret.height_velocity = 0;
  caret.initialised = true;
  if (!was_initialised || snapped) return;
  const Point new_centre{new_target.x + caret.scale, new_target.y + height / 2};
  if (view.jumping) {
    start_jump_trail(caret, old_centre, new_centre, height, view);
  } else {
    start_trail(caret, old_centre, old_height, new_centre, height, view);
  }
}

void step_caret_motion(CaretState& caret, float dt, bool drag_selecting) {
  if (drag_selecting) {
    // With no time step smooth_damp would not bring the caret any closer, so it is put on the
    // target directly.
    if (!(dt > 0)) {
      caret.display = caret.target;
      caret.velocity = {};
      caret.display_height = caret.target_height;
      caret.height_velocity = 0;
      return;
    }
    smooth_damp(caret.display.x, caret.velocity.x, caret.target.x, dt);
    smooth_damp(caret.display.y, caret.velocity.y, caret.target.y, dt);
    smooth_damp(caret.display_height, caret.height_velocity, caret.target_height, dt);
    return;
  }
  // A caret at rest within 5 px of its target snaps there in one step; the height does so within
  // 0.5 px.
  approach<2>({&caret.display.x, &caret.display.y}, {&caret.velocity.x, &caret.velocity.y},
              {caret.target.x, caret.target.y}, dt, caret.scale, 5.0f, 0.5f);
  approach<1>({&caret.display_height}, {&caret.height_velocity}, {caret.target_height}, dt, caret.scale, 0.5f, 5.0f);
}

void step_caret_blink(CaretState& caret, SteadyInstant now, float dt, bool inactive) {
  // Phase and clocks stay as they are here, so restart_caret_blink is what gives a fresh, visible
  // start afterwards.
  if (inactive) {
    caret.alpha = 0;
    caret.glow = 0;
    caret.glow_factor = 0;
    return;
  }
  const float idle = seconds(now, caret.last_activity);
  CaretBlink& blink = caret.blink;
  if (idle < CARET_IDLE_SECS) {
    caret.alpha = 1;
  } else {
    switch (blink.phase) {
      case BlinkPhase::VisibleHold:
        caret.alpha = 1;
        // Alpha keeps the hold's value in this tick; the fade advances from the next one.
        if (seconds(now, blink.since) >= BLINK_HOLD_SECS) start_fade(blink, BlinkPhase::FadingOut, 1, 0, BLINK_FADE_OUT_SECS);
        break;
      case BlinkPhase::HiddenHold:
        caret.alpha = 0;
        if (seconds(now, blink.since) >= BLINK_HOLD_SECS) start_fade(blink, BlinkPhase::FadingIn, 0, 1, BLINK_FADE_IN_SECS);
        break;
      case BlinkPhase::FadingOut:
      case BlinkPhase::FadingIn: {
        blink.elapsed += std::max(dt, 0.0f);
        // start_fade has set a duration above zero before either fading phase is entered, so the
        // division holds.
        const float t = std::min(blink.elapsed / blink.duration, 1.0f);
        caret.alpha = blink.from + (blink.to - blink.from) * blink_ease(blink.phase, t);
        if (t >= 1) {
          // The end value is set exactly, free of the easing's rounding. The next hold counts from
          // this tick, not from the moment the fade was due to end.
          caret.alpha = blink.to;
          blink.phase = blink.phase == BlinkPhase::FadingOut ? BlinkPhase::HiddenHold : BlinkPhase::VisibleHold;
          blink.since = now;
        }
        break;
      }
    }
  }
  // Halfway up the ramp, at 0.625 s idle, the factor is 0.3 + 0.35 = 0.65, and at full alpha the
  // glow is about 0.19. At alpha 0 a glow of 0.08 remains.
  caret.glow_factor =
      idle < CARET_IDLE_SECS ? 0.3f : 0.3f + 0.7f * std::min((idle - CARET_IDLE_SECS) / GLOW_RAMP_SECS, 1.0f);
  caret.glow = 0.08f + 0.17f * caret.alpha * caret.glow_factor;
}

bool caret_moving(const CaretState& caret) {
  const float dx = caret.target.x - caret.display.x, dy = caret.target.y - caret.display.y;
  const float vx = caret.velocity.x, vy = caret.velocity.y;
  // The limits on the sums are squares: half a pixel and 5 px/s.
  return dx * dx + dy * dy > 0.25f || vx * vx + vy * vy > 25.0f ||
         std::fabs(caret.target_height - caret.display_height) > 0.5f || std::fabs(caret.height_velocity) > 5.0f;
}

std::uint32_t caret_rate(const CaretState& caret, SteadyInstant now, bool inactive) {
  if (inactive) return 0;
  if (caret_moving(caret)) return 60;
  const float idle = seconds(now, caret.last_activity);
  // This comes before the phase test, so a first fade-out that falls within the ramp runs at 30,
  // not 60. In a hold the answer is 0, although step_caret_blink notices the hold's end only when
  // it is called.
  if (idle >= CARET_IDLE_SECS && idle < CARET_IDLE_SECS + GLOW_RAMP_SECS) return 30;
  const BlinkPhase phase = caret.blink.phase;
  return phase == BlinkPhase::FadingOut || phase == BlinkPhase::FadingIn ? 60 : 0;
}

void step_caret_trails(CaretState& caret, float dt) {
  if (caret.trail.active) {
    caret.trail.elapsed += dt;
    // The last damaged rectangle stays recorded, so that damage_caret_trail can still clear the
    // trail from the window.
    if (caret.trail.elapsed >= TRAIL_SECS) caret.trail.active = false;
  }
  JumpTrail& jump = caret.jump_trail;
  if (jump.active) {
    jump.elapsed += dt;
    if (jump.elapsed >= jump.out + jump.in) jump.active = false;
  }
}

DamageRect caret_rect(float x, float y, float height, float scale, float cursor_pulse) {
  const float cx = x + scale;
  const float cy = y + height / 2;
  const float glow_half = 150.0f * scale;
  // The ring outgrows the glow once the pulse is above 2.75; below that a 20 px bar at scale 1
  // gives a 300 by 300 square.
  const float ring_half = 40.0f * (1 + cursor_pulse) * scale;
  const float half_width = std::max({scale, glow_half, ring_half});
  const float half_height = std::max({height / 2, glow_half, ring_half});
  return {cx - half_width, cy - half_height, 2 * half_width, 2 * half_height};
}

void damage_caret(CaretState& caret, FramePacer& pacer, float cursor_pulse) {
  const CaretVisual now{caret.display.x, caret.display.y, caret.alpha, caret.glow, caret.glow_factor,
                        caret.display_height};
  const CaretVisual& was = caret.drawn_visual;
  // The comparison is with the caret as last damaged, not with the previous tick, so slow changes
  // add up until they pass a limit and are not lost.
  const bool changed = !caret.drawn || std::fabs(now.x - was.x) > 0.25f || std::fabs(now.y - was.y) > 0.25f ||
                       std::fabs(now.height - was.height) > 0.25f || std::fabs(now.alpha - was.alpha) > 1e-4f ||
                       std::fabs(now.glow - was.glow) > 1e-4f || std::fabs(now.glow_factor - was.glow_factor) > 1e-4f;
  if (!changed) return;
  const DamageRect rect = caret_rect(now.x, now.y, now.height, caret.scale, cursor_pulse);
  // The stored rectangle is used because scale and pulse may have been different when the old
  // caret was damaged.
  if (caret.drawn) pacer.add_damage_rect(caret.drawn_rect);
  pacer.add_damage_rect(rect);
  caret.drawn = true;
  caret.drawn_visual = now;
  caret.drawn_rect = rect;
}

bool damage_caret_trail(CaretState& caret, FramePacer& pacer) {
  CaretTrail& trail = caret.trail;
  if (!trail.active) {
    if (trail.has_last_damage) pacer.add_damage_rect(trail.last_damage);
    trail.has_last_damage = false;
    return false;
  }
  DamageRect rect = bounds_of({trail.start, trail.end, trail.control});
  const float reach = std::clamp((trail.length - TRAIL_MIN_LENGTH) / 320.0f, 0.0f, 1.0f);
  // A level trail has a box no higher than its bend, so the box grows by half the taller caret or
  // by the second margin, if larger. For 240 px at scale 1, reach is 0.5 and that margin 9 px;
  // carets 20 px high make it 10.
  grow(rect, std::max(std::max(trail.start_height, trail.end_height) / 2, (4 + 10 * reach) * caret.scale));
  if (trail.has_last_damage) pacer.add_damage_rect(trail.last_damage);
  pacer.add_damage_rect(rect);
  trail.last_damage = rect;
  trail.has_last_damage = true;
  return true;
}

void record_caret_visual(CaretState& caret) {
  // Unlike drawn_visual, this also takes changes too small to be damaged.
  caret.visual = {caret.display.x, caret.display.y, caret.alpha, caret.glow, caret.glow_factor,
                  caret.display_height};
}

}  // namespace tessary::rendering
