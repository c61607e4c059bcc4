/*
 * Runs a timed transition over copies of a break line's marker quads. begin_fade_out records them
 * and resets the clock, tick_break_transition advances it, and emit_fade_out_quads derives the
 * frame's quads from the elapsed time without changing anything. The time is split into an
 * optional ghost phase, a flash and a settling phase. Each new layout is checked by
 * cancel_moved_break_transition, since the recorded positions are useless once the line has moved.
 */
#include "fx/animation/break_transition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tessary::fx::animation {

namespace {

using text_layout::GlyphQuad;

// Multiplied by the transition's scale factor when drawn.
constexpr float GHOST_SLIDE_PX = 150;
constexpr float SPREAD_S = 0.35f;
constexpr float SHRINK_BACK_S = 0.3f;
constexpr float CANCEL_DISTANCE_PX = 0.5f;

float cube(float x) { return x * x * x; }

// The leftmost quad (by total order of x, so that no NaN hides one).
template <typename Quads, typename QuadOf>
const GlyphQuad* leftmost(const Quads& quads, QuadOf quad_of, std::uint64_t key) {
  const GlyphQuad* best = nullptr;
  for (const auto& item : quads) {
    const GlyphQuad& quad = quad_of(item);
    // Written as a negation so that a NaN width is skipped as well as zero and negative ones.
    if (quad.key != key || !(quad.width > 0)) continue;
    if (best == nullptr || std::strong_order(quad.x, best->x) < 0) best = &quad;
  }
  return best;
}

// Keeps the quad's key and uv and replaces its colour, position and size.
GlyphQuad centred(const GlyphQuad& quad, float cx, float cy, float width, float height,
                  const std::array<float, 4>& color) {
  GlyphQuad out = quad;
  out.color = color;
  out.x = cx - width / 2;
  out.y = cy - height / 2;
  out.width = width;
  out.height = height;
  return out;
}

}  // namespace

void begin_fade_out(BreakTransition& transition, std::uint64_t key, std::span<const GlyphQuad> marker_quads,
                    bool typed_as_shortcut, const std::array<float, 4>& settle_colour,
                    const std::array<float, 3>& flash_colour, float scale_factor) {
  std::vector<BreakGroupQuad> group;
  for (const GlyphQuad& quad : marker_quads) {
    if (quad.key != key || !(quad.width > 0)) continue;
    group.push_back({quad, quad.x + quad.width / 2, quad.y + quad.height / 2});
  }
  // Returns before transition is touched, so a running one goes on when no quad matches.
  if (group.empty()) return;

  BreakTransition started;
  started.key = key;
  started.settle_colour = settle_colour;
  started.flash_colour = flash_colour;
  started.scale_factor = scale_factor;
  started.active = 1;
  if (typed_as_shortcut) {
    float left = std::numeric_limits<float>::infinity();
    for (const BreakGroupQuad& member : group) left = std::min(left, member.quad.x);
    std::vector<GlyphQuad> ghost;
    // The ghost is the group shifted to start at x 0: quads at 120, 140 and 160 become 0, 20 and
    // 40. With a width of 10, the anchor below is 25, the centre of the middle one.
    for (const BreakGroupQuad& member : group) {
      GlyphQuad quad = member.quad;
      quad.x -= left;
      ghost.push_back(quad);
    }
    // The group is not empty here, so the index is valid; an even count takes the later of the two
    // middle quads.
    const GlyphQuad& middle = ghost[ghost.size() / 2];
    started.has_anchor = 1;
    started.anchor_x = middle.x + middle.width / 2;
    started.ghost = std::move(ghost);
    started.ghost_duration = BREAK_GHOST_DURATION_S;
  }
  started.group = std::move(group);
  // Assigned as a whole, so that no elapsed time, phase mark or ghost of an earlier transition
  // remains.
  transition = std::move(started);
}

bool cancel_moved_break_transition(BreakTransition& transition, std::span<const GlyphQuad> marker_quads) {
  if (transition.active == 0) return false;
  const GlyphQuad* recorded =
      leftmost(transition.group, [](const BreakGroupQuad& member) -> const GlyphQuad& { return member.quad; },
               transition.key);
  const GlyphQuad* current =
      leftmost(marker_quads, [](const GlyphQuad& quad) -> const GlyphQuad& { return quad; }, transition.key);
  // A shift of exactly half a pixel is tolerated. A NaN coordinate fails the comparison and ends
  // the transition.
  if (recorded != nullptr && current != nullptr && std::fabs(current->x - recorded->x) <= CANCEL_DISTANCE_PX &&
      std::fabs(current->y - recorded->y) <= CANCEL_DISTANCE_PX) {
    return false;
  }
  transition.active = 0;
  return true;
}

