/*
 * Checks spawning, advancing, emission and seeding of particles against values worked out
 * independently. The spawn tests replay the random generator beside the system, so both the values
 * and the order of the draws are pinned down. The advance tests use templates with fixed ranges,
 * which make single steps exact, and the emitter tests check counts and position limits over many
 * frames. Nearly all systems start from one constant seed, so runs are repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/clock.h"
#include "fx/particles/particle_system.h"

namespace tessary::fx {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr std::uint32_t kSeed = 0x12345678u;

// The generator, written out again: xorshift32 (13, 17, 5) and the low 24
// bits as a fraction.
struct Draws {
  // Must not start at 0: xorshift maps 0 to itself, and every draw would then be 0.
  std::uint32_t state;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // 24 bits fit a float exactly, so the division by 2^24 doesn't round and the result stays
    // below 1.
    return static_cast<float>(state & 0xFFFFFFu) / 16777216.0f;
  }
};

// Each range has different ends and nearly every field its own value, so swapped draws or mixed-up
// fields show in the results.
ParticleTemplate varied_template() {
  ParticleTemplate t;
  t.speed_min = 20;
  t.speed_max = 60;
  t.size_min = 2;
  t.size_max = 5;
  t.drift_velocity_x = 3;
  t.drift_velocity_y = -4;
  t.wobble_amplitude_min = 1;
  t.wobble_amplitude_max = 4;
  t.wobble_frequency_min = 1;
  t.wobble_frequency_max = 3;
  t.lifetime_min = 0.5f;
  t.lifetime_max = 1.5f;
  t.direction = -std::numbers::pi_v<float> / 2;
  t.spread = 1.0f;
  t.drag = 0.8f;
  t.gravity = 30;
  t.flags = PARTICLE_ANCHORED;
  t.appearance.blend = ParticleBlend::Alpha;
  t.appearance.size = Eased<float>{1.0f, 0.0f, ease_out_cubic};
  return t;
}

struct Expected {
  float x, y;
  std::uint32_t state;  // after the shape's draws
};

// The order of draws is the contract: first those of the shape (none for a point, two for a
// rectangle, three for box edges), then angle, speed, size, lifetime, wobble phase, frequency and
// amplitude. Moving one in the spawner shifts all the values after it.
TEST(SpawnParticle, FirstParticleOfEachShape) {
  const float scale = 1.5f;
  const float anchor = 300.0f;
  // Depth of the strip outside the box in which edge particles start, about 20 px at this scale.
  const float reach = 13.33f * scale;
  struct Row {
    const char* name;
    EmitterShape shape;
    std::function<Expected(Draws&)> start;
  };
  const std::vector<Row> rows = {
      {"point", {EmitterKind::Point, 40, 50, 0, 0}, [](Draws& d) { return Expected{40, 50, d.state}; }},
      {"rectangle", {EmitterKind::Rectangle, 40, 50, 100, 20},
       [](Draws& d) {
         // Declarators are evaluated from left to right, so u1 is the earlier draw and belongs to
         // x.
         float u1 = d.next(), u2 = d.next();
         return Expected{40 + u1 * 100, 50 + u2 * 20, d.state};
       }},
      {"box edges", {EmitterKind::BoxEdges, 600, 80, 0, 0},
       [&](Draws& d) {
         // u0 picks an edge in proportion to its length: 600 for the bottom and 40 for the lower
         // half of each side, 680 in all. A u0 of 0.9 gives 612, which is past the bottom's 600
         // but below 640, so the left side is taken.
         float u0 = d.next(), u1 = d.next(), u2 = d.next();
         // 600 > u0 × 680 for u0 below 0.88: the bottom edge.
         if (600 > u0 * 680) return Expected{u1 * 600, anchor + 80 + u2 * reach, d.state};
         if (640 > u0 * 680) return Expected{-reach + u1 * reach, anchor + 40 + u2 * 40, d.state};
         return Expected{600 + u1 * reach, anchor + 40 + u2 * 40, d.state};
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ParticleSystem system(kSeed, scale);
    const ParticleTemplate t = varied_template();
    spawn_particle(system, t, {0.9f, 0.5f, 0.1f}, row.shape, anchor);
    ASSERT_EQ(system.live_count(), 1u);
    const Particle& p = system.live()[0];

    Draws d{kSeed};
    // The row advances d by reference, so the draws below continue where the shape's ended.
    Expected start = row.start(d);
    // The spread is the whole opening angle: 1.0 allows half a radian to either side of the
    // direction.
    float theta = t.direction + (d.next() - 0.5f) * t.spread;
    float speed = (20 + 40 * d.next()) * scale;
    float size = (2 + 3 * d.next()) * scale;
    float lifetime = 0.5f + 1.0f * d.next();
    float phase = d.next() * kTwoPi;
    float frequency = 1 + 2 * d.next();
    float amplitude = (1 + 3 * d.next()) * scale;

    EXPECT_FLOAT_EQ(p.x, start.x);
    EXPECT_FLOAT_EQ(p.y, start.y);
    EXPECT_FLOAT_EQ(p.base_x, start.x);
    EXPECT_FLOAT_EQ(p.velocity_x, speed * std::cos(theta));
    EXPECT_FLOAT_EQ(p.velocity_y, speed * std::sin(theta));
    EXPECT_FLOAT_EQ(p.size, size);
    EXPECT_FLOAT_EQ(p.lifetime, lifetime);
    EXPECT_FLOAT_EQ(p.wobble_phase, phase);
    EXPECT_FLOAT_EQ(p.wobble_frequency, frequency);
    EXPECT_FLOAT_EQ(p.wobble_amplitude, amplitude);
    EXPECT_EQ(p.age, 0.0f);
    EXPECT_EQ(p.anchor, anchor);
    EXPECT_EQ(p.color, (Vec3{0.9f, 0.5f, 0.1f}));
    // Scaled: drift and gravity; copied as they are: the rest of the template.
    EXPECT_FLOAT_EQ(p.drift_velocity_x, 3 * scale);
    EXPECT_FLOAT_EQ(p.drift_velocity_y, -4 * scale);
    EXPECT_FLOAT_EQ(p.gravity, 30 * scale);
    EXPECT_EQ(p.speed_max, 60.0f);
    EXPECT_EQ(p.wobble_amplitude_max, 4.0f);
    EXPECT_EQ(p.drag, 0.8f);
    EXPECT_EQ(p.flags, PARTICLE_ANCHORED);
    EXPECT_EQ(p.appearance.blend, ParticleBlend::Alpha);
    EXPECT_FLOAT_EQ(sample_tween(p.appearance.size, 1.0f), 0.0f);
    // Equal states show that the spawner made exactly as many draws as the replay, with none extra
    // or left out.
    EXPECT_EQ(system.random_state(), d.state);
  }
}

TEST(SpawnParticle, FullSystemChangesNothing) {
  ParticleSystem system(kSeed);
  ParticleTemplate t = varied_template();
  t.lifetime_min = t.lifetime_max = 100;
  for (std::size_t i = 0; i < MAX_LIVE_PARTICLES; ++i) spawn_particle(system, t, {1, 1, 1}, {}, 0);
  ASSERT_EQ(system.live_count(), MAX_LIVE_PARTICLES);
  std::uint32_t state = system.random_state();
  spawn_particle(system, t, {1, 1, 1}, {EmitterKind::Rectangle, 0, 0, 5, 5}, 0);
  EXPECT_EQ(system.live_count(), MAX_LIVE_PARTICLES);
  // A refused spawn must return before its first draw; otherwise a full system would alter the
  // random sequence of later particles.
  EXPECT_EQ(system.random_state(), state);
}

TEST(SpawnParticle, ShapeAndTemplateEdges) {
  ParticleTemplate t = varied_template();
  t.flags = 0;

  // A rectangle of no size spawns at its corner, and still draws for it.
  ParticleSystem corner(kSeed);
  spawn_particle(corner, t, {}, {EmitterKind::Rectangle, 7, 9, 0, 0}, 500);
  EXPECT_EQ(corner.live()[0].x, 7.0f);
  EXPECT_EQ(corner.live()[0].y, 9.0f);
  Draws d{kSeed};
  // Two draws for the rectangle and seven for the template.
  for (int i = 0; i < 9; ++i) d.next();
  EXPECT_EQ(corner.random_state(), d.state);
  // Without the anchored flag the anchor is not kept.
  EXPECT_EQ(corner.live()[0].anchor, 0.0f);

  // A box of no width spawns on the lower halves of its two sides only.
  ParticleSystem box(kSeed, 2.0f);
  const float reach = 13.33f * 2.0f;
  int left = 0, right = 0;
  for (int i = 0; i < 400; ++i) {
    // With no width the bottom edge has no weight, so each side gets half of the spawns. The sides
    // cover the lower 50 px of a box 100 high, which with the anchor at 1000 gives y from 1050 to
    // 1100.
    spawn_particle(box, t, {}, {EmitterKind::BoxEdges, 0, 100, 0, 0}, 1000);
    const Particle& p = box.live()[box.live_count() - 1];
    ASSERT_GE(p.y, 1050.0f);
    ASSERT_LE(p.y, 1100.0f);
    ASSERT_GE(p.x, -reach);
    ASSERT_LE(p.x, reach);
    (p.x <= 0 ? left : right) += 1;
    // Nothing is advanced, so no particle leaves. Once the system is full, further spawns add
    // nothing and the loop would count the same last particle again.
    if (box.live_count() == MAX_LIVE_PARTICLES) break;
  }
  EXPECT_GT(left, 100);
  EXPECT_GT(right, 100);

  // No spread: every particle leaves in the template's direction.
  t.spread = 0;
  t.direction = 0.6f;
  ParticleSystem aimed(kSeed);
  for (int i = 0; i < 50; ++i) spawn_particle(aimed, t, {}, {}, 0);
  for (const Particle& p : aimed.live()) EXPECT_NEAR(std::atan2(p.velocity_y, p.velocity_x), 0.6f, 1e-5f);
}

// Equal ends make speed, size and lifetime independent of the draws. Direction and spread keep
// their defaults, and the advance test relies on these for motion along x only.
ParticleTemplate fixed_template(float lifetime) {
  ParticleTemplate t;
  t.speed_min = t.speed_max = 100;
  t.size_min = t.size_max = 4;
  t.lifetime_min = t.lifetime_max = lifetime;
  return t;
}

TEST(AdvanceParticles, AgeingSwapRemovalDragGravityAndWobble) {
  // A scale of 2 doubles the template's lengths: speed 100 becomes 200, drift 20 becomes 40,
  // gravity 50 becomes 100 and wobble amplitude 5 becomes 10.
  ParticleSystem system(kSeed, 2.0f);
  ParticleTemplate dragged = fixed_template(1.0f);
  dragged.drag = 0.5f;
  dragged.drift_velocity_x = 20;
  dragged.gravity = 50;
  ParticleTemplate wobbling = fixed_template(1.0f);
  wobbling.wobble_amplitude_min = wobbling.wobble_amplitude_max = 5;
  wobbling.wobble_frequency_min = wobbling.wobble_frequency_max = 2;
  spawn_particle(system, fixed_template(0.1f), {1, 0, 0}, {EmitterKind::Point, 0, 0, 0, 0}, 0);
  spawn_particle(system, dragged, {0, 1, 0}, {EmitterKind::Point, 10, 20, 0, 0}, 0);
  spawn_particle(system, wobbling, {0, 0, 1}, {EmitterKind::Point, 30, 40, 0, 0}, 0);
  // The phase is drawn at random even for fixed ranges. It is read now because the removal below
  // moves this particle to another slot.
  float phase = system.live()[2].wobble_phase;

  advance_particles(system, 0.0f);
  EXPECT_EQ(system.live()[0].age, 0.0f);

  advance_particles(system, 0.1f);
  // The first particle reached its lifetime: the last took its slot.
  ASSERT_EQ(system.live_count(), 2u);
  const Particle& wobbler = system.live()[0];
  const Particle& drifter = system.live()[1];
  EXPECT_EQ(wobbler.color, (Vec3{0, 0, 1}));
  // The particle moved into the freed slot must still be advanced in the same step; if the loop
  // skipped it, its age would be 0.
  EXPECT_FLOAT_EQ(wobbler.age, 0.1f);
  // The wobble sets x from the spawn point and the age alone: the speed of 200 would have added 20
  // px, but doesn't. The frequency multiplies the age directly, without a factor of 2π.
  EXPECT_FLOAT_EQ(wobbler.x, 30 + 10 * std::sin(0.1f * 2 + phase));  // about the spawn x
  EXPECT_FLOAT_EQ(wobbler.y, 40);  // 100 px/s along x only
  // Drag is the share of velocity kept per second, so a step of 0.1 s keeps 0.5^0.1, about 0.933.
  // The velocity becomes roughly 0.933 × 200 + 0.067 × 40 = 189.3.
  float keep = std::pow(0.5f, 0.1f);
  float vx = keep * 200 + (1 - keep) * 40;  // towards the scaled drift
  EXPECT_FLOAT_EQ(drifter.velocity_x, vx);
  // Gravity is added after the drag; the other order would give about 9.33 in place of 10.
  EXPECT_FLOAT_EQ(drifter.velocity_y, 100 * 0.1f);  // scaled gravity
  EXPECT_FLOAT_EQ(drifter.x, 10 + vx * 0.1f);
  // The position uses the velocity just updated, giving 21. With the old velocity y would still be
  // 20.
  EXPECT_FLOAT_EQ(drifter.y, 20 + 10 * 0.1f);

  // Nine more steps bring the ages to 1.0, and reaching the lifetime is enough for removal.
  for (int i = 0; i < 9; ++i) advance_particles(system, 0.1f);
  EXPECT_EQ(system.live_count(), 0u);
}

// Limits in screen coordinates, with y growing downwards, so top is the smaller number.
struct Bounds {
  float left, right, top, bottom;
};

TEST(AdvanceEmitters, ContinuousEmitterSettlesAndKeepsItsParticlesInTheirEnvelope) {
  const float scale = 1.5f;
  ParticleTemplate t;
  t.speed_min = 20;
  t.speed_max = 60;
  t.size_min = 2;
  t.size_max = 3;
  t.wobble_amplitude_min = 0;
  t.wobble_amplitude_max = 4;
  t.wobble_frequency_min = 1;
  t.wobble_frequency_max = 3;
  t.lifetime_min = 0.5f;
  t.lifetime_max = 1.5f;
  t.emission_rate = 240;
  t.direction = -std::numbers::pi_v<float> / 2;
  t.spread = 1.0f;
  t.gravity = 30;
  std::vector<ParticleEmitter> emitters(1);
  emitters[0].particle = t;
  emitters[0].shape = {EmitterKind::Rectangle, 100, 200, 50, 20};
  emitters[0].color = {1, 1, 1};

  ParticleSystem system(particle_seed(FakeClock(WallInstant(std::chrono::nanoseconds(1'700'000'000'123'456'789)))),
                        scale);
  const float dt = 1.0f / 60.0f;
  // In a steady state the live count is rate times mean lifetime: 240 per second × (0.5 + 1.5) / 2
  // s.
  const float expected = 240 * 1.0f;  // rate × mean lifetime
  double late_sum = 0;
  int late_frames = 0;
  for (int frame = 0; frame < 600; ++frame) {
    // Emission comes before the advance, so new particles are aged and checked within the frame
    // that made them.
    advance_emitters(system, emitters, dt);
    advance_particles(system, dt);
    for (const Particle& p : system.live()) {
      ASSERT_LT(p.age, p.lifetime);
      float reach = p.age * t.speed_max * scale;
      float sideways = reach + t.wobble_amplitude_max * scale;
      // Velocity is updated before position, so after n steps the fall is g·dt²·n(n+1)/2, which
      // equals half of g × (age² + age·dt). The plain age² formula would be slightly too small and
      // fail particles that are correct.
      float fall = 0.5f * t.gravity * scale * (p.age * p.age + p.age * dt);
      Bounds bounds{100 - sideways, 150 + sideways, 200 - reach, 220 + reach + fall};
      ASSERT_GE(p.x, bounds.left - 1e-3f) << frame;
      ASSERT_LE(p.x, bounds.right + 1e-3f) << frame;
      ASSERT_GE(p.y, bounds.top - 1e-3f) << frame;
      ASSERT_LE(p.y, bounds.bottom + 1e-3f) << frame;
    }
    // The first five seconds are left out. No particle lives longer than 1.5 s, so the count has
    // settled long before then.
    if (frame >= 300) {
      late_sum += static_cast<double>(system.live_count());
      ++late_frames;
    }
  }
  EXPECT_NEAR(late_sum / late_frames, expected, 0.1 * expected);
  EXPECT_NEAR(static_cast<float>(system.live_count()), expected, 0.1f * expected);
}

TEST(AdvanceEmitters, OneShotEmitterStopsAtItsDuration) {
  ParticleTemplate t = fixed_template(10.0f);
  t.emission_rate = 100;
  std::vector<ParticleEmitter> emitters(2);
  emitters[0].particle = t;
  emitters[0].one_shot = true;
  emitters[0].duration = 0.5f;
  emitters[1].particle = t;
  // An inactive emitter must add nothing; if it ran, its particles would push the count far past
  // 50.
  emitters[1].active = false;
  ParticleSystem system(kSeed);
  // One second of steps is twice the one-shot's duration, so only the first half may emit: 100 ×
  // 0.5 = 50. Particles are never advanced here, so the live count is the total emitted. The
  // tolerance of 1 allows for rounding in the summed steps.
  for (int i = 0; i < 100; ++i) advance_emitters(system, emitters, 0.01f);
  EXPECT_FALSE(emitters[0].active);
  EXPECT_NEAR(static_cast<float>(system.live_count()), 50.0f, 1.0f);
  advance_emitters(system, emitters, -1.0f);
  EXPECT_NEAR(static_cast<float>(system.live_count()), 50.0f, 1.0f);
}

TEST(ParticleSeed, FromTheWallClock) {
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  struct Row {
    const char* name;
    WallInstant wall;
    std::uint32_t seed;
  };
  // The seed is the sub-second nanoseconds plus the constant, modulo 2^32. The second row picks
  // 559038737 ns, which makes the sum exactly 2^32 and so wraps to 0; 1 is used instead because
  // xorshift can't leave 0. A time before 1970 counts as 0 nanoseconds.
  const std::vector<Row> rows = {
      {"sub-second nanoseconds plus deadbeef", WallInstant(seconds(1'700'000'000) + nanoseconds(123'456'789)),
       123'456'789u + 0xdeadbeefu},
      {"a sum that wraps to 0 gives 1", WallInstant(seconds(5) + nanoseconds(0x100000000ull - 0xdeadbeefu)), 1u},
      {"whole seconds", WallInstant(seconds(42)), 0xdeadbeefu},
      {"before 1970", WallInstant(-seconds(3) - nanoseconds(5)), 0xdeadbeefu},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(particle_seed(FakeClock(row.wall)), row.seed);
  }
}

}  // namespace
}  // namespace tessary::fx
