/*
 * Tests the typing rhythm from single keys up to the heat value. track_keystroke turns key times
 * into bursts, running averages and a rate, and reads from the text before the caret what kind of
 * pause it was. compute_heat_target turns those figures into a target, and tick_heat moves heat
 * and momentum over time at limited speeds. The table tests set the fields directly, so each stage
 * is checked apart from the one before it. Times are plain offsets from a fixed instant, with no
 * clock involved.
 */
#include <gtest/gtest.h>

#include "neuro/rhythm.h"
#include "neuro_test_support.h"
#include "rope/rope.h"

namespace tessary::neuro {
namespace {

using testing::secs;

const SteadyInstant T0 = SteadyInstant{} + std::chrono::hours(1);

// Types keys at the given times (seconds after T0) with a caret at the end
// of `text`.
RhythmState type_at(std::initializer_list<double> times, std::string_view text = "word") {
  // Starts from a fresh state on each call. The times are offsets from T0 and not gaps between
  // keys.
  RhythmState rhythm;
  for (double at : times) track_keystroke(rhythm, T0 + secs(at), TextBeforeCaret(text, text.size()));
  return rhythm;
}

// One key gives no interval, so the rate and the averages stay at zero. Only the burst length adds
// to the target: one key out of 60, weighted 0.4.
TEST(TrackKeystroke, FirstKeystrokeStartsABurstAndOnlySetsTheTarget) {
  RhythmState rhythm = type_at({0.0});
  EXPECT_EQ(rhythm.burst_keys, 1u);
  EXPECT_EQ(rhythm.last_key, T0);
  EXPECT_EQ(rhythm.ring_len, 0u);
  EXPECT_EQ(rhythm.iki_samples, 0u);
  EXPECT_EQ(rhythm.cpm, 0.0f);
  EXPECT_FALSE(rhythm.pause_context);
  EXPECT_NEAR(rhythm.heat_target, 0.4f / 60.0f, 1e-6);
}

// A gap of exactly 2 s still belongs to the burst, and 2.0001 s ends it. The key after a long gap
// is the first of a new burst, hence the count of 1 instead of 3.
TEST(TrackKeystroke, BurstEndsOnlyWhenTheGapIsStrictlyAboveTwoSeconds) {
  struct Case {
    double gap;
    bool ends;
  };
  const Case cases[] = {{0.0, false}, {1.999, false}, {2.0, false}, {2.0001, true}, {60.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    RhythmState rhythm = type_at({0.0, 0.2, 0.2 + c.gap});
    EXPECT_EQ(rhythm.burst_keys, c.ends ? 1u : 3u);
    EXPECT_EQ(rhythm.last_burst.has_value(), c.ends);
    EXPECT_EQ(rhythm.pause_context.has_value(), c.ends);
    // The long gap never reaches the ring or the averages.
    EXPECT_EQ(rhythm.ring_len, c.ends ? 1u : 2u);
    EXPECT_EQ(rhythm.last_key, T0 + secs(0.2 + c.gap));
  }
}

// The averages move by 0.15 of each difference. From 0.2 to an interval of 0.3, the mean becomes
// 0.2 + 0.15 * 0.1 = 0.215 and the variance 0.85 * 0.15 * 0.01 = 0.001275. The rate uses the mean
// of the ring: intervals of 0.2 and 0.3 average 0.25 s, which is 240 per minute.
TEST(TrackKeystroke, RunningAveragesAndRate) {
  RhythmState rhythm = type_at({0.0, 0.2});
  EXPECT_FLOAT_EQ(rhythm.iki_mean, 0.2f);
  EXPECT_FLOAT_EQ(rhythm.iki_variance, 0.0f);
  EXPECT_FLOAT_EQ(rhythm.cpm, 300.0f);  // the first rate is taken whole

  rhythm = type_at({0.0, 0.2, 0.5});
  EXPECT_NEAR(rhythm.iki_mean, 0.215f, 1e-6);
  EXPECT_NEAR(rhythm.iki_variance, 0.001275f, 1e-7);
  EXPECT_NEAR(rhythm.cpm, 288.0f, 1e-3);  // 300 + (240 - 300) * 0.2

  rhythm = type_at({0.0, 0.2, 0.5, 0.6});
  EXPECT_NEAR(rhythm.iki_mean, 0.19775f, 1e-6);
  EXPECT_NEAR(rhythm.iki_variance, 0.0027699375f, 1e-7);
  // The ring now holds 0.2, 0.3 and 0.1, an average of 0.2 s or 300 per minute: 288 + 12 * 0.2 =
  // 290.4.
  EXPECT_NEAR(rhythm.cpm, 290.4f, 1e-3);
  EXPECT_EQ(rhythm.iki_samples, 3u);
  EXPECT_EQ(rhythm.burst_keys, 4u);
}

TEST(TrackKeystroke, RingKeepsTheLastSixteenIntervals) {
  RhythmState rhythm;
  // 21 keys make 20 intervals. The ring holds 16, so the last four overwrite the oldest and the
  // write position ends at 20 - 16 = 4.
  for (int i = 0; i <= 20; ++i) {
    track_keystroke(rhythm, T0 + secs(0.25 * i), TextBeforeCaret("", 0));
  }
  EXPECT_EQ(rhythm.ring_len, 16u);
  EXPECT_EQ(rhythm.ring_pos, 4u);
  EXPECT_NEAR(rhythm.cpm, 240.0f, 1e-3);
  EXPECT_EQ(rhythm.burst_keys, 21u);
}

// Zero intervals are stored and counted, but their average cannot be divided into a rate, so the
// rate keeps its value.
TEST(TrackKeystroke, IntervalsOfZeroLeaveTheRateAlone) {
  RhythmState rhythm = type_at({0.0, 0.0, 0.0, 0.0});
  EXPECT_EQ(rhythm.ring_len, 3u);
  EXPECT_EQ(rhythm.cpm, 0.0f);
  EXPECT_EQ(rhythm.burst_keys, 4u);
}

// The interval of -0.5 s is stored as 0. The key still continues the burst, and the mean does not
// go negative.
TEST(TrackKeystroke, ClockReadingBeforeTheLastKeyCountsAsNoInterval) {
  RhythmState rhythm = type_at({1.0, 0.5});
  EXPECT_EQ(rhythm.burst_keys, 2u);
  EXPECT_EQ(rhythm.iki_mean, 0.0f);
  EXPECT_EQ(rhythm.ring_len, 1u);
}

TEST(TrackKeystroke, PauseHandsOverTheBurstAndKeepsTheAverages) {
  RhythmState rhythm = type_at({0.0, 0.2, 0.5});
  // Taken before the pause, since the sample must describe the finished burst and not include the
  // 9.5 s gap.
  const float mean = rhythm.iki_mean, variance = rhythm.iki_variance, cpm = rhythm.cpm;
  track_keystroke(rhythm, T0 + secs(10.0), TextBeforeCaret("ab", 2));
  ASSERT_TRUE(rhythm.last_burst);
  EXPECT_EQ(*rhythm.last_burst, (BurstSample{3, mean, variance, cpm}));
  EXPECT_EQ(rhythm.iki_mean, mean);
  EXPECT_EQ(rhythm.iki_variance, variance);
  EXPECT_EQ(rhythm.cpm, cpm);
  EXPECT_EQ(rhythm.ring_len, 2u);
  EXPECT_EQ(rhythm.pause_context, PauseContext::MidWord);

  // A burst of one keystroke followed by another pause hands over nothing new.
  rhythm.last_burst.reset();
  // The pause context is still updated here, although no sample is handed over.
  track_keystroke(rhythm, T0 + secs(20.0), TextBeforeCaret("ab ", 3));
  EXPECT_FALSE(rhythm.last_burst);
  EXPECT_EQ(rhythm.pause_context, PauseContext::Word);
}

TEST(PauseContextOfText, LooksAtMostTwoCharactersBack) {
  struct Case {
    std::string_view text;
    std::uint64_t caret;
    PauseContext expected;
  };
  // The start of the text or a newline before the caret means a paragraph. Whitespace means a
  // sentence if one of . ? ! : ; stands before it, and a word otherwise. Anything else is
  // mid-word, so "End." counts as mid-word until a space follows. A caret inside a multi-byte
  // character is moved back to its first byte before looking.
  const Case cases[] = {
      {"", 0, PauseContext::Paragraph},
      {"", 5, PauseContext::Paragraph},
      {"abc", 0, PauseContext::Paragraph},
      {"line\n", 5, PauseContext::Paragraph},
      {"End. ", 5, PauseContext::Sentence},
      {"Why?\t", 5, PauseContext::Sentence},
      {"Wow! ", 5, PauseContext::Sentence},
      {"list: ", 6, PauseContext::Sentence},
      {"a; ", 3, PauseContext::Sentence},
      {"a, ", 3, PauseContext::Word},
      {"word ", 5, PauseContext::Word},
      {" ", 1, PauseContext::Word},  // nothing before the space
      {"word", 4, PauseContext::MidWord},
      {"End.", 4, PauseContext::MidWord},
      {"word ", 99, PauseContext::Word},       // caret past the end is clamped
      {"End. x", 5, PauseContext::Sentence},  // the caret need not be at the end
      {"caf\xc3\xa9 ", 6, PauseContext::Word},  // a multi-byte letter before the space
      {"caf\xc3\xa9", 5, PauseContext::MidWord},
      {"\xc3\xa9", 1, PauseContext::Paragraph},  // caret inside the first character
      {"a\xe2\x80\x94", 3, PauseContext::MidWord},  // inside a dash: taken at its start
      {"\n\xe2\x80\x94", 2, PauseContext::Paragraph},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" at " << c.caret);
    EXPECT_EQ(TextBeforeCaret(c.text, c.caret).pause_context(), c.expected);
    // The same row runs through the rope constructor, which must agree with the plain string.
    const Rope rope(c.text);
    EXPECT_EQ(TextBeforeCaret(rope, c.caret).pause_context(), c.expected);
  }
}

TEST(PauseContextOfText, RopeAcrossChunkBoundaries) {
  // Long enough for several chunks: every caret must agree with the string.
  std::string text;
  // Gives a little over 2000 bytes with sentence ends, newlines and two-byte letters spread at
  // uneven distances. The loop below tries every byte offset, including those inside a letter and
  // the end of the text.
  for (int i = 0; i < 400; ++i) text += (i % 7 == 0) ? "Stop. " : (i % 5 == 0 ? "\xc3\xa9t\xc3\xa9\n" : "word ");
  const Rope rope(text);
  for (std::uint64_t caret = 0; caret <= text.size(); ++caret) {
    // Stops at the first caret that disagrees, and prints it.
    ASSERT_EQ(TextBeforeCaret(rope, caret).pause_context(), TextBeforeCaret(text, caret).pause_context())
        << caret;
  }
}

struct HeatCase {
  const char* name;
  std::optional<PersonalBaseline> baseline;
  std::uint32_t burst_keys;
  float iki_mean, iki_variance, cpm;
  float expected;
};

TEST(HeatTarget, FormulaWithAndWithoutBaseline) {
  const PersonalBaseline base{25.0f, 10.0f, 0.2f, 0.01f, 250.0f, 1000};
  // Weights are 0.4 for burst length, 0.3 for evenness and 0.3 for rate. Without a baseline, full
  // marks come at 60 keys and 300 per minute. The calibrated 0.56 fits 0.4 * 0.5 for a burst one
  // deviation above the mean (35 against 25), 0.3 * 0.5 for half the usual variance, and 0.3 * 0.7
  // for 1.2 times the usual rate. Without a usable spread the burst is measured against the mean,
  // and without a mean against 60.
  const HeatCase cases[] = {
      {"uncalibrated, first key", std::nullopt, 1, 0.0f, 0.0f, 0.0f, 0.4f / 60.0f},
      {"uncalibrated typing", std::nullopt, 30, 0.2f, 0.004f, 280.0f,
       0.2f + 0.3f * (1.0f - std::sqrt(0.004f) / 0.2f) + 0.28f},
      {"uncalibrated, capped", std::nullopt, 600, 0.2f, 0.0f, 900.0f, 1.0f},
      {"uncalibrated, irregular", std::nullopt, 6, 0.1f, 1.0f, 30.0f, 0.04f + 0.0f + 0.03f},
      {"calibrated", base, 35, 0.2f, 0.005f, 300.0f, 0.56f},
      {"calibrated, short burst", base, 10, 0.2f, 0.02f, 100.0f, 0.0f},
      {"calibrated, capped z-score", base, 200, 0.2f, 0.0f, 1000.0f, 0.4f + 0.3f + 0.3f},
      {"no spread: keys over mean", PersonalBaseline{20.0f, 0.0f, 0.2f, 0.01f, 250.0f, 1000}, 10,
       0.2f, 0.01f, 125.0f, 0.4f * 0.5f},
      {"no spread, no mean: keys over 60",
       PersonalBaseline{0.0f, 0.0005f, 0.2f, 0.00005f, 0.0f, 1000}, 30, 0.2f, 0.01f, 150.0f,
       0.4f * 0.5f + 0.0f + 0.3f * 0.5f},
  };
  for (const HeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    RhythmState rhythm;
    rhythm.baseline = c.baseline;
    rhythm.burst_keys = c.burst_keys;
    rhythm.iki_mean = c.iki_mean;
    rhythm.iki_variance = c.iki_variance;
    rhythm.cpm = c.cpm;
    EXPECT_NEAR(compute_heat_target(rhythm), c.expected, 1e-5);
  }
  // The worked figure of the uncalibrated case.
  RhythmState rhythm;
  // 30 of 60 keys give 0.2, the evenness part about 0.205, and 280 of 300 per minute 0.28.
  rhythm.burst_keys = 30;
  rhythm.iki_mean = 0.2f;
  rhythm.iki_variance = 0.004f;
  rhythm.cpm = 280.0f;
  EXPECT_NEAR(compute_heat_target(rhythm), 0.685f, 1e-3);
}

struct TickCase {
  const char* name;
  std::optional<double> idle;  // seconds since the last key, none before any key
  float dt;
  float heat, heat_target, heat_floor, momentum;
  float expected_heat, expected_target, expected_momentum;
};

TEST(TickHeat, LimitsAndIdleRules) {
  // Limits per second are 3 up and 0.8 down for heat, 3 up and 0.07 down for momentum. The target
  // decays only when idle for strictly more than 4 s, and no lower than the floor. In the 4.5 s
  // row heat ends at 0.5 together with the target, so the target has to be lowered before heat
  // follows it in the same tick.
  const TickCase cases[] = {
      {"typing: momentum rises 3/s", 1.0, 0.1f, 0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.5f},
      {"momentum capped at 1", 1.0, 0.5f, 0.0f, 0.0f, 0.0f, 0.9f, 0.0f, 0.0f, 1.0f},
      {"exactly 4 s idle: target holds, momentum falls", 4.0, 1.0f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f,
       0.5f, 0.43f},
      {"idle: target decays 0.3/s", 4.5, 1.0f, 0.8f, 0.8f, 0.0f, 0.5f, 0.5f, 0.5f, 0.43f},
      {"idle: target stops at the floor", 10.0, 1.0f, 0.2f, 0.2f, 0.12f, 0.5f, 0.12f, 0.12f, 0.43f},
      {"momentum floored at 0", 10.0, 1.0f, 0.0f, 0.0f, 0.0f, 0.03f, 0.0f, 0.0f, 0.0f},
      {"no key yet: momentum falls", std::nullopt, 2.0f, 0.0f, 0.0f, 0.0f, 0.42f, 0.0f, 0.0f, 0.28f},
      {"heat rises at most 3/s", 1.0, 0.1f, 0.0f, 0.9f, 0.0f, 1.0f, 0.3f, 0.9f, 1.0f},
      {"heat reaches the target without overshoot", 1.0, 1.0f, 0.0f, 0.6f, 0.0f, 1.0f, 0.6f, 0.6f, 1.0f},
      {"heat falls at most 0.8/s", 1.0, 0.5f, 0.9f, 0.1f, 0.0f, 1.0f, 0.5f, 0.1f, 1.0f},
      {"heat falls to the target without overshoot", 1.0, 2.0f, 0.9f, 0.1f, 0.0f, 1.0f, 0.1f, 0.1f, 1.0f},
      {"dt 0 moves nothing", 10.0, 0.0f, 0.3f, 0.6f, 0.0f, 0.4f, 0.3f, 0.6f, 0.4f},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.name);
    RhythmState rhythm;
    // Left unset in the row without an idle time, which stands for a state before any key. The
    // tick then runs at T0 itself.
    if (c.idle) rhythm.last_key = T0;
    rhythm.heat = c.heat;
    rhythm.heat_target = c.heat_target;
    rhythm.heat_floor = c.heat_floor;
    rhythm.momentum = c.momentum;
    tick_heat(rhythm, c.dt, T0 + secs(c.idle.value_or(0.0)));
    EXPECT_NEAR(rhythm.heat, c.expected_heat, 1e-6);
    EXPECT_NEAR(rhythm.heat_target, c.expected_target, 1e-6);
    EXPECT_NEAR(rhythm.momentum, c.expected_momentum, 1e-6);
  }
}

}  // namespace
}  // namespace tessary::neuro
