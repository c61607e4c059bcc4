/*
 * Decides by weighted chance whether a milestone fires a pulse and which one, and stores the pulse
 * in the channel of its effect. The pulse table, the weights and the channels are all indexed by
 * the value of CelebrationEffect, so their orders must agree. Fading the stored pulse is left to
 * the code that reads the channels each frame.
 */
#include "techniques/milestone_celebration.h"

#include "core/log.h"
#include "neuro/milestone.h"

namespace tessary::techniques {
namespace {

constexpr const char* LOG_TARGET = "tessary::techniques::milestone_celebration";

struct EffectPulse {
  std::string_view name;
  float amount;
  float decay_rate;
};

// Entries are looked up by effect value, so reordering them changes which pulse fires. Negative
// amounts lower the output they are added to.
constexpr std::array<EffectPulse, CELEBRATION_EFFECT_COUNT> PULSES = {{
    {"BloomPulse", 0.08f, 1.5f},
    {"GrainSmooth", -0.003f, 1.0f},
    {"WarmthPulse", 0.4f, 0.8f},
    {"CursorPulse", 0.3f, 2.0f},
    {"VignetteRelease", -0.15f, 1.2f},
}};

using Weights = std::array<float, CELEBRATION_EFFECT_COUNT>;

// The goal earns a brighter pulse, a resumed session a warmer one, the first
// burst a livelier caret.
Weights weights_for(neuro::MilestoneKind kind) {
  // Weights are relative. For a completed goal they sum to 7, so the bloom pulse and the vignette
  // release each have a chance of 2 in 7.
  switch (kind) {
    case neuro::MilestoneKind::GoalComplete:
      return {2, 1, 1, 1, 2};
    case neuro::MilestoneKind::ResumeAfterPause:
      return {1, 1, 3, 1, 1};
    case neuro::MilestoneKind::FirstBurst:
      return {1, 1, 1, 2, 1};
    case neuro::MilestoneKind::Words:
    case neuro::MilestoneKind::SessionMinutes:
      break;
  }
  return {1, 1, 1, 1, 1};
}

// The state must not be 0, since the shifts and xors would keep it there. The low 24 bits, which a
// float holds exactly, are scaled into the range from 0 up to but not including 1.
float draw(std::uint32_t& state) {
  std::uint32_t x = state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state = x;
  return static_cast<float>(x & 0xFFFFFFu) * 0x1p-24f;
}

CelebrationEffect weighted_choice(const Weights& weights, float u) {
  float total = 0.0f;
  for (float weight : weights) total += weight;
  // Walks the weights until the drawn share is used up. With {1, 1, 3, 1, 1} and u = 0.5, 3.5
  // falls to 2.5, 1.5 and then -1.5, choosing index 2, WarmthPulse.
  float remaining = u * total;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    remaining -= weights[i];
    if (remaining <= 0.0f) return static_cast<CelebrationEffect>(i);
  }
  return CelebrationEffect::BloomPulse;  // only reachable through rounding
}

}  // namespace

std::string_view fmt_celebration_effect(CelebrationEffect effect) {
  auto index = static_cast<std::size_t>(effect);
  return index < PULSES.size() ? PULSES[index].name : std::string_view("Unknown");
}

void celebrate_milestone(CelebrationState& state, const neuro::Milestone& milestone, float heat) {
  // These cases skip the chance draw, so the generator does not advance for it.
  bool certain = milestone.kind == neuro::MilestoneKind::GoalComplete ||
                 (milestone.kind == neuro::MilestoneKind::ResumeAfterPause && heat < 0.3f);
  if (!certain) {
    float chance = heat > 0.7f ? 0.3f : (heat > 0.3f ? 0.6f : 0.75f);
    if (draw(state.rng) > chance) {
      log::get(LOG_TARGET)->info("celebration: withheld for {} (heat={:.2f})", neuro::to_string(milestone), heat);
      return;
    }
  }
  // Above heat 0.7 the effect is fixed and the second draw is not made.
  CelebrationEffect effect = heat > 0.7f ? CelebrationEffect::GrainSmooth
                                         : weighted_choice(weights_for(milestone.kind), draw(state.rng));
  log::get(LOG_TARGET)->info("celebration: {} fired for {} (heat={:.2f})", fmt_celebration_effect(effect),
                             neuro::to_string(milestone), heat);
  const EffectPulse& pulse = PULSES[static_cast<std::size_t>(effect)];
  state.channels[static_cast<std::size_t>(effect)] = {pulse.amount, pulse.decay_rate};
}

std::uint32_t celebration_seed(const Clock& clock) {
  auto since_epoch = clock.wall_now().time_since_epoch();
  // Checked before the remainder is taken, which would be negative for such a time.
  if (since_epoch.count() < 0) return 0xdeadbeefu;
  // The remainder is below 1,000,000,000 and so fits in 32 bits.
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch) % std::chrono::seconds(1);
  return static_cast<std::uint32_t>(nanos.count()) | 1u;
}

}  // namespace tessary::techniques
