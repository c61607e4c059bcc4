/*
 * Runs a writing session from its set-up to its summary. create_neuro_state loads the history,
 * on_keystroke drives the rhythm, the calibration samples and the milestones, and
 * restart_writing_session records the session before clearing it. Progress is the difference
 * between two word counts, the one at the start and the current one, which the functions here set
 * or shift together. The small queries at the end derive their figures from the state on each
 * call, so they must be read before a reset.
 */
#include "neuro/neuro.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/log.h"
#include "neuro/duration.h"

namespace tessary::neuro {
namespace {

constexpr const char* LOG_TARGET = "tessary::neuro";

constexpr float RESUME_AFTER_PAUSE_SECS = 4.0f;
constexpr std::uint32_t FIRST_BURST_KEYS = 20;
constexpr std::uint32_t MINUTES_MILESTONE_STEP = 5;

// Momentum that a run starts with, so that a writer coming back to a good
// streak does not start cold: up to 0.3 from the last session's words and
// 0.04 per streak day (seven at most), 0.5 in all.
float startup_momentum(const SessionHistory& history) {
  const float from_words =
      history.last_session
          ? std::min(static_cast<float>(history.last_session->words_written) / 1000.0f, 0.3f)
          : 0.0f;
  // 200 words and a three-day streak give 0.2 + 0.12 = 0.32; both parts at their limits add up to
  // 0.58 and are cut to 0.5.
  const float from_streak =
      static_cast<float>(std::min<std::uint32_t>(history.streak.current_streak, 7)) * 0.04f;
  return std::clamp(from_words + from_streak, 0.0f, 0.5f);
}

// The baseline is held twice: compute_heat_target reads the rhythm's copy and is_calibrated the
// calibration's. Setting both here keeps them in step, and the samples are dropped because a
// baseline now exists.
void adopt_baseline(NeuroState& state, const PersonalBaseline& baseline) {
  state.rhythm.baseline = baseline;
  state.calibration.baseline = baseline;
  state.calibration.samples.reset();
}

std::uint32_t clamp_to_u32(std::int64_t value) {
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

// The state keeps plain pointers to the clock and the store, so both must outlive it.
NeuroState create_neuro_state(const Clock& clock, HistoryStore& store) {
  NeuroState state;
  state.clock = &clock;
  state.store = &store;
  // This comes before the baseline is adopted, since adopt_baseline removes the samples again; the
  // other order would leave both in place.
  state.calibration.samples.emplace();
  state.last_tick = clock.steady_now();
  state.history = store.load();
  if (state.history.baseline && is_valid_baseline(*state.history.baseline)) {
    adopt_baseline(state, *state.history.baseline);
  }
  state.rhythm.momentum = startup_momentum(state.history);
  return state;
}

void set_session_words(NeuroState& state, std::uint32_t word_count) {
  state.words_at_start = word_count;
  state.current_words = word_count;
  state.next_words_milestone = 0;
}

// Shifts both counts alike so that the net stays the same: 100 and 150 moved by 30 become 130 and
// 180, still 50 net. Each count is clamped on its own, so a shift of -120 gives 0 and 30, and the
// net drops to 30.
void rebase_session_words(NeuroState& state, std::int64_t difference) {
  state.words_at_start = clamp_to_u32(static_cast<std::int64_t>(state.words_at_start) + difference);
  state.current_words = clamp_to_u32(static_cast<std::int64_t>(state.current_words) + difference);
}

void on_keystroke(NeuroState& state, SteadyInstant now, const TextBeforeCaret& text) {
  static const auto logger = log::get(LOG_TARGET);
  // This must run before track_keystroke, which overwrites last_key with the present keystroke.
  if (state.rhythm.last_key &&
      seconds_between_f32(*state.rhythm.last_key, now) > RESUME_AFTER_PAUSE_SECS) {
    logger->info("milestone: ResumeAfterPause");
    state.pending_milestones.push_back(Milestone::resume_after_pause());
  }
  if (!state.session_start) state.session_start = now;

  track_keystroke(state.rhythm, now, text);

  // Taking the burst out empties the slot, so one burst is not sampled again at the next key. Once
  // calibrated, it is taken and discarded.
  if (std::optional<BurstSample> burst = std::exchange(state.rhythm.last_burst, std::nullopt)) {
    if (!is_calibrated(state)) add_calibration_sample(state.calibration, *burst);
  }

  if (state.rhythm.burst_keys >= FIRST_BURST_KEYS && !state.first_burst_fired) {
    state.first_burst_fired = true;
    logger->info("milestone: FirstBurst (burst_length={})", state.rhythm.burst_keys);
    state.pending_milestones.push_back(Milestone::first_burst());
  }

  // Minute marks are only looked at when a key arrives: a mark passed in
  // silence is reported only if this keystroke still falls on it.
  const double seconds = session_seconds(state);
  const std::uint32_t whole_seconds =
      seconds >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())
          ? std::numeric_limits<std::uint32_t>::max()
          : static_cast<std::uint32_t>(std::max(seconds, 0.0));
  const std::uint32_t minutes = whole_seconds / 60;
  // Minute 5 lasts from 300 to 359 seconds, and the stored mark keeps further keys within it from
  // reporting again. If the next key comes at 390 seconds, minute 5 is skipped and 10 is the next
  // candidate.
  if (minutes > state.last_minutes_milestone && minutes % MINUTES_MILESTONE_STEP == 0) {
    logger->info("milestone: SessionMinutes({})", minutes);
    state.pending_milestones.push_back(Milestone::session_minutes(minutes));
    state.last_minutes_milestone = minutes;
  }
}

void summarize_session(NeuroState& state) {
  const std::int32_t net = net_words(state);
  // A session that lost words reports 0 written but keeps its negative net.
  const SessionSummary summary{
      .session_secs = session_seconds(state),
      .words_written = static_cast<std::uint32_t>(std::max(net, 0)),
      .net_words = net,
      .daily_goal = state.daily_goal,
  };
  // The history in memory is updated first, because that is what gets saved.
  record_session(state.history, summary, state.rhythm.heat, flow_ratio(state), *state.clock);
  state.store->save(state.history);
}

void start_new_session(NeuroState& state, std::uint32_t word_count) {
  // This clears the rhythm's baseline, heat and momentum as well, so the baseline has to be
  // adopted again below.
  state.rhythm = RhythmState{};
  state.session_start.reset();
  state.next_words_milestone = 0;
  state.words_at_start = word_count;
  state.current_words = word_count;
  // A goal set earlier does not carry over; a caller that wants another one calls set_daily_goal
  // after this.
  state.daily_goal = DEFAULT_DAILY_GOAL;
  state.goal_complete_fired = false;
  state.first_burst_fired = false;
  state.last_minutes_milestone = 0;
  state.pending_milestones.clear();

  state.calibration.flow_secs = 0.0;
  state.calibration.active_secs = 0.0;
  // A stored baseline is only trusted when it passes the same test as at
  // start-up; otherwise the new session collects bursts afresh.
  if (state.history.baseline && is_valid_baseline(*state.history.baseline)) {
    adopt_baseline(state, *state.history.baseline);
  } else {
    state.calibration.samples.emplace();
    state.calibration.baseline.reset();
  }
}

// The summary comes first because it reads the counts, heat and flow times that the new session
// resets.
void restart_writing_session(NeuroState& state, std::uint32_t word_count) {
  summarize_session(state);
  start_new_session(state, word_count);
}

void set_daily_goal(NeuroState& state, std::uint32_t goal) {
  state.daily_goal = goal;
  state.goal_complete_fired = false;
}

// The baseline is tested on each call, so one that is present but invalid counts as not
// calibrated.
bool is_calibrated(const NeuroState& state) {
  return state.calibration.baseline && is_valid_baseline(*state.calibration.baseline);
}

std::int32_t net_words(const NeuroState& state) {
  // Both counts fit in 32 bits; their difference may not, so it saturates.
  const std::int64_t difference =
      static_cast<std::int64_t>(state.current_words) - static_cast<std::int64_t>(state.words_at_start);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      difference, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Measures from the first keystroke to the clock's current time, pauses included; before that
// keystroke it is 0.
double session_seconds(const NeuroState& state) {
  if (!state.session_start) return 0.0;
  return seconds_between_f64(*state.session_start, state.clock->steady_now());
}

// Zero can mean no flow, no valid baseline or less than one active second; that last limit also
// prevents division by zero. 300 flow seconds out of 400 active ones give 0.75.
float flow_ratio(const NeuroState& state) {
  if (!is_calibrated(state) || state.calibration.active_secs < 1.0) return 0.0f;
  return static_cast<float>(state.calibration.flow_secs / state.calibration.active_secs);
}

// A net loss counts as 0 and a passed goal as 1, so 300 words towards 500 give 0.6. A goal of 0
// returns before the division.
float goal_progress(const NeuroState& state) {
  if (state.daily_goal == 0) return 0.0f;
  const float net = static_cast<float>(std::max(net_words(state), 0));
  return std::min(net / static_cast<float>(state.daily_goal), 1.0f);
}

}  // namespace tessary::neuro
