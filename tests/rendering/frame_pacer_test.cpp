// The frame pacer: damage kept apart up to eight rectangles, then merged;
// and when a frame is due: what a command or an upload asked for at once,
// what the tick's own motion asked for once 1/rate has passed.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/clock.h"
#include "rendering/frame_pacer.h"

namespace tessary::rendering {
namespace {

using namespace std::chrono_literals;

FramePacer idle_pacer() {
  FramePacer pacer;
  pacer.frame_presented();
  return pacer;
}

TEST(FramePacerTest, NineRectanglesBecomeTheirBoundingBox) {
  FramePacer pacer = idle_pacer();
  for (int i = 0; i < 8; ++i) pacer.add_damage_rect({10.0f * i, 5.0f, 4, 4});
  EXPECT_EQ(pacer.damage.size(), 8u) << "eight are kept apart";
  pacer.add_damage_rect({-3, 100, 2, 50});
  ASSERT_EQ(pacer.damage.size(), 1u);
  EXPECT_EQ(pacer.damage[0], (DamageRect{-3, 5, 74 + 3, 150 - 5}));
}

TEST(FramePacerTest, EmptyRectanglesAndDamageUnderAFullFrameAreNotKept) {
  FramePacer pacer = idle_pacer();
  pacer.add_damage_rect({0, 0, 0, 10});
  pacer.add_damage_rect({0, 0, 10, -1});
  pacer.add_damage_rect({0, 0, std::numeric_limits<float>::quiet_NaN(), 10});
  EXPECT_TRUE(pacer.damage.empty());
  EXPECT_FALSE(pacer.urgent) << "nothing changed, nothing is due";
  pacer.add_damage_rect({1, 2, 3, 4});
  pacer.request_full_frame();
  EXPECT_TRUE(pacer.damage.empty());
  pacer.add_damage_rect({1, 2, 3, 4});
  EXPECT_TRUE(pacer.damage.empty());
}

TEST(FramePacerTest, WhenAFrameIsDue) {
  const FakeClock clock;
  const SteadyInstant last = clock.steady_now();
  struct Case {
    std::string what;
    bool motion;       // asked for by the tick's motion, not by a command or upload
    bool full;         // a full frame rather than damage
    bool nothing = false;
    std::uint32_t rate;
    std::chrono::milliseconds since_present;
    bool due;
  };
  const std::vector<Case> cases{
      {"nothing pending", true, false, true, 60, 100ms, false},
      {"tick damage at rate 20, 30 ms on", true, false, false, 20, 30ms, false},
      {"tick damage at rate 20, 49 ms on", true, false, false, 20, 49ms, false},
      {"tick damage at rate 20, 50 ms on", true, false, false, 20, 50ms, true},
      {"tick damage at rate 0", true, false, false, 0, 0ms, true},
      {"motion full frame at rate 60, 10 ms on", true, true, false, 60, 10ms, false},
      {"motion full frame at rate 60, 17 ms on", true, true, false, 60, 17ms, true},
      {"a command's damage at rate 20, 1 ms on", false, false, false, 20, 1ms, true},
      {"a command's full frame at rate 60, 0 ms on", false, true, false, 60, 0ms, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer = idle_pacer();
    if (!c.nothing) {
      if (c.motion) {
        auto scope = pacer.motion_scope();
        c.full ? pacer.request_full_frame() : pacer.add_damage_rect({0, 0, 10, 10});
      } else {
        c.full ? pacer.request_full_frame() : pacer.add_damage_rect({0, 0, 10, 10});
      }
    }
    pacer.rate = c.rate;
    EXPECT_EQ(frame_due(pacer, last + c.since_present, last), c.due);
    EXPECT_EQ(pacer.due_at_once(), !c.nothing && !c.motion);
  }
}

// Typing while glyph animations run: every tick asks for a full frame at 60
// by itself, which waits for its 1/60 s; a keystroke's upload is drawn on
// the pass that made it, even right after a present.
TEST(FramePacerTest, AKeystrokeIsDrawnAtOnceWhileAnimationsPaceTheRest) {
  FakeClock clock;
  SteadyInstant last_present = clock.steady_now();
  FramePacer pacer = idle_pacer();
  auto tick = [&] {
    pacer.rate = 0;
    auto scope = pacer.motion_scope();
    pacer.request_full_frame();
    pacer.raise_rate(60);
  };
  std::vector<double> presents;
  for (int pass = 0; pass < 100; ++pass) {
    clock.advance(1ms);
    const bool keystroke = pass == 40 || pass == 45;
    if (keystroke) pacer.add_damage_rect({0, 0, 30, 30});  // the upload's damage, before the tick
    tick();
    if (frame_due(pacer, clock.steady_now(), last_present)) {
      last_present = clock.steady_now();
      presents.push_back(pass);
      pacer.frame_presented();
    } else {
      EXPECT_FALSE(keystroke) << "a keystroke's frame waited, pass " << pass;
    }
  }
  // Apart from the keystrokes' frames, 1/60 s (17 passes of 1 ms) apart.
  for (std::size_t i = 1; i < presents.size(); ++i) {
    if (presents[i] == 40 || presents[i] == 45) continue;
    const double previous = presents[i - 1];
    EXPECT_GE(presents[i] - previous, 16) << presents[i];
  }
}

TEST(FramePacerTest, TheRenderLoopWaitsAsLongAsNothingIsDue) {
  using Milliseconds = std::chrono::duration<double, std::milli>;
  const SteadyInstant now = SteadyInstant{} + 10s;
  struct Row {
    const char* situation;
    std::uint32_t rate;
    bool command_frame;  // a command asked for a full frame
    bool motion_frame;   // the tick's own motion asked for one
    Milliseconds since_present;
    double wait_ms;
  };
  const Row rows[] = {
      {"nothing moves", 0, false, false, 5ms, 100},
      {"nothing moves, a refused frame still pending", 0, false, true, 5ms, 100},
      {"a command's frame is due at once", 60, true, false, 5ms, 1},
      {"a command's frame is due at once, even idle", 0, true, false, 5ms, 1},
      {"only a motion frame at 60, presented 5 ms ago", 60, false, true, 5ms, 1000.0 / 60 - 5},
      {"rate 30, presented 10 ms ago", 30, false, false, 10ms, 1000.0 / 30 - 10},
      {"rate 30, presented 40 ms ago", 30, false, false, 40ms, 1},
      {"rate 60, presented exactly a period ago", 60, false, true, Milliseconds(1000.0 / 60), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.situation);
    FramePacer pacer = idle_pacer();
    pacer.rate = row.rate;
    if (row.motion_frame) {
      auto motion = pacer.motion_scope();
      pacer.request_full_frame();
    }
    if (row.command_frame) pacer.request_full_frame();
    const auto last_present = now - std::chrono::duration_cast<SteadyInstant::duration>(row.since_present);
    EXPECT_NEAR(Milliseconds(next_pass_in(pacer, now, last_present)).count(), row.wait_ms, 0.01);
  }
}

}  // namespace
}  // namespace tessary::rendering
