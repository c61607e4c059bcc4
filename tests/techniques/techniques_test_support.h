#pragma once
// The current theme set for one test, with known effect colours, and the
// celebration generator written out again so tests know every draw.

#include <cstdint>
#include <functional>
#include <vector>

#include "theme/theme.h"

namespace tessary::techniques::testing {

inline theme::Theme effect_theme() {
  theme::Theme theme = *theme::builtin_theme_named("Verdant");
  theme.afterglow = {1.0f, 0.5f, 1.0f};
  theme.flow_afterglow = {1.3f, 0.6f, 0.8f};
  theme.flow_vignette = {0.06f, 0.04f, 0.03f, 1.0f};
  theme.flow_bloom_intensity = 0.12f;
  return theme;
}

// Publishes the effect theme for the test's lifetime and puts the built-in
// default back afterwards.
class ScopedTheme {
 public:
  explicit ScopedTheme(theme::Theme theme = effect_theme()) { theme::set_current_theme(std::move(theme)); }
  ~ScopedTheme() { theme::set_current_theme(*theme::builtin_theme_named("Verdant")); }
  ScopedTheme(const ScopedTheme&) = delete;
  ScopedTheme& operator=(const ScopedTheme&) = delete;
};

inline std::uint32_t xorshift(std::uint32_t x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// The first `count` draws from `seed`, each in [0, 1).
inline std::vector<float> draws_from(std::uint32_t seed, int count) {
  std::vector<float> out;
  for (int i = 0; i < count; ++i) {
    seed = xorshift(seed);
    out.push_back(static_cast<float>(seed & 0xFFFFFFu) / 16777216.0f);
  }
  return out;
}

inline std::uint32_t state_after(std::uint32_t seed, int count) {
  for (int i = 0; i < count; ++i) seed = xorshift(seed);
  return seed;
}

// The first odd seed whose first two draws satisfy `wanted`.
inline std::uint32_t seed_where(const std::function<bool(float, float)>& wanted) {
  for (std::uint32_t seed = 1;; seed += 2) {
    std::vector<float> u = draws_from(seed, 2);
    if (wanted(u[0], u[1])) return seed;
  }
}

}  // namespace tessary::techniques::testing
