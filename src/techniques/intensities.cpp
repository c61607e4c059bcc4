/*
 * Moves a stored level per technique towards a target computed from the writer's statistics, then
 * derives the frame's outputs from the levels. Outputs are rebuilt on each update, while levels
 * and celebration channels persist. A technique that is switched off outputs nothing of its own
 * and its level stays frozen, to resume from there. Celebration pulses are added last, on top of
 * the finished outputs.
 */
#include "techniques/intensities.h"

#include <algorithm>
#include <cmath>

#include "fx/tween/color.h"
#include "theme/theme.h"

namespace tessary::techniques {
namespace {

constexpr float LEVEL_RATE = 0.5f;     // per second
constexpr float VIGNETTE_RATE = 0.3f;  // per second
constexpr float QUIET = 0.00001f;

// Closes a share of the gap that depends on elapsed time, so with a steady target two half steps
// equal one full step. At rate 0.5 and dt 2 the share is 1 - exp(-1), about 0.63.
void approach(float& level, float target, float rate, float dt) {
  level += (target - level) * (1.0f - std::exp(-rate * dt));
}

float unit(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

TechniqueIntensities new_technique_intensities(const Clock& clock) {
  TechniqueIntensities intensities;
  intensities.afterglow_color = theme::current_theme()->afterglow;
  intensities.celebrations.rng = celebration_seed(clock);
  return intensities;
}

void update_techniques(TechniqueIntensities& out, const neuro::NeuroStats& stats,
                       std::span<const neuro::Milestone> milestones, float dt, const neuro::TechniqueMask& mask) {
  std::shared_ptr<const theme::Theme> theme = theme::current_theme();
  out.vignette_color = {0.0f, 0.0f, 0.0f, 0.0f};
  // Clearing comes first because pulses are added with +=, and would otherwise pile up from frame
  // to frame.
  out.warmth = out.grain = out.afterglow = out.cursor_glow = out.cursor_pulse = out.bloom = out.vignette = 0.0f;
  out.afterglow_color = theme->afterglow;

  float goal = 1.0f + 0.3f * stats.goal_progress;
  float heat = stats.heat;

  if (mask.warmth) {
    approach(out.warmth_level, std::max(stats.momentum, unit(heat / 0.7f)), LEVEL_RATE, dt);
    out.warmth = goal * out.warmth_level;
    out.grain = -0.001f * goal * out.warmth_level;
  }
  if (mask.bloom) {
    // Bloom begins above heat 0.3 and is full at 0.9; heat 0.6 gives a target of 0.5.
    approach(out.bloom_level, unit((heat - 0.3f) / 0.6f), LEVEL_RATE, dt);
    out.bloom = goal * out.bloom_level * theme->flow_bloom_intensity;
  }
  if (mask.cursor_glow) {
    approach(out.cursor_glow_level, unit(2.0f * (heat - 0.1f)), LEVEL_RATE, dt);
    out.cursor_glow = goal * out.cursor_glow_level;
    out.cursor_pulse = 0.15f * goal * out.cursor_glow_level;
  }
  if (mask.afterglow) {
    approach(out.afterglow_level, unit(2.0f * heat), LEVEL_RATE, dt);
    fx::Vec3 blended = fx::lerp_color_hsl(theme->afterglow, theme->flow_afterglow, out.afterglow_level);
    for (std::size_t c = 0; c < 3; ++c) out.afterglow_color[c] = goal * blended[c];
    out.afterglow = out.afterglow_level;
  }
  if (mask.vignette) {
    // Goal progress gives up to 0.3 and heat up to 0.7: full progress at heat 0.5 makes 0.3 + 0.35
    // = 0.65.
    float target = std::min(0.3f * stats.goal_progress + 0.7f * unit((heat - 0.2f) / 0.6f), 1.0f);
    approach(out.vignette_level, target, VIGNETTE_RATE, dt);
    out.vignette = out.vignette_level;
    if (out.vignette_level > QUIET) out.vignette_color = theme->flow_vignette;
  }
  if (mask.celebrations) {
    for (const neuro::Milestone& milestone : milestones) celebrate_milestone(out.celebrations, milestone, heat);
    // The order must follow the values of CelebrationEffect, which index the channels. A pulse
    // reaches its output even when that technique's own switch is off.
    std::array<float*, CELEBRATION_EFFECT_COUNT> receivers = {&out.bloom, &out.grain, &out.warmth, &out.cursor_pulse,
                                                              &out.vignette};
    for (std::size_t i = 0; i < CELEBRATION_EFFECT_COUNT; ++i) {
      CelebrationChannel& channel = out.celebrations.channels[i];
      // Written as a negation so that an amount that is not a number is skipped too.
      if (!(std::fabs(channel.amount) > QUIET)) continue;
      // Decay comes before the addition, so a new pulse is already slightly reduced in its first
      // frame.
      channel.amount *= std::exp(-channel.decay_rate * dt);
      *receivers[i] += channel.amount;
    }
  }
}

}  // namespace tessary::techniques
