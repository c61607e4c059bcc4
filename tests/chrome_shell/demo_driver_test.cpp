#include "chrome/shell/demo_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace tessary::chrome::shell {
namespace {

using namespace std::chrono_literals;

const SteadyInstant T0{std::chrono::hours(1)};

DemoScript two_chars() {
  return DemoScript{demo_step::TypeChar{100ms, U'a'}, demo_step::TypeChar{50ms, U'b'}};
}

template <class T>
bool is(const DemoTick& tick) {
  return std::holds_alternative<T>(tick);
}

TEST(DemoDriver, GlideDurations) {
  struct Case {
    DemoPoint from, to;
    double seconds;
  };
  const Case cases[] = {
      {{10, 10}, {10, 10}, 0.15},   // no distance: the shortest glide
      {{0, 0}, {30, 40}, 0.2},      // 50 px at 250 px a second
      {{0, 0}, {100, 0}, 0.4},
      {{0, 0}, {175, 0}, 0.7},
      {{0, 0}, {176, 0}, 0.7},      // longer ones are clamped
      {{0, 0}, {0, -2000}, 0.7},
  };
  for (const Case& c : cases) {
    DemoDriver driver = make_demo_driver({}, T0);
    demo_pointer_move_duration(driver, T0, c.from, c.to);
    ASSERT_TRUE(driver.glide);
    EXPECT_NEAR(std::chrono::duration<double>(driver.glide->duration).count(), c.seconds, 1e-9);
    EXPECT_FALSE(driver.glide->started);
  }
}

TEST(DemoDriver, GlideFramesHoldStepsBackUntilArrival) {
  DemoDriver driver = make_demo_driver(two_chars(), T0);
  // Long past the first step's delay: still nothing runs during the glide.
  const SteadyInstant start = T0 + 1s;
  demo_pointer_move_duration(driver, start, {0, 0}, {100, 40});  // 0.43 s
  EXPECT_EQ(demo_next_deadline(driver, start), start);

  DemoTick tick = demo_tick_at(driver, start + 5ms);
  ASSERT_TRUE(is<demo_tick::PointerAt>(tick));
  EXPECT_EQ(std::get<demo_tick::PointerAt>(tick).at, (DemoPoint{0, 0}));  // the first frame is at `from`

  // Halfway through the glide's own time the ease is exactly half way.
  const auto half = std::chrono::duration_cast<SteadyInstant::duration>(driver.glide->duration / 2);
  tick = demo_tick_at(driver, start + 5ms + half);
  ASSERT_TRUE(is<demo_tick::PointerAt>(tick));
  EXPECT_NEAR(std::get<demo_tick::PointerAt>(tick).at[0], 50.0f, 1e-3);
  EXPECT_NEAR(std::get<demo_tick::PointerAt>(tick).at[1], 20.0f, 1e-3);
  // A quarter of the way in time is an eighth of the way (4t³ with t = ¼).
  DemoDriver quarter = driver;
  tick = demo_tick_at(quarter, start + 5ms + half / 2);
  EXPECT_NEAR(std::get<demo_tick::PointerAt>(tick).at[0], 100.0f * 4 * 0.25f * 0.25f * 0.25f, 1e-2);
  EXPECT_EQ(driver.queue.size(), 2u);

  const SteadyInstant arrival = start + 5ms + 2 * half;
  tick = demo_tick_at(driver, arrival);
  ASSERT_TRUE(is<demo_tick::PointerArrived>(tick));
  EXPECT_EQ(std::get<demo_tick::PointerArrived>(tick).at, (DemoPoint{100, 40}));
  EXPECT_FALSE(driver.glide);

  // The next step waits its whole delay from the arrival.
  EXPECT_EQ(demo_next_deadline(driver, arrival), arrival + 100ms);
  EXPECT_TRUE(is<demo_tick::Waiting>(demo_tick_at(driver, arrival + 99ms)));
  tick = demo_tick_at(driver, arrival + 100ms);
  ASSERT_TRUE(is<demo_tick::Step>(tick));
  EXPECT_EQ(std::get<demo_tick::Step>(tick).due, arrival + 100ms);
}

TEST(DemoDriver, StepsAreReleasedByTheirDelays) {
  DemoDriver driver = make_demo_driver(two_chars(), T0);
  EXPECT_EQ(demo_next_deadline(driver, T0), T0 + 100ms);
  EXPECT_TRUE(is<demo_tick::Waiting>(demo_tick_at(driver, T0 + 99ms)));
  // Released late: the next delay counts from when it ran, not when it was due.
  DemoTick tick = demo_tick_at(driver, T0 + 130ms);
  ASSERT_TRUE(is<demo_tick::Step>(tick));
  EXPECT_EQ(std::get<demo_tick::Step>(tick).due, T0 + 100ms);
  EXPECT_EQ(std::get<demo_step::TypeChar>(std::get<demo_tick::Step>(tick).step).ch, U'a');
  EXPECT_EQ(demo_next_deadline(driver, T0 + 130ms), T0 + 180ms);
  ASSERT_TRUE(is<demo_tick::Step>(demo_tick_at(driver, T0 + 180ms)));
  EXPECT_TRUE(is<demo_tick::Done>(demo_tick_at(driver, T0 + 181ms)));
  EXPECT_EQ(demo_next_deadline(driver, T0 + 181ms), std::nullopt);
}

TEST(DemoDriver, SpeedFactorShortensDelaysAndGlides) {
  DemoDriver driver = make_demo_driver(two_chars(), T0, 10.0);
  EXPECT_EQ(demo_next_deadline(driver, T0), T0 + 10ms);
  ASSERT_TRUE(is<demo_tick::Step>(demo_tick_at(driver, T0 + 10ms)));
  demo_pointer_move_duration(driver, T0 + 10ms, {0, 0}, {0, 0});  // 150 ms at speed 1
  ASSERT_TRUE(is<demo_tick::PointerAt>(demo_tick_at(driver, T0 + 10ms)));
  EXPECT_TRUE(is<demo_tick::PointerAt>(demo_tick_at(driver, T0 + 24ms)));
  EXPECT_TRUE(is<demo_tick::PointerArrived>(demo_tick_at(driver, T0 + 25ms)));

  struct Case {
    const char* value;
    double speed;
  };
  for (const Case& c : {Case{nullptr, 1.0}, {"20", 20.0}, {"0.5", 0.5}, {"0", 1.0}, {"-3", 1.0}, {"fast", 1.0},
                        {"2x", 1.0}}) {
    if (c.value) {
      ::setenv("TESSARY_DEMO_SPEED", c.value, 1);
    } else {
      ::unsetenv("TESSARY_DEMO_SPEED");
    }
    EXPECT_EQ(demo_speed_from_environment(), c.speed) << (c.value ? c.value : "(unset)");
  }
  ::unsetenv("TESSARY_DEMO_SPEED");
}

}  // namespace
}  // namespace tessary::chrome::shell
