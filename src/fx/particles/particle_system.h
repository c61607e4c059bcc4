#pragma once
// The renderer's particles: at most 512 alive, created by `spawn_particle`
// from a template at a random point of a shape, and moved by the frame loop
// with two steps, the emitters first, then the particles.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/clock.h"
#include "fx/particles/particle.h"

namespace tessary::fx {

inline constexpr std::size_t MAX_LIVE_PARTICLES = 512;

class ParticleSystem {
 public:
  // `seed` must not be 0 (xorshift would stay at 0); `particle_seed` never
  // gives 0. Room for every live particle is taken at once.
  explicit ParticleSystem(std::uint32_t seed, float scale = 1.0f);

  // The live particles, in slot order.
  std::span<const Particle> live() const { return {particles_.data(), live_count_}; }
  std::size_t live_count() const { return live_count_; }
  std::uint32_t random_state() const { return random_state_; }

  // The window's scale factor: multiplies every length and speed spawned
  // from now on.
  float scale() const { return scale_; }
  void set_scale(float scale) { scale_ = scale; }

 private:
  friend void spawn_particle(ParticleSystem&, const ParticleTemplate&, const Vec3&, const EmitterShape&, float);
  friend void advance_particles(ParticleSystem&, float);

  // Advances the generator and returns a number in [0, 1).
  float draw();

  std::vector<Particle> particles_;  // live first; entries beyond are dead slots kept for reuse
  std::size_t live_count_ = 0;
  std::uint32_t random_state_ = 1;
  float scale_ = 1.0f;
};

// One particle from `particle`, starting at a random point of `shape`, in
// colour `color`; `anchor` is kept when the template's anchored flag is set
// (and gives a box shape its top). Nothing, not even a draw, while 512 live.
void spawn_particle(ParticleSystem& system, const ParticleTemplate& particle, const Vec3& color,
                    const EmitterShape& shape, float anchor);

// A continuous or one-off source of particles.
struct ParticleEmitter {
  bool active = true;
  float elapsed = 0.0f;  // seconds since it started
  bool one_shot = false;
  float duration = 0.0f;  // seconds, for a one-shot emitter
  float accumulator = 0.0f;
  ParticleTemplate particle;  // spawned at its emission rate
  EmitterShape shape;
  Vec3 color{};
  float anchor = 0.0f;
};

// The frame loop's two steps, both with its capped time step (nothing for
// dt <= 0). Emitters age, stop at the end of a one-shot duration, and
// otherwise spawn one particle for every whole particle their rate has
// accumulated. Particles age; one that reaches its lifetime is replaced by
// the last live one; the others are pulled towards their drift velocity by
// drag^dt, fall by gravity, move, and swing about their spawn x by their
// wobble.
void advance_emitters(ParticleSystem& system, std::span<ParticleEmitter> emitters, float dt);
void advance_particles(ParticleSystem& system, float dt);

// The particle generator's seed: the sub-second nanoseconds of the wall
// clock plus 0xdeadbeef (1 when that wraps to 0); 0xdeadbeef for a clock
// before 1970.
std::uint32_t particle_seed(const Clock& clock);

}  // namespace tessary::fx
