/*
 * Picks the one remark that fits a session best. build_reflection gathers word, flow, absence and
 * streak figures, lets each matching case enter a scored candidate, and returns the highest scorer
 * together with the session totals. Too few net words end it before any candidate is considered.
 * The state is only read.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "neuro/neuro.h"

namespace tessary::neuro {
namespace {

constexpr std::int32_t MIN_REFLECTION_WORDS = 50;
constexpr float MIN_REFLECTION_SCORE = 0.4f;

struct Candidate {
  float score;
  ReflectionKind kind;
  std::uint32_t value;
};

// Rounds to the nearest minute, so 90 seconds give 2 and 29 give 0. The upper bound is tested
// first because converting an out-of-range double to an integer is undefined.
std::uint32_t whole_minutes(double seconds) {
  const double minutes = std::round(seconds / 60.0);
  if (!(minutes > 0.0)) return 0;  // also NaN
  if (minutes >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(minutes);
}

}  // namespace

SessionReflection build_reflection(const NeuroState& state, std::uint64_t set_aside,
                                   std::uint64_t recovered) {
  SessionReflection none;
  const std::int32_t net = net_words(state);
  if (net < MIN_REFLECTION_WORDS) return none;

  const bool calibrated = is_calibrated(state);
  const float ratio = calibrated ? flow_ratio(state) : 0.0f;
  const double flow_seconds = calibrated ? state.calibration.flow_secs : 0.0;
  const std::optional<std::uint32_t> days_away = days_since_last_session(state.history, *state.clock);
  const std::optional<std::uint32_t> streak =
      streak_if_goal_met(state.history, net, state.daily_goal, *state.clock);

  // The two goal cases exclude each other, so four slots hold every combination; another
  // independent case needs a larger array.
  Candidate candidates[4];
  std::size_t count = 0;
  // Goal comparisons in 64 bits: the goal is unsigned and may exceed i32.
  const std::int64_t net64 = net;
  // A goal of 0 counts as 1 here.
  const std::int64_t goal = std::max<std::uint32_t>(state.daily_goal, 1);
  if (net64 >= 2 * goal) {
    candidates[count++] = {0.9f, ReflectionKind::StrongDay, 0};
  } else if (net64 >= goal) {
    candidates[count++] = {0.75f, ReflectionKind::MarkHit, 0};
  }
  if (calibrated && ratio >= 0.55f) {
    // A ratio of 0.75 scores 0.2 * 0.8 + 0.6 = 0.76; the cap is reached at 0.95.
    candidates[count++] = {std::min((ratio - 0.55f) * 0.8f + 0.6f, 0.92f), ReflectionKind::WordsMoving, 0};
  }
  if (days_away && *days_away >= 4 && net64 >= static_cast<std::int64_t>(state.daily_goal)) {
    const float days = static_cast<float>(std::min<std::uint32_t>(*days_away, 30));
    // Four days score about 0.73 and thirty or more 0.9, while the reported value keeps the
    // uncapped day count.
    candidates[count++] = {days / 30.0f * 0.2f + 0.7f, ReflectionKind::WelcomeBack, *days_away};
  }
  if (streak && *streak >= 2) {
    const float days = static_cast<float>(std::min<std::uint32_t>(*streak, 10));
    candidates[count++] = {std::min(days * 0.03f + 0.68f, 0.95f), ReflectionKind::StreakRunning, *streak};
  }

  // The first candidate with the highest score wins; a tie keeps the earlier.
  const Candidate* best = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    if (best == nullptr || candidates[i].score > best->score) best = &candidates[i];
  }
  if (best == nullptr || best->score < MIN_REFLECTION_SCORE) return none;

  return SessionReflection{
      .kind = static_cast<std::uint32_t>(best->kind),
      .value = best->value,
      .set_aside = set_aside,
      .recovered = recovered,
      .net_words = net,
      .flow_minutes = whole_minutes(flow_seconds),
  };
}

}  // namespace tessary::neuro
