/*
 * Checks when celebrate_milestone fires, which effect it picks, what it logs and how its generator
 * is seeded. The function may spend one draw on a chance gate and another on a weighted choice,
 * then writes the chosen pulse into its channel. To make this predictable, the tests search for a
 * seed whose first two draws fall in wanted ranges, and compare the final generator state to prove
 * how many draws were used.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "core/clock.h"
#include "core/log.h"
#include "techniques/milestone_celebration.h"
#include "techniques_test_support.h"

namespace tessary::techniques {
namespace {

using neuro::Milestone;
using testing::seed_where;
using testing::state_after;

// The lines the celebration target logs while the object lives.
class CelebrationLog {
 public:
  // Attaches a small in-memory sink to the shared logger and lowers or raises its level to info,
  // remembering the old level. The logger outlives this object, so both changes must be undone in
  // the destructor.
  CelebrationLog()
      : logger_(log::get("tessary::techniques::milestone_celebration")),
        sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16)),
        level_(logger_->level()) {
    // Only level and message, without a time or logger name, so that the lines can be compared as
    // fixed strings.
    sink_->set_pattern("%l: %v");
    logger_->sinks().push_back(sink_);
    logger_->set_level(spdlog::level::info);
  }
  ~CelebrationLog() {
    logger_->set_level(level_);
    // Removes just this sink, matched by pointer; sinks added elsewhere stay. Left in place, it
    // would go on collecting lines from later tests.
    std::erase(logger_->sinks(), sink_);
  }
  // A copy would share the sink and undo the logger changes a second time when destroyed.
  CelebrationLog(const CelebrationLog&) = delete;
  CelebrationLog& operator=(const CelebrationLog&) = delete;

  std::vector<std::string> lines() const {
    // The sink returns its lines with the line ending the formatter adds, one or two characters
    // depending on the platform, so the endings are cut off.
    std::vector<std::string> out = sink_->last_formatted();
    for (std::string& line : out) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    }
    return out;
  }

 private:
  // Declared before the level, because members are initialised in this order and the saved level
  // is read through the logger.
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  spdlog::level::level_enum level_;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(CelebrateMilestone, GateAndChoiceFromKnownDraws) {
  struct Row {
    const char* name;
    Milestone milestone;
    float heat;
    // Ranges in the table keep a small distance from the weight borders, such as 2.05/7 in place
    // of 2/7, so float rounding cannot tip a draw into the neighbouring effect. When a gate draw
    // comes first, u decides the gate and v the effect; otherwise u decides the effect.
    std::function<bool(float, float)> draws;  // what the seed's first two draws must be
    std::optional<CelebrationEffect> fired;   // nothing: withheld
    // 0 when the effect is fixed without chance, 1 for a gate alone or a choice alone, 2 for a
    // gate followed by a choice. Words at heat 0.9 take one even when they fire, because a hot
    // writer's effect needs no choice.
    int draws_taken;
  };
  // Accepts the first seed tried; meant for the row that takes no draws, where the seed makes no
  // difference.
  auto any = [](float, float) { return true; };
  const std::vector<Row> rows = {
      // The goal always fires; weights 2, 1, 1, 1, 2 give BloomPulse below 2/7.
      {"goal, bloom", Milestone::goal_complete(), 0.5f, [](float u, float) { return u < 2.0f / 7.0f; },
       CelebrationEffect::BloomPulse, 1},
      {"goal, grain", Milestone::goal_complete(), 0.5f,
       [](float u, float) { return u > 2.05f / 7.0f && u < 2.95f / 7.0f; }, CelebrationEffect::GrainSmooth, 1},
      {"goal, vignette", Milestone::goal_complete(), 0.5f, [](float u, float) { return u > 5.05f / 7.0f; },
       CelebrationEffect::VignetteRelease, 1},
      // A hot writer gets grain smoothing, without a draw.
      {"goal when hot", Milestone::goal_complete(), 0.8f, any, CelebrationEffect::GrainSmooth, 0},
      // A cool resume always fires; weights 1, 1, 3, 1, 1 favour warmth.
      {"cool resume", Milestone::resume_after_pause(), 0.2f,
       [](float u, float) { return u > 2.05f / 7.0f && u < 4.95f / 7.0f; }, CelebrationEffect::WarmthPulse, 1},
      // At 0.3 the resume takes the gate, with 0.75 (0.3 is not above 0.3).
      {"resume at 0.3, through", Milestone::resume_after_pause(), 0.3f,
       [](float u, float v) { return u > 0.7f && u <= 0.75f && v > 6.05f / 7.0f; },
       CelebrationEffect::VignetteRelease, 2},
      {"resume at 0.3, withheld", Milestone::resume_after_pause(), 0.3f,
       [](float u, float) { return u > 0.75f && u < 0.8f; }, std::nullopt, 1},
      {"words when hot, through", Milestone::words(500), 0.9f, [](float u, float) { return u > 0.25f && u <= 0.3f; },
       CelebrationEffect::GrainSmooth, 1},
      {"words when hot, withheld", Milestone::words(500), 0.9f, [](float u, float) { return u > 0.3f && u < 0.35f; },
       std::nullopt, 1},
      // Exactly 0.7 is not hot: p = 0.6 and the weighted choice.
      {"heat 0.7, through", Milestone::session_minutes(25), 0.7f,
       [](float u, float v) { return u > 0.55f && u <= 0.6f && v > 0.65f && v < 0.75f; },
       CelebrationEffect::CursorPulse, 2},
      {"heat 0.7, withheld", Milestone::session_minutes(25), 0.7f,
       [](float u, float) { return u > 0.6f && u < 0.65f; }, std::nullopt, 1},
      // A heat that is not a number fails every comparison: p = 0.75.
      {"NaN heat", Milestone::words(50), kNaN, [](float u, float v) { return u > 0.7f && u <= 0.75f && v < 0.15f; },
       CelebrationEffect::BloomPulse, 2},
      {"NaN heat, withheld", Milestone::words(50), kNaN, [](float u, float) { return u > 0.75f && u < 0.8f; },
       std::nullopt, 1},
      // The first burst leans to the caret: weights 1, 1, 1, 2, 1.
      {"first burst", Milestone::first_burst(), 0.2f,
       [](float u, float v) { return u <= 0.75f && v > 3.05f / 6.0f && v < 4.95f / 6.0f; },
       CelebrationEffect::CursorPulse, 2},
  };
  // Amount and decay rate of each effect, in the order of the CelebrationEffect values, which
  // serve as indexes both here and in the channels.
  const std::vector<CelebrationChannel> pulses = {{0.08f, 1.5f}, {-0.003f, 1.0f}, {0.4f, 0.8f}, {0.3f, 2.0f},
                                                  {-0.15f, 1.2f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CelebrationState state;
    state.rng = seed_where(row.draws);
    // In rows that fire another effect or none, this pulse must survive unchanged.
    state.channels[1] = {0.5f, 9.0f};  // an older pulse, replaced when grain smoothing fires again
    CelebrationState before = state;
    celebrate_milestone(state, row.milestone, row.heat);
    // An extra or missing draw would leave a different state, so this catches a gate that draws
    // when it should not, even if the effect comes out right.
    EXPECT_EQ(state.rng, state_after(before.rng, row.draws_taken));
    CelebrationState expected = before;
    expected.rng = state.rng;
    // Only the fired channel may differ from the state before the call. A withheld milestone
    // leaves all channels alone but still uses up its gate draw.
    if (row.fired) {
      auto index = static_cast<std::size_t>(*row.fired);
      expected.channels[index] = pulses[index];
    }
    EXPECT_EQ(state.channels, expected.channels);
  }
}

// Covers the three kinds of outcome in order: a weighted choice after the gate, a withheld
// milestone, and the fixed effect of a hot writer. Heat is logged with two decimals, so 0.9 reads
// 0.90.
TEST(CelebrateMilestone, LogLines) {
  CelebrationLog log;
  CelebrationState state;
  // Through the gate (u <= 0.75), then 2/6 < u <= 3/6 of weights 1, 1, 1, 2, 1.
  state.rng = seed_where([](float u, float v) { return u <= 0.75f && v > 2.05f / 6.0f && v < 2.95f / 6.0f; });
  celebrate_milestone(state, Milestone::first_burst(), 0.12f);
  // At heat 0.9 the gate passes up to 0.3, so any first draw above that withholds the milestone;
  // the second draw is free.
  state.rng = seed_where([](float u, float) { return u > 0.3f; });
  celebrate_milestone(state, Milestone::words(500), 0.9f);
  // No new seed is needed: a goal reached at heat 0.8 fires grain smoothing without a draw.
  celebrate_milestone(state, Milestone::goal_complete(), 0.8f);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "info: celebration: WarmthPulse fired for FirstBurst (heat=0.12)",
                             "info: celebration: withheld for Words(500) (heat=0.90)",
                             "info: celebration: GrainSmooth fired for GoalComplete (heat=0.80)",
                         }));
}

// Casting the index ties each name to its numeric value, so reordering the effects without their
// names fails here. The same order picks the channel.
TEST(CelebrateMilestone, EffectNames) {
  const std::vector<std::string> names = {"BloomPulse", "GrainSmooth", "WarmthPulse", "CursorPulse",
                                          "VignetteRelease"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(fmt_celebration_effect(static_cast<CelebrationEffect>(i)), names[i]);
  }
}

// The seed is the part of the wall time below one second, in nanoseconds, with the lowest bit set.
// That bit matters at whole seconds: xorshift maps 0 to 0, so a zero state would give the same
// draw forever. The part stays below 1,000,000,000 and so fits in 32 bits. An instant before 1970
// gives a fixed seed instead.
TEST(CelebrationSeed, FromTheWallClock) {
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  struct Row {
    const char* name;
    WallInstant wall;
    std::uint32_t seed;
  };
  const std::vector<Row> rows = {
      {"even nanoseconds get the low bit", WallInstant(seconds(1'700'000'000) + nanoseconds(123'456'788)),
       123'456'789u},
      {"odd nanoseconds stay", WallInstant(seconds(9) + nanoseconds(999'999'999)), 999'999'999u},
      {"whole seconds give 1, never 0", WallInstant(seconds(42)), 1u},
      {"before 1970", WallInstant(-seconds(1) - nanoseconds(300)), 0xdeadbeefu},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(celebration_seed(FakeClock(row.wall)), row.seed);
  }
}

}  // namespace
}  // namespace tessary::techniques
