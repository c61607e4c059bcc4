#pragma once
// Milestone celebrations: when the writer reaches a milestone, a brief pulse
// of one effect (bloom, grain smoothing, warmth, caret pulse or a release of
// the vignette) may fire. The choice is random, from a small generator kept
// with the renderer's effect state, and leans on the writer's heat: a hot
// writer gets a quiet grain smoothing and fewer celebrations.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/clock.h"
#include "neuro/milestone.h"

namespace tessary::techniques {

enum class CelebrationEffect : std::uint8_t {
  BloomPulse = 0,
  GrainSmooth = 1,
  WarmthPulse = 2,
  CursorPulse = 3,
  VignetteRelease = 4,
};
inline constexpr std::size_t CELEBRATION_EFFECT_COUNT = 5;

// The effect's name, as log lines write it.
std::string_view fmt_celebration_effect(CelebrationEffect effect);

struct CelebrationChannel {
  float amount = 0.0f;
  float decay_rate = 0.0f;  // per second
  bool operator==(const CelebrationChannel&) const = default;
};

struct CelebrationState {
  std::array<CelebrationChannel, CELEBRATION_EFFECT_COUNT> channels{};  // by CelebrationEffect
  std::uint32_t rng = 1;  // xorshift32 state, never 0
  bool operator==(const CelebrationState&) const = default;
};

// Decides whether `milestone` is celebrated at this heat and with which
// effect; a firing replaces that effect's channel (amount and decay rate).
// Draws from the generator zero, one or two times and logs one line on
// "tessary::techniques::milestone_celebration". Any heat is accepted: one
// that is not a number takes the cool writer's chances.
void celebrate_milestone(CelebrationState& state, const neuro::Milestone& milestone, float heat);

// The generator's seed: the sub-second nanoseconds of the wall clock with
// the lowest bit set, so it is never 0; 0xdeadbeef for a clock before 1970.
std::uint32_t celebration_seed(const Clock& clock);

}  // namespace tessary::techniques
