/*
 * Takes in a new word count once typing has rested, and advances the rhythm on each tick.
 * word_refresh_due says when a count is wanted; refresh_words stores it, queues the milestones it
 * reaches and clears words_dirty, which ends the request. tick_neuro later hands that queue out
 * with the frame's figures. They share one NeuroState, whose clock and store must be set
 * beforehand.
 */
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/log.h"
#include "neuro/duration.h"
#include "neuro/frame.h"

namespace tessary::neuro {
namespace {

constexpr const char* LOG_TARGET = "tessary::neuro";

constexpr float FLOW_HEAT = 0.5f;

}  // namespace

bool word_refresh_due(const NeuroState& state, std::optional<SteadyInstant> last_edit,
                      SteadyInstant now) {
  return state.words_dirty && last_edit &&
         seconds_between_f32(*last_edit, now) > WORD_REFRESH_PAUSE_SECS;
}

void refresh_words(NeuroState& state, std::uint32_t word_count) {
  static const auto logger = log::get(LOG_TARGET);
  state.current_words = word_count;
  const std::int32_t delta = net_words(state);
  // Widened first, as the size of the lowest 32-bit value does not fit in 32 bits. Cutting 300
  // words counts as much as writing 300.
  const std::int64_t size = std::llabs(static_cast<std::int64_t>(delta));

  std::vector<Milestone> reached;
  // One large change, such as a paste, can pass several thresholds at once; the index only moves
  // forward here, so falling back below one does not queue it again.
  while (state.next_words_milestone < WORD_MILESTONES.size() &&
         size >= WORD_MILESTONES[state.next_words_milestone]) {
    reached.push_back(Milestone::words(WORD_MILESTONES[state.next_words_milestone]));
    ++state.next_words_milestone;
  }
  if (state.daily_goal != 0 && !state.goal_complete_fired && goal_progress(state) >= 1.0f) {
    state.goal_complete_fired = true;
    reached.push_back(Milestone::goal_complete());
  }

  for (const Milestone& milestone : reached) {
    if (milestone.kind == MilestoneKind::Words) {
      logger->info("milestone: Words({})", milestone.value);
      if (milestone.value >= CALIBRATION_WORDS && !is_calibrated(state)) {
        // A finished baseline goes to the running rhythm and the saved history together, keeping
        // the two equal.
        if (auto baseline = finish_calibration(state.calibration, milestone.value)) {
          state.rhythm.baseline = *baseline;
          state.history.baseline = *baseline;
          state.store->save(state.history);
        }
      }
    } else if (milestone.kind == MilestoneKind::GoalComplete) {
      logger->info("milestone: GoalComplete (net_words={})", delta);
    }
  }

  state.pending_milestones.insert(state.pending_milestones.end(), reached.begin(), reached.end());
  state.words_dirty = false;
}

NeuroFrameContent tick_neuro(NeuroState& state) {
  const SteadyInstant now = state.clock->steady_now();
  const float dt = seconds_between_f32(state.last_tick, now);
  state.last_tick = now;

  const float progress = goal_progress(state);
  const float offset = PAUSE_FLOOR[state.rhythm.pause_context_byte()];
  state.rhythm.heat_floor = std::min(MAX_HEAT_FLOOR, std::max(0.0f, MAX_HEAT_FLOOR * progress + offset));

  tick_heat(state.rhythm, dt, now);

  const bool calibrated = is_calibrated(state);
  if (calibrated && state.rhythm.momentum > 0.0f) {
    // Flow time grows only inside active time, so it is a share of it.
    state.calibration.active_secs += dt;
    if (state.rhythm.heat >= FLOW_HEAT) state.calibration.flow_secs += dt;
  }

  NeuroFrameContent frame;
  frame.stats = NeuroStats{
      .session_secs = state.session_start ? seconds_between_f64(*state.session_start, now) : 0.0,
      .heat = state.rhythm.heat,
      .goal_progress = progress,
      .burst_keys = state.rhythm.burst_keys,
      .cpm = state.rhythm.cpm,
      .net_words = net_words(state),
      .momentum = state.rhythm.momentum,
      .flow_ratio = flow_ratio(state),
      .has_milestones = !state.pending_milestones.empty(),
      .calibrated = calibrated,
  };
  // Empties the queue, so each milestone is delivered once; has_milestones has to be read before
  // this.
  frame.milestones = std::exchange(state.pending_milestones, {});
  return frame;
}

}  // namespace tessary::neuro
