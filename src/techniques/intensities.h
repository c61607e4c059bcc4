#pragma once
// The writer's rhythm drives six visual techniques: warmth with film grain,
// bloom, a glow around the caret, an afterglow on fresh text, a coloured
// vignette, and celebrations at milestones. Once per frame `update_techniques`
// turns the latest statistics and switches into smoothed effect intensities.

#include <array>
#include <cstdint>
#include <span>

#include "core/clock.h"
#include "neuro/frame.h"
#include "neuro/milestone.h"
#include "techniques/milestone_celebration.h"

namespace tessary::techniques {

struct TechniqueIntensities {
  // Output, rebuilt by every update.
  std::array<float, 4> vignette_color{};
  float warmth = 0.0f;
  float grain = 0.0f;  // negative values smooth the grain
  std::array<float, 3> afterglow_color{};
  float afterglow = 0.0f;
  float cursor_glow = 0.0f;
  float cursor_pulse = 0.0f;
  float bloom = 0.0f;
  float vignette = 0.0f;
  // Smoothed technique levels (0..1), kept between frames.
  float warmth_level = 0.0f;
  float bloom_level = 0.0f;
  float cursor_glow_level = 0.0f;
  float afterglow_level = 0.0f;
  CelebrationState celebrations;
  float vignette_level = 0.0f;

  bool operator==(const TechniqueIntensities&) const = default;
};

// The renderer's starting state: nothing glows, the afterglow colour is the
// current theme's, and the celebration generator is seeded from the clock.
TechniqueIntensities new_technique_intensities(const Clock& clock);

// One frame: `dt` seconds since the previous one, `milestones` those that
// arrived meanwhile (celebrated in order while the celebration switch is on,
// dropped otherwise). Reads the current theme's colours once.
void update_techniques(TechniqueIntensities& intensities, const neuro::NeuroStats& stats,
                       std::span<const neuro::Milestone> milestones, float dt, const neuro::TechniqueMask& mask);

}  // namespace tessary::techniques
