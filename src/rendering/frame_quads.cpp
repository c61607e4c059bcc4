/*
 * Turns animation state and damage into what a frame draws with: fade weights, shader parameters,
 * trail dots and pixel rectangles. The functions keep no state; each result follows from the
 * arguments, and dots go into the caller's vertex and index lists. The caret's jump and its trail
 * share current_jump_segment, ease_jump and quadratic_bezier, so the dots lie on the path the
 * caret takes. For partial redraws, partial_frame merges the damage into one box and derives a
 * scene and a wider bloom rectangle, and bloom_level_scissor scales such a bloom rectangle down to
 * one level.
 */
#include "rendering/frame_quads.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessary::rendering {

namespace {

constexpr float HALF_PI = std::numbers::pi_v<float> / 2;
// A trail dot lives this long after the caret passed its place.
constexpr float TRAIL_DOT_SECS = 0.15f;
constexpr float JUMP_DOT_SECS = 0.16f;
// The trail is drawn behind the caret over this long.
constexpr float TRAIL_SPREAD_SECS = 0.1f;
constexpr float PULSE_RISE_SECS = 0.12f;
constexpr float PULSE_FALL_SECS = 0.8f;
constexpr float PULSE_PEAK = 0.6f;

// Both halves meet at t = 0.5 with the value 0.5, so the curve has no jump where the formula
// changes.
float ease_quartic(float t) { return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(2 - 2 * t, 4.0f) / 2; }
float ease_quadratic(float t) { return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2; }

// A zero, negative or NaN duration counts as finished, which also keeps the division below from
// running on zero.
float progress(float elapsed, float duration) {
  if (!(duration > 0)) return 1;
  return std::clamp(elapsed / duration, 0.0f, 1.0f);
}

// A dot's brightness over its life: a quick rise over the first fifth, then
// a slow quadratic fall.
float dot_shape(float a) { return a < 0.2f ? a / 0.2f : 1 - ((a - 0.2f) / 0.8f) * ((a - 0.2f) / 0.8f); }

void push_dot(Point centre, float half_width, float half_height, const TrailDots& dots, float alpha,
              QuadVertices& vertices, QuadIndices& indices) {
  push_quad(centre.x - half_width, centre.y - half_height, centre.x + half_width, centre.y + half_height, UNIT_UVS,
            {dots.colour[0], dots.colour[1], dots.colour[2], alpha}, vertices, indices);
}

// Negative positions become 0 here, so the later conversion to unsigned cannot wrap.
std::int64_t floor_px(float v) { return static_cast<std::int64_t>(std::floor(std::max(v, 0.0f))); }
std::int64_t ceil_px(float v) { return static_cast<std::int64_t>(std::ceil(std::max(v, 0.0f))); }

// A document-px rectangle on the surface, clamped to it; none when empty.
std::optional<gpu::Rect> on_surface(float x, float y, float w, float h, float scroll, std::uint32_t width,
                                    std::uint32_t height) {
  // Far beyond any surface: the float to integer step saturates there.
  constexpr float LIMIT = 1 << 30;
  const auto clampf = [&](float v) { return std::clamp(v, -LIMIT, LIMIT); };
  // Edges round outwards so that partly covered pixels are included: x = 10.4 with w = 5.2 gives
  // 10 to 16, six pixels wide.
  const std::int64_t x0 = floor_px(clampf(x));
  const std::int64_t y0 = floor_px(clampf(y - scroll));
  const std::int64_t x1 = std::min(ceil_px(clampf(x + w)), std::int64_t{width});
  const std::int64_t y1 = std::min(ceil_px(clampf(y - scroll + h)), std::int64_t{height});
  // A rectangle beyond the right or bottom edge ends here: its far edge was clamped to the
  // surface, its near edge was not.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return gpu::Rect{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), static_cast<std::uint32_t>(x1 - x0),
                   static_cast<std::uint32_t>(y1 - y0)};
}

}  // namespace

float text_fade(const DocTransition& transition) {
  switch (transition.phase) {
    case TransitionPhase::FadingOut:
      return 1 - ease_quartic(progress(transition.elapsed, transition.fade_out));
    case TransitionPhase::FadingIn:
      return ease_quartic(progress(transition.elapsed, transition.fade_in));
    case TransitionPhase::Idle:
      break;
  }
  return 1;
}

// The counterpart of text_fade: the wash reaches 1 when the outgoing text reaches 0 and starts
// from 1 when the incoming text starts from 0, so neither value jumps as the phase changes.
float wash_weight(const DocTransition& transition) {
  switch (transition.phase) {
    case TransitionPhase::FadingOut:
      return ease_quadratic(progress(transition.elapsed, transition.fade_out));
    case TransitionPhase::FadingIn:
      return 1 - ease_quadratic(progress(transition.elapsed, transition.fade_in));
    case TransitionPhase::Idle:
      break;
  }
  return 0;
}

