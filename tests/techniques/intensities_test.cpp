/*
 * Runs update_techniques on hand-made stats, milestones, frame lengths and switches, then checks
 * the stored levels, the outputs derived from them and the celebration channels. Heat, momentum
 * and goal progress set targets, the levels approach these exponentially, and the outputs combine
 * levels, goal multiplier, theme colours and celebration pulses. Rates are tested by setting
 * levels by hand and running a short frame; targets and outputs by one frame long enough to
 * settle. The colours come from the current theme and not from an argument, so a test keeps a
 * ScopedTheme alive around its calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/clock.h"
#include "fx/tween/color.h"
#include "techniques/intensities.h"
#include "techniques_test_support.h"

namespace tessary::techniques {
namespace {

using neuro::Milestone;
using neuro::NeuroStats;
using neuro::TechniqueMask;
using testing::ScopedTheme;

// Relies on the member defaults of TechniqueMask being on; a default changed to off would silently
// drop that effect from the tests using this mask.
constexpr TechniqueMask kAllOn{};
constexpr TechniqueMask kAllOff{false, false, false, false, false, false};
// A frame so long that every level reaches its target.
constexpr float kForever = 1000.0f;

// Heat comes first and has no default, since it drives most targets; momentum and goal progress
// stay at zero unless a test is about them.
NeuroStats stats(float heat, float momentum = 0.0f, float goal_progress = 0.0f) {
  NeuroStats s;
  s.heat = heat;
  s.momentum = momentum;
  s.goal_progress = goal_progress;
  return s;
}

// Starts from default intensities and reaches the targets in a single call. Even the slowest decay
// tested here, 0.3 per second, leaves only exp(-300) of the starting distance, which is nothing in
// a float.
TechniqueIntensities settled_at(const NeuroStats& s) {
  TechniqueIntensities intensities;
  update_techniques(intensities, s, {}, kForever, kAllOn);
  return intensities;
}

TEST(UpdateTechniques, LevelsDecayWithTheirTimeConstants) {
  ScopedTheme theme;
  TechniqueIntensities intensities;
  intensities.warmth_level = intensities.bloom_level = intensities.cursor_glow_level = 1.0f;
  intensities.afterglow_level = intensities.vignette_level = 1.0f;
  // Zero heat and momentum put the targets at zero, so only decay is left. Half a second at 0.5
  // per second gives exp(-0.25), about 0.78; the vignette falls more slowly, at 0.3 per second,
  // giving exp(-0.15), about 0.86.
  update_techniques(intensities, stats(0), {}, 0.5f, kAllOn);
  const float k05 = std::exp(-0.25f);
  EXPECT_FLOAT_EQ(intensities.warmth_level, k05);
  EXPECT_FLOAT_EQ(intensities.bloom_level, k05);
  EXPECT_FLOAT_EQ(intensities.cursor_glow_level, k05);
  EXPECT_FLOAT_EQ(intensities.afterglow_level, k05);
  EXPECT_FLOAT_EQ(intensities.vignette_level, std::exp(-0.15f));
  // With no goal progress the multiplier is 1, so these outputs equal their levels.
  EXPECT_FLOAT_EQ(intensities.warmth, k05);
  EXPECT_FLOAT_EQ(intensities.vignette, std::exp(-0.15f));
}

TEST(UpdateTechniques, AllSwitchesOffGiveNothingAndFreezeTheState) {
  ScopedTheme theme;
  TechniqueIntensities intensities;
  intensities.warmth_level = 0.6f;
  intensities.vignette_level = 0.4f;
  intensities.celebrations.channels[2] = {0.4f, 0.8f};
  intensities.celebrations.rng = 99;
  intensities.bloom = 7.0f;  // an output of the previous frame
  TechniqueIntensities before = intensities;
  // Either milestone would draw from the generator if celebrations were on. The state must still
  // hold 99 afterwards, so milestones arriving while the switch is off are dropped and not queued.
  const std::vector<Milestone> milestones = {Milestone::goal_complete(), Milestone::words(50)};
  update_techniques(intensities, stats(0.9f, 0.5f, 1.0f), milestones, 0.1f, kAllOff);
  // Copying the old state and changing two outputs makes the comparison below cover the untouched
  // levels, channels and generator as well.
  TechniqueIntensities expected = before;
  expected.bloom = 0.0f;
  expected.afterglow_color = {1.0f, 0.5f, 1.0f};  // the plain theme afterglow
  EXPECT_EQ(intensities, expected);
  EXPECT_EQ(intensities.vignette_color, (std::array<float, 4>{0, 0, 0, 0}));
}

// The first and last rows differ only in goal progress: the vignette target rises by 0.3, from
// 0.175 to 0.475, and the other levels stay put. The momentum row has no heat, yet its warmth
// settles at the momentum, 0.8.
TEST(UpdateTechniques, TargetsFollowHeatMomentumAndGoal) {
  ScopedTheme theme;
  struct Row {
    const char* name;
    NeuroStats stats;
    float warmth, bloom, cursor_glow, afterglow, vignette;  // settled levels
  };
  const std::vector<Row> rows = {
      {"heat 0.35", stats(0.35f), 0.5f, 0.05f / 0.6f, 0.5f, 0.7f, 0.175f},
      {"momentum holds warmth", stats(0.0f, 0.8f), 0.8f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"hot", stats(0.95f), 1.0f, 1.0f, 1.0f, 1.0f, 0.7f},
      {"goal lifts the vignette", stats(0.35f, 0.0f, 1.0f), 0.5f, 0.05f / 0.6f, 0.5f, 0.7f, 0.475f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TechniqueIntensities i = settled_at(row.stats);
    EXPECT_NEAR(i.warmth_level, row.warmth, 1e-5f);
    EXPECT_NEAR(i.bloom_level, row.bloom, 1e-5f);
    EXPECT_NEAR(i.cursor_glow_level, row.cursor_glow, 1e-5f);
    EXPECT_NEAR(i.afterglow_level, row.afterglow, 1e-5f);
    EXPECT_NEAR(i.vignette_level, row.vignette, 1e-5f);
  }
}

TEST(UpdateTechniques, OutputsAndTheGoalMultiplier) {
  ScopedTheme theme;
  for (float goal_progress : {0.0f, 1.0f}) {
    SCOPED_TRACE(goal_progress);
    // At a completed goal g is 1.3: warmth becomes 0.65 and the cursor pulse 0.15 * 0.65 = 0.0975.
    // The vignette target moves with the goal too, so that output is left to the level test.
    const float g = 1.0f + 0.3f * goal_progress;
    TechniqueIntensities i = settled_at(stats(0.35f, 0.0f, goal_progress));
    EXPECT_NEAR(i.warmth, g * 0.5f, 1e-5f);
    // Grain is negative and only about half a thousandth in size, so it needs a far tighter
    // tolerance than the others to mean anything.
    EXPECT_NEAR(i.grain, -0.001f * g * 0.5f, 1e-8f);
    // The factor 0.12 is the flow bloom intensity that ScopedTheme puts in the theme.
    EXPECT_NEAR(i.bloom, g * (0.05f / 0.6f) * 0.12f, 1e-6f);
    EXPECT_NEAR(i.cursor_glow, g * 0.5f, 1e-5f);
    EXPECT_NEAR(i.cursor_pulse, 0.15f * g * 0.5f, 1e-6f);
    EXPECT_NEAR(i.afterglow, 0.7f, 1e-5f);  // no goal multiplier
    // The blend runs from the theme's plain afterglow to its flow afterglow, weighted by the level
    // before the goal multiplier; g then scales the blended colour, though not the afterglow
    // strength.
    fx::Vec3 blend = fx::lerp_color_hsl({1.0f, 0.5f, 1.0f}, {1.3f, 0.6f, 0.8f}, i.afterglow_level);
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(i.afterglow_color[c], g * blend[c], 1e-5f);
    EXPECT_EQ(i.vignette_color, (std::array<float, 4>{0.06f, 0.04f, 0.03f, 1.0f}));
  }
}

TEST(UpdateTechniques, VignetteColourOnlyAboveTheThreshold) {
  ScopedTheme theme;
  TechniqueIntensities i;
  // Just above the 1e-5 limit: one millisecond barely lowers it, so the colour shows. Ten more
  // seconds multiply it by exp(-3), about 0.05, leaving roughly 1e-6. The vignette output is then
  // still positive, but its colour is cleared.
  i.vignette_level = 2e-5f;
  update_techniques(i, stats(0), {}, 0.001f, kAllOn);
  EXPECT_GT(i.vignette_level, 1e-5f);
  EXPECT_EQ(i.vignette_color, (std::array<float, 4>{0.06f, 0.04f, 0.03f, 1.0f}));
  update_techniques(i, stats(0), {}, 10.0f, kAllOn);
  EXPECT_LT(i.vignette_level, 1e-5f);
  EXPECT_GT(i.vignette, 0.0f);
  EXPECT_EQ(i.vignette_color, (std::array<float, 4>{0, 0, 0, 0}));
}

TEST(UpdateTechniques, MilestonesAreCelebratedInOrderThenDecayIntoTheirEffects) {
  ScopedTheme theme;
  // With the other switches off, the outputs below hold nothing but the celebration pulses. The
  // heat passed in still matters, because it steers the choice of effect.
  TechniqueMask only_celebrations = kAllOff;
  only_celebrations.celebrations = true;
  // Two goal completions: the first draw picks bloom (u < 2/7), the second
  // the vignette release (u > 5/7).
  std::uint32_t seed = testing::seed_where([](float u, float v) { return u < 0.25f && v > 0.75f; });
  TechniqueIntensities i;
  i.celebrations.rng = seed;
  i.celebrations.channels[3] = {0.2f, 2.0f};  // a caret pulse still running
  i.celebrations.channels[2] = {5e-6f, 0.8f};  // a warmth pulse too small to matter
  const std::vector<Milestone> milestones = {Milestone::goal_complete(), Milestone::goal_complete()};
  update_techniques(i, stats(0.5f), milestones, 0.1f, only_celebrations);
  // Exactly two draws: a completed goal skips the chance gate, so each one spends a single draw on
  // the choice.
  EXPECT_EQ(i.celebrations.rng, testing::state_after(seed, 2));
  // A channel holds an amount and a decay rate per second. The new pulse already decays in the
  // frame that fired it: 0.1 s at rate 1.5 gives exp(-0.15).
  EXPECT_FLOAT_EQ(i.celebrations.channels[0].amount, 0.08f * std::exp(-0.15f));
  EXPECT_FLOAT_EQ(i.celebrations.channels[4].amount, -0.15f * std::exp(-0.12f));
  EXPECT_FLOAT_EQ(i.celebrations.channels[3].amount, 0.2f * std::exp(-0.2f));
  // An amount this small is left as it is, without decay, and adds nothing to the warmth output.
  EXPECT_EQ(i.celebrations.channels[2].amount, 5e-6f);
  EXPECT_FLOAT_EQ(i.bloom, 0.08f * std::exp(-0.15f));
  EXPECT_FLOAT_EQ(i.vignette, -0.15f * std::exp(-0.12f));
  EXPECT_FLOAT_EQ(i.cursor_pulse, 0.2f * std::exp(-0.2f));
  EXPECT_EQ(i.warmth, 0.0f);

  // A later firing of the same effect in one frame restarts its pulse.
  std::uint32_t twice = testing::seed_where([](float u, float v) { return u < 0.25f && v < 0.25f; });
  TechniqueIntensities j;
  j.celebrations.rng = twice;
  j.celebrations.channels[0] = {0.01f, 1.5f};
  // A zero-length frame keeps decay out of the result. Both goals pick bloom, and the amount is
  // 0.08, not 0.16 or 0.09, so a pulse replaces what its channel held and never adds to it.
  update_techniques(j, stats(0.5f), milestones, 0.0f, only_celebrations);
  EXPECT_EQ(j.celebrations.channels[0].amount, 0.08f);
}

TEST(UpdateTechniques, StartsFromTheThemeAndTheClock) {
  ScopedTheme theme;
  FakeClock clock(WallInstant(std::chrono::seconds(1'700'000'000) + std::chrono::nanoseconds(4242)));
  TechniqueIntensities fresh = new_technique_intensities(clock);
  TechniqueIntensities expected;
  expected.afterglow_color = {1.0f, 0.5f, 1.0f};
  // The seed is the clock's nanoseconds within the second with the lowest bit set: 4242 becomes
  // 4243.
  expected.celebrations.rng = 4243;
  EXPECT_EQ(fresh, expected);
}

}  // namespace
}  // namespace tessary::techniques
