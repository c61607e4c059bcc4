/*
 * Keeps particles in a pool of slots with the live ones packed at the front, and spawns, moves and
 * retires them there. Emitters turn elapsed time into spawns, a spawn overwrites the first slot
 * past the live ones, and the particle step moves the live slots and closes the gaps that expired
 * ones leave. Random values come from one generator state in the system, so the number and order
 * of draws decide what later particles look like.
 */
#include "fx/particles/particle_system.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <variant>

namespace tessary::fx {
namespace {

// How far outside its edges a box shape spawns, logical px.
constexpr float BOX_REACH = 13.33f;
constexpr std::uint32_t FALLBACK_SEED = 0xdeadbeefu;

// Copies only the curve a tween holds: a whole tween is sized for eight
// keys, and copying every byte of the appearance block was most of the cost
// of a spawn.
template <class Variant>
void copy_curve(Variant& to, const Variant& from) {
  std::visit([&to](const auto& curve) { to = curve; }, from);
}

void copy_appearance(ParticleAppearance& to, const ParticleAppearance& from) {
  to.blend = from.blend;
  copy_curve(to.size, from.size);
  copy_curve(to.alpha, from.alpha);
  // A reused slot may still hold the colour curve of its dead particle, so a missing curve has to
  // clear it.
  if (!from.color) {
    to.color.reset();
  } else if (!to.color) {
    to.color.emplace(*from.color);
  } else {
    copy_curve(*to.color, *from.color);
  }
}

// Writes the template's copied and scaled fields into a slot in place: a
// particle is a few hundred bytes, too many to build aside and copy.
void fill_from_template(Particle& p, const ParticleTemplate& from, float scale) {
  copy_appearance(p.appearance, from.appearance);
  p.speed_min = from.speed_min;
  p.speed_max = from.speed_max;
  p.size_min = from.size_min;
  p.size_max = from.size_max;
  // Drift and gravity take the scale here because they are used as they are; the min and max
  // ranges stay unscaled, since spawn_particle scales the value drawn from them.
  p.drift_velocity_x = from.drift_velocity_x * scale;
  p.drift_velocity_y = from.drift_velocity_y * scale;
  p.wobble_amplitude_min = from.wobble_amplitude_min;
  p.wobble_amplitude_max = from.wobble_amplitude_max;
  p.wobble_frequency_min = from.wobble_frequency_min;
  p.wobble_frequency_max = from.wobble_frequency_max;
  p.lifetime_min = from.lifetime_min;
  p.lifetime_max = from.lifetime_max;
  p.emission_rate = from.emission_rate;
  p.direction = from.direction;
  p.spread = from.spread;
  p.drag = from.drag;
  p.gravity = from.gravity * scale;
  p.flags = from.flags;
}

}  // namespace

ParticleSystem::ParticleSystem(std::uint32_t seed, float scale) : random_state_(seed), scale_(scale) {
  // The live count stops at this capacity, so adding a slot later never reallocates.
  particles_.reserve(MAX_LIVE_PARTICLES);
}

float ParticleSystem::draw() {
  std::uint32_t x = random_state_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  random_state_ = x;
  // The low 24 bits fit a float's precision exactly, so the largest result is 1 - 2^-24 and never
  // rounds up to 1.
  return static_cast<float>(x & 0xFFFFFFu) * 0x1p-24f;
}

void spawn_particle(ParticleSystem& system, const ParticleTemplate& particle, const Vec3& color,
                    const EmitterShape& shape, float anchor) {
  if (system.live_count_ >= MAX_LIVE_PARTICLES) return;
  float scale = system.scale_;
  float x = shape.a;
  float y = shape.b;
  switch (shape.kind) {
    case EmitterKind::Point:
      break;
    case EmitterKind::Rectangle: {
      float u1 = system.draw();
      float u2 = system.draw();
      x = shape.a + u1 * shape.c;
      y = shape.b + u2 * shape.d;
      break;
    }
    case EmitterKind::BoxEdges: {
      float width = shape.a;
      float height = shape.b;
      float reach = BOX_REACH * scale;
      float u0 = system.draw();
      float u1 = system.draw();
      float u2 = system.draw();
      // The bottom edge plus two half-height sides add up to width + height, so u0 picks an edge
      // in proportion to its length. For 800 by 600 the total is 1400: u0 = 0.5 gives 700, below
      // 800, the bottom; 0.7 gives 980, below 1100, the left side; 0.9 gives 1260, the right side.
      float perimeter = width + height;
      if (width > u0 * perimeter) {
        x = u1 * width;
        y = anchor + height + u2 * reach;
      } else if (width + height / 2.0f > u0 * perimeter) {
        x = -reach + u1 * reach;
        y = anchor + height / 2.0f + u2 * height / 2.0f;
      } else {
        x = width + u1 * reach;
        y = anchor + height / 2.0f + u2 * height / 2.0f;
      }
      break;
    }
  }
  float angle = particle.direction + (system.draw() - 0.5f) * particle.spread;
  float speed = (particle.speed_min + (particle.speed_max - particle.speed_min) * system.draw()) * scale;
  // A new slot is built only when no dead one is left; the reference below must be taken after
  // this.
  if (system.live_count_ == system.particles_.size()) system.particles_.emplace_back();
  Particle& p = system.particles_[system.live_count_];
  // The slot may hold a dead particle's values, so this call and the assignments below must
  // together set every field.
  fill_from_template(p, particle, scale);
  p.x = x;
  p.y = y;
  p.velocity_x = speed * std::cos(angle);
  p.velocity_y = speed * std::sin(angle);
  p.color = color;
  p.size = (particle.size_min + (particle.size_max - particle.size_min) * system.draw()) * scale;
  p.lifetime = particle.lifetime_min + (particle.lifetime_max - particle.lifetime_min) * system.draw();
  p.age = 0.0f;
  p.wobble_phase = system.draw() * 2.0f * std::numbers::pi_v<float>;
  p.wobble_frequency =
      particle.wobble_frequency_min + (particle.wobble_frequency_max - particle.wobble_frequency_min) * system.draw();
  p.wobble_amplitude =
      (particle.wobble_amplitude_min + (particle.wobble_amplitude_max - particle.wobble_amplitude_min) * system.draw()) *
      scale;
  p.base_x = x;
  p.anchor = (particle.flags & PARTICLE_ANCHORED) != 0 ? anchor : 0.0f;
  ++system.live_count_;
}

void advance_emitters(ParticleSystem& system, std::span<ParticleEmitter> emitters, float dt) {
  if (!(dt > 0.0f)) return;
  for (ParticleEmitter& emitter : emitters) {
    if (!emitter.active) continue;
    emitter.elapsed += dt;
    // The end is tested before spawning, so the frame that reaches the duration emits nothing.
    if (emitter.one_shot && emitter.elapsed >= emitter.duration) {
      emitter.active = false;
      continue;
    }
    float rate = emitter.particle.emission_rate;
    if (!(rate > 0.0f)) continue;
    // The fraction carries over to the next frame: 30 per second over 0.05 s gives 1.5, which
    // spawns one and keeps 0.5. The loop also pays off spawns refused by a full pool, so no
    // backlog bursts out later.
    emitter.accumulator += rate * dt;
    while (emitter.accumulator >= 1.0f) {
      emitter.accumulator -= 1.0f;
      spawn_particle(system, emitter.particle, emitter.color, emitter.shape, emitter.anchor);
    }
  }
}

void advance_particles(ParticleSystem& system, float dt) {
  if (!(dt > 0.0f)) return;
  // Particles of one template share their drag: drag^dt is computed once
  // for each run of equal drags rather than once per particle.
  float drag_of_keep = 1.0f;
  float keep = 1.0f;
  // From the last to the first, so the particle moved into a freed slot has
  // already had its step.
  for (std::size_t i = system.live_count_; i-- > 0;) {
    Particle& p = system.particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      std::size_t last = system.live_count_ - 1;
      // After the swap p is the expired particle, now just past the live range, where its slot
      // waits for reuse.
      if (i != last) std::swap(p, system.particles_[last]);
      system.live_count_ = last;
      continue;
    }
    if (p.drag < 1.0f) {
      if (p.drag != drag_of_keep) {
        drag_of_keep = p.drag;
        keep = std::pow(p.drag, dt);
      }
      // With drag 0.25 and dt 0.5, keep is 0.5, so a velocity of 100 with drift 20 becomes 60. The
      // power makes two half steps pull as far as one whole step.
      p.velocity_x = keep * p.velocity_x + (1.0f - keep) * p.drift_velocity_x;
      p.velocity_y = keep * p.velocity_y + (1.0f - keep) * p.drift_velocity_y;
    }
    if (p.gravity != 0.0f) p.velocity_y += p.gravity * dt;
    p.x += p.velocity_x * dt;
    p.y += p.velocity_y * dt;
    // This replaces the x integrated above, so a wobbling particle takes only its y from the
    // velocity.
    if (p.wobble_amplitude > 0.0f) p.x = p.base_x + p.wobble_amplitude * std::sin(p.age * p.wobble_frequency + p.wobble_phase);
  }
}

std::uint32_t particle_seed(const Clock& clock) {
  auto since_epoch = clock.wall_now().time_since_epoch();
  // A negative count would leave a negative remainder below.
  if (since_epoch.count() < 0) return FALLBACK_SEED;
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch) % std::chrono::seconds(1);
  std::uint32_t seed = static_cast<std::uint32_t>(nanos.count()) + FALLBACK_SEED;
  return seed == 0 ? 1u : seed;
}

}  // namespace tessary::fx