// Elapsed time is rebased to the chosen leg. With out = 0.1 and elapsed = 0.15, the arriving leg
// is 0.05 s in; at exactly 0.1 it starts from 0.
JumpSegment current_jump_segment(const JumpTrail& jump) {
  if (jump.elapsed < jump.out) return {jump.leave, jump.control_out, jump.exit, jump.length_out, jump.elapsed, jump.out, false};
  return {jump.entry, jump.control_in, jump.arrive, jump.length_in, jump.elapsed - jump.out, jump.in, true};
}

// The leaving leg starts slowly and the arriving one ends slowly: s = 0.5 gives about 0.29 and
// 0.71. Both curves have the same slope at the join, so the caret does not pause between legs.
float ease_jump(const JumpSegment& segment, float s) {
  return segment.arriving ? std::sin(s * HALF_PI) : 1 - std::cos(s * HALF_PI);
}

Point quadratic_bezier(Point p0, Point control, Point p1, float t) {
  const float a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
  return {a * p0.x + b * control.x + c * p1.x, a * p0.y + b * control.y + c * p1.y};
}

Point jump_caret_centre(const JumpTrail& jump) {
  const JumpSegment segment = current_jump_segment(jump);
  const float u = ease_jump(segment, progress(segment.elapsed, segment.duration));
  return quadratic_bezier(segment.start, segment.control, segment.end, u);
}

SelectionParams selection_params(std::span<const std::array<float, 4>> colours, const SelectionFlash& flash,
                                 float content_left, float content_width, float phase) {
  SelectionParams params;
  // One stop stays free for the first colour repeated at the end, which lets the gradient close on
  // itself: three colours A, B, C become the four stops A, B, C, A.
  const std::size_t n = std::min(colours.size(), MAX_STOPS - 1);
  for (std::size_t i = 0; i < n; ++i) params.colors[i] = colours[i];
  if (n > 0) params.colors[n] = colours[0];
  params.num_stops = static_cast<std::uint32_t>(n + 1);
  if (flash.active) {
    // The flash starts at full strength and is over after 0.25 s; halfway, at 0.125 s, k is 0.125.
    const float k = std::pow(1 - std::min(4 * flash.elapsed, 1.0f), 3.0f);
    if (k > 0) {
      // One factor, taken from the brightest channel of all stops, scales every stop, so the
      // colours keep their balance; alpha is left alone. With m = 0.75 and k = 1 the factor is 2.
      // The branch for dark colours also avoids dividing by zero when all are black.
      float m = 0;
      for (std::size_t i = 0; i < params.num_stops; ++i)
        m = std::max({m, params.colors[i][0], params.colors[i][1], params.colors[i][2]});
      // Bright colours lift their brightest channel to 1.5; dark ones triple.
      const float b = m > 0.5f ? 1 + k * (1.5f / m - 1) : 1 + 2 * k;
      for (std::size_t i = 0; i < params.num_stops; ++i)
        for (std::size_t c = 0; c < 3; ++c) params.colors[i][c] *= b;
    }
  }
  params.content_left = content_left;
  // The program divides by it: a column narrower than a pixel counts as one.
  params.content_width = std::max(content_width, 1.0f);
  params.phase = phase;
  return params;
}

// A plain fill expressed as a gradient with a single stop, with the same minimum width as
// selection_params and no phase.
SelectionParams code_fill_params(const std::array<float, 4>& colour, float content_left, float content_width) {
  SelectionParams params;
  params.colors[0] = colour;
  params.num_stops = 1;
  params.content_left = content_left;
  params.content_width = std::max(content_width, 1.0f);
  params.phase = 0;
  return params;
}

// Rises to 0.6 within 0.12 s and falls back to 0 over the next 0.8 s, both cubic. At d = 0.06 the
// value is 0.525, at d = 0.52 it is 0.075. Before the start it is 0.
float dissolve_pulse(bool active, float start, float elapsed) {
  if (!active) return 0;
  const float d = elapsed - start;
  if (d < 0) return 0;
  if (d < PULSE_RISE_SECS) return PULSE_PEAK * (1 - std::pow(1 - d / PULSE_RISE_SECS, 3.0f));
  return PULSE_PEAK * std::pow(1 - std::min((d - PULSE_RISE_SECS) / PULSE_FALL_SECS, 1.0f), 3.0f);
}

bool is_light(const std::array<float, 4>& colour) {
  return 0.2126f * colour[0] + 0.7152f * colour[1] + 0.0722f * colour[2] > 0.5f;
}

void push_caret_trail_dots(const CaretTrail& trail, const TrailDots& dots, QuadVertices& vertices,
                           QuadIndices& indices) {
  if (!trail.active || trail.samples == 0) return;
  // Used as half the dot's width: 4 at the minimum trail length, growing to 14 once the trail is
  // 320 longer, before scaling.
  const float size = dots.scale * (std::clamp((trail.length - TRAIL_MIN_LENGTH) / 320.0f, 0.0f, 1.0f) * 10 + 4);
  const auto n = static_cast<float>(trail.samples);
  for (std::uint64_t i = 0; i < trail.samples; ++i) {
    // Dots sit in the middle of equal steps: four samples give t = 0.125, 0.375, 0.625 and 0.875.
    const float t = (static_cast<float>(i) + 0.5f) / n;
    // A dot farther along is born later, up to 0.1 s after the start. With a life of 0.15 s each,
    // the whole trail is gone by 0.25 s. Dots not yet born have a negative age and are skipped.
    const float age = trail.elapsed - TRAIL_SPREAD_SECS * t;
    if (!(age >= 0 && age < TRAIL_DOT_SECS)) continue;
    const float shape = dot_shape(age / TRAIL_DOT_SECS);
    const Point centre = quadratic_bezier(trail.start, trail.control, trail.end, t);
    const float half_height =
        std::max(size, 0.5f * (trail.start_height + t * (trail.end_height - trail.start_height)));
    push_dot(centre, size, half_height, dots, shape * dots.alpha_scale, vertices, indices);
  }
}

