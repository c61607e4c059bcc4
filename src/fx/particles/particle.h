#pragma once
// The records of the renderer's particles: the template a particle is spawned
// from, the particle itself, and the shapes it can start from.

#include <cstdint>
#include <optional>

#include "fx/tween/tween.h"

namespace tessary::fx {

enum class ParticleBlend : std::uint8_t {
  Additive = 0,
  Alpha = 1,
};

// How the particle layer draws a particle over its normalised age: opaque
// to spawning, copied into every particle.
struct ParticleAppearance {
  ParticleBlend blend = ParticleBlend::Additive;
  Tween size = Constant<float>{1.0f};   // times the particle's size
  Tween alpha = Constant<float>{1.0f};
  std::optional<Tween3> color;          // times the tint; the tint alone without it
};

// Flag bit: the particle is anchored to the document, drawn offset by its
// anchor minus the current scroll offset.
inline constexpr std::uint32_t PARTICLE_ANCHORED = 1u << 24;

// Spawn parameters. Lengths and speeds are logical px; the system's scale
// turns them into physical px.
struct ParticleTemplate {
  ParticleAppearance appearance;
  float speed_min = 0.0f;  // px per second
  float speed_max = 0.0f;
  float size_min = 0.0f;  // px
  float size_max = 0.0f;
  float drift_velocity_x = 0.0f;  // what drag pulls the velocity towards, px per second
  float drift_velocity_y = 0.0f;
  float wobble_amplitude_min = 0.0f;  // px
  float wobble_amplitude_max = 0.0f;
  float wobble_frequency_min = 0.0f;  // radians per second
  float wobble_frequency_max = 0.0f;
  float lifetime_min = 0.0f;  // seconds
  float lifetime_max = 0.0f;
  float emission_rate = 0.0f;  // particles per second, for emitters
  float direction = 0.0f;      // radians; 0 along +x, +y down the screen
  float spread = 0.0f;         // radians, the full width of the random range
  float drag = 1.0f;           // share of the velocity difference surviving one second; 1 or more: none
  float gravity = 0.0f;        // px per second squared
  std::uint32_t flags = 0;
};

struct Particle {
  ParticleAppearance appearance;
  float speed_min = 0.0f;
  float speed_max = 0.0f;
  float size_min = 0.0f;
  float size_max = 0.0f;
  float drift_velocity_x = 0.0f;  // scaled
  float drift_velocity_y = 0.0f;
  float wobble_amplitude_min = 0.0f;
  float wobble_amplitude_max = 0.0f;
  float wobble_frequency_min = 0.0f;
  float wobble_frequency_max = 0.0f;
  float lifetime_min = 0.0f;
  float lifetime_max = 0.0f;
  float emission_rate = 0.0f;
  float direction = 0.0f;
  float spread = 0.0f;
  float drag = 1.0f;
  float gravity = 0.0f;  // scaled
  std::uint32_t flags = 0;
  float x = 0.0f;
  float y = 0.0f;
  float velocity_x = 0.0f;
  float velocity_y = 0.0f;
  Vec3 color{};
  float size = 0.0f;
  float lifetime = 0.0f;
  float age = 0.0f;
  float wobble_phase = 0.0f;
  float wobble_frequency = 0.0f;
  float wobble_amplitude = 0.0f;  // scaled
  float base_x = 0.0f;            // where the wobble swings about: the spawn x
  float anchor = 0.0f;
};

enum class EmitterKind : std::uint32_t {
  // Starts at (a, b).
  Point = 0,
  // Anywhere inside the rectangle with top-left (a, b), width c, height d.
  Rectangle = 1,
  // Along the bottom edge and the lower halves of the sides of a box of
  // width a and height b, left edge x = 0, top at the spawn's anchor value,
  // up to 13.33 px (scaled) outside those edges.
  BoxEdges = 2,
};

struct EmitterShape {
  EmitterKind kind = EmitterKind::Point;
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
};

}  // namespace tessary::fx