void emit_fade_out_quads(const BreakTransition& transition, std::vector<GlyphQuad>& out) {
  if (transition.active == 0) return;
  const float elapsed = transition.elapsed;
  // Without a ghost its duration is 0 and this phase is skipped.
  if (elapsed < transition.ghost_duration) {
    if (!transition.ghost) return;
    // Halfway through, at 0.15 s, the ghost has half its opacity and has slid by 0.125 × 150 =
    // 18.75 px before scaling; the cube makes it start slowly.
    const float a = std::clamp(elapsed / BREAK_GHOST_DURATION_S, 0.0f, 1.0f);
    for (GlyphQuad quad : *transition.ghost) {
      quad.color[3] *= 1 - a;
      quad.x += cube(a) * GHOST_SLIDE_PX * transition.scale_factor;
      out.push_back(quad);
    }
    return;
  }

  // Time within the second phase, which starts when the ghost ends.
  const float s = elapsed - transition.ghost_duration;
  const std::size_t count = transition.group.size();
  if (count == 0) return;
  const std::array<float, 4> flash{transition.flash_colour[0], transition.flash_colour[1],
                                   transition.flash_colour[2], 1};
  std::array<float, 4> color = flash;
  if (s >= BREAK_FLASH_S) {
    const float u = std::clamp((s - BREAK_FLASH_S) / BREAK_SETTLE_S, 0.0f, 1.0f);
    // Approaches the settle colour quickly at first: 0.4 s after the flash u is 0.5 and k is
    // already 0.875.
    const float k = 1 - cube(1 - u);
    for (std::size_t c = 0; c < 4; ++c) color[c] = flash[c] + (transition.settle_colour[c] - flash[c]) * k;
  }
  const float after_flash = s - BREAK_FLASH_S;
  // Falls from 2 at the end of the flash to 1 after 0.3 s. During the flash after_flash is
  // negative and this value is not used.
  const float settle_size = 1 + cube(1 - std::min(after_flash / SHRINK_BACK_S, 1.0f));

  const BreakGroupQuad& middle = transition.group[count / 2];
  for (std::size_t i = 0; i < count; ++i) {
    const BreakGroupQuad& member = transition.group[i];
    const GlyphQuad& quad = member.quad;
    if (i == count / 2) {
      // After a ghost, the middle glyph glides from the anchor to its own centre during the flash;
      // otherwise it stays at its centre.
      const float cx = transition.has_anchor != 0
                           ? transition.anchor_x +
                                 (member.cx - transition.anchor_x) * (1 - cube(1 - std::min(s / BREAK_FLASH_S, 1.0f)))
                           : member.cx;
      // Grows from 0 to 2 during the flash, which is exactly where settle_size takes over, so the
      // size does not jump.
      const float size = s < BREAK_FLASH_S ? 2 * s / BREAK_FLASH_S : settle_size;
      out.push_back(centred(quad, cx, member.cy, quad.width * size, quad.height * size, color));
      continue;
    }
    // The other glyphs stay hidden until the flash is over, then spread out from the middle one's
    // centre.
    if (s < BREAK_FLASH_S) continue;
    const float spread_progress = after_flash / SPREAD_S;
    const float spread =
        spread_progress > 1 ? 1 : std::sin(std::numbers::pi_v<float> / 2 * std::max(0.0f, spread_progress));
    const float cx = middle.cx + (member.cx - middle.cx) * spread;
    out.push_back(centred(quad, cx, member.cy, quad.width * settle_size, quad.height * settle_size, color));
  }
}

BreakTick tick_break_transition(BreakTransition& transition, float dt) {
  BreakTick tick;
  if (transition.active == 0) return tick;
  transition.elapsed += dt;
  // The mark lets the burst be reported only once. This comes before the end check, so one long
  // frame that passes both moments still reports it.
  if (transition.second_phase_begun == 0 && transition.elapsed - transition.ghost_duration >= BREAK_FLASH_S) {
    transition.second_phase_begun = 1;
    float left = std::numeric_limits<float>::infinity();
    float top = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
    float bottom = -std::numeric_limits<float>::infinity();
    // The box uses the recorded positions, not the animated ones.
    for (const BreakGroupQuad& member : transition.group) {
      left = std::min(left, member.quad.x);
      top = std::min(top, member.quad.y);
      right = std::max(right, member.quad.x + member.quad.width);
      bottom = std::max(bottom, member.quad.y + member.quad.height);
    }
    if (!transition.group.empty()) tick.burst = BreakBounds{left, top, right - left, bottom - top};
  }
  // The whole lasts 1.22 s with a ghost and 0.92 s without.
  if (transition.elapsed >= transition.ghost_duration + BREAK_FLASH_S + BREAK_SETTLE_S) {
    transition.active = 0;
    return tick;
  }
  tick.draw = true;
  return tick;
}

}  // namespace tessary::fx::animation