void push_jump_trail_dots(const JumpTrail& jump, float scroll_offset, const TrailDots& dots, QuadVertices& vertices,
                          QuadIndices& indices) {
  if (!jump.active) return;
  const JumpSegment segment = current_jump_segment(jump);
  const float length = segment.length;
  // One dot for every 10 units of length, within 12 to 220: a length of 500 gives 50 dots.
  const int count = static_cast<int>(std::clamp(std::round(length * 0.1f), 12.0f, 220.0f));
  const float size = dots.scale * (std::clamp(length / 400.0f, 0.0f, 1.0f) * 10 + 4);
  const float half_height = std::max(size, jump.caret_height / 2);
  for (int i = 0; i < count; ++i) {
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    // A dot is born when the caret reaches it. The caret is at ease_jump(t) when the elapsed time
    // is duration * t, so the dot's place below must use the same easing. Only the current leg is
    // walked, so the first leg's dots end when the second begins.
    const float age = segment.elapsed - segment.duration * t;
    if (!(age >= 0 && age < JUMP_DOT_SECS)) continue;
    const float shape = dot_shape(age / JUMP_DOT_SECS);
    Point centre = quadratic_bezier(segment.start, segment.control, segment.end, ease_jump(segment, t));
    // The jump's points do not include the scroll offset, so it is added here;
    // push_caret_trail_dots takes its points as they are.
    centre.y += scroll_offset;
    push_dot(centre, size, half_height, dots, shape * dots.alpha_scale, vertices, indices);
  }
}

std::uint32_t bloom_reach(std::size_t levels) {
  constexpr std::uint32_t REACH_PER_LEVEL = 32;
  return REACH_PER_LEVEL * static_cast<std::uint32_t>(std::max<std::size_t>(levels, 1));
}

std::optional<PartialFrame> partial_frame(std::span<const DamageRect> damage, float scroll, std::uint32_t width,
                                          std::uint32_t height, std::uint32_t bloom_margin) {
  bool any = false;
  float left = 0, top = 0, right = 0, bottom = 0;
  for (const DamageRect& rect : damage) {
    if (!(rect.width > 0) || !(rect.height > 0)) continue;
    // The first usable rectangle seeds the box; merging it with the initial zeros would stretch
    // the box to the document's origin.
    if (!any) {
      left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
      any = true;
      continue;
    }
    left = std::min(left, rect.x);
    top = std::min(top, rect.y);
    right = std::max(right, rect.x + rect.width);
    bottom = std::max(bottom, rect.y + rect.height);
  }
  if (!any) return std::nullopt;
  const auto scene = on_surface(left, top, right - left, bottom - top, scroll, width, height);
  const auto margin = static_cast<float>(bloom_margin);
  // The margin is added on each side before clamping to the surface, hence twice in the width and
  // height.
  const auto bloom = on_surface(left - margin, top - margin, right - left + 2 * margin, bottom - top + 2 * margin,
                                scroll, width, height);
  if (!scene || !bloom) return std::nullopt;
  return PartialFrame{*scene, *bloom};
}

std::optional<gpu::Rect> bloom_level_scissor(const gpu::Rect& bloom, std::size_t index, std::uint32_t level_width,
                                             std::uint32_t level_height) {
  // Index 0 is already half the surface's size, so the shift is index + 1; the cap at 31 keeps it
  // within the range of the integers used.
  const auto s = static_cast<unsigned>(std::min<std::size_t>(index + 1, 31));
  const std::int64_t texel = std::int64_t{1} << s;
  const std::int64_t x0 = std::max<std::int64_t>((std::int64_t{bloom.x} >> s) - 2, 0);
  const std::int64_t y0 = std::max<std::int64_t>((std::int64_t{bloom.y} >> s) - 2, 0);
  // The near edge rounds down and the far edge up, then both gain two texels and are clamped to
  // the level. At index 1 a texel covers 4 pixels: x = 20 with width 21 gives 5 - 2 = 3 and 11 + 2
  // = 13.
  const std::int64_t x1 =
      std::min<std::int64_t>(((std::int64_t{bloom.x} + bloom.width + texel - 1) >> s) + 2, level_width);
  const std::int64_t y1 =
      std::min<std::int64_t>(((std::int64_t{bloom.y} + bloom.height + texel - 1) >> s) + 2, level_height);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return gpu::Rect{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), static_cast<std::uint32_t>(x1 - x0),
                   static_cast<std::uint32_t>(y1 - y0)};
}

}  // namespace tessary::rendering
