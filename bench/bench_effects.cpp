// The per-frame maths of the writing window's effects, which runs on the
// render thread every frame: effect intensities, scroll physics, colour
// blending and particles; and the panel palette, derived once per panel page.

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/clock.h"
#include "fx/particles/particle_system.h"
#include "fx/scroll/scroll_controller.h"
#include "fx/tween/color.h"
#include "neuro/frame.h"
#include "techniques/intensities.h"
#include "theme/palette.h"
#include "theme/theme.h"

namespace {

using namespace tessary;

void BM_UpdateTechniques(benchmark::State& state) {
  FakeClock clock;
  techniques::TechniqueIntensities intensities = techniques::new_technique_intensities(clock);
  neuro::NeuroStats stats;
  stats.heat = 0.55f;
  stats.momentum = 0.3f;
  stats.goal_progress = 0.4f;
  const neuro::TechniqueMask mask;
  const std::vector<neuro::Milestone> none;
  for (auto _ : state) {
    techniques::update_techniques(intensities, stats, none, 1.0f / 60.0f, mask);
    benchmark::DoNotOptimize(intensities);
  }
}
BENCHMARK(BM_UpdateTechniques);

// A rubber-band return springing back, restarted by the wheel when it has
// settled, so that every frame does the spring's work.
void BM_TickScrollPhysics(benchmark::State& state) {
  fx::ScrollController scroll(100000, 1000);
  for (auto _ : state) {
    if (scroll.phase() == fx::ScrollPhase::Idle) scroll.wheel(120, 0);
    fx::tick_scroll_physics(scroll, 1.0f / 60.0f);
    benchmark::DoNotOptimize(scroll);
  }
}
BENCHMARK(BM_TickScrollPhysics);

void BM_LerpColorHsl(benchmark::State& state) {
  fx::Vec3 a{1.0f, 0.5f, 1.0f};
  fx::Vec3 b{1.3f, 0.6f, 0.8f};
  float t = 0.0f;
  for (auto _ : state) {
    t = t >= 1.0f ? 0.0f : t + 0.001f;
    benchmark::DoNotOptimize(fx::lerp_color_hsl(a, b, t));
  }
}
BENCHMARK(BM_LerpColorHsl);

fx::ParticleTemplate sparks() {
  fx::ParticleTemplate t;
  t.speed_min = 20;
  t.speed_max = 80;
  t.size_min = 1;
  t.size_max = 4;
  t.drift_velocity_y = -10;
  t.wobble_amplitude_min = 0;
  t.wobble_amplitude_max = 6;
  t.wobble_frequency_min = 1;
  t.wobble_frequency_max = 4;
  t.lifetime_min = 2.0f;
  t.lifetime_max = 4.0f;
  t.direction = -std::numbers::pi_v<float> / 2;
  t.spread = 1.2f;
  t.drag = 0.7f;
  t.gravity = 15;
  return t;
}

// 512 particles from one shape (the argument: point, rectangle, box edges),
// into slots that already exist. Each round ends them again with one step
// (a few hundred ns, timed too: pausing the timer would cost more).
void BM_Spawn512Particles(benchmark::State& state) {
  const fx::ParticleTemplate t = sparks();
  const fx::EmitterShape box{static_cast<fx::EmitterKind>(state.range(0)), 640, 400, 300, 200};
  fx::ParticleSystem system(0x1234567u, 2.0f);
  for (auto _ : state) {
    for (std::size_t i = 0; i < fx::MAX_LIVE_PARTICLES; ++i) fx::spawn_particle(system, t, {1, 0.8f, 0.6f}, box, 100);
    benchmark::DoNotOptimize(system.live_count());
    fx::advance_particles(system, 1e9f);  // every particle ends; the slots stay
  }
}
BENCHMARK(BM_Spawn512Particles)->DenseRange(0, 2);

// 512 live particles of realistic ages: every simulated second the system
// is filled anew outside the timing, so no particle dies during the step.
void BM_Step512Particles(benchmark::State& state) {
  const fx::ParticleTemplate t = sparks();
  fx::ParticleSystem system(0x1234567u, 2.0f);
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 60 == 0) {
      state.PauseTiming();
      fx::advance_particles(system, 1e9f);
      for (std::size_t i = 0; i < fx::MAX_LIVE_PARTICLES; ++i) {
        fx::spawn_particle(system, t, {1, 0.8f, 0.6f}, {fx::EmitterKind::Rectangle, 0, 0, 640, 400}, 0);
      }
      state.ResumeTiming();
    }
    fx::advance_particles(system, 1.0f / 60.0f);
    benchmark::DoNotOptimize(system.live_count());
  }
  if (system.live_count() != fx::MAX_LIVE_PARTICLES) state.SkipWithError("particles ended during the run");
}
BENCHMARK(BM_Step512Particles);

// derive_palette and theme_css_block for each built-in theme (the argument
// is its index).
void BM_PaletteAndCssBlock(benchmark::State& state) {
  const theme::Theme themed = theme::builtin_themes().at(static_cast<std::size_t>(state.range(0)));
  state.SetLabel(themed.name);
  for (auto _ : state) {
    theme::ThemePalette palette = theme::derive_palette(themed);
    benchmark::DoNotOptimize(theme::theme_css_block(palette));
  }
}
BENCHMARK(BM_PaletteAndCssBlock)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
