/*
 * Keeps the running typing figures and turns them into heat and momentum. Keystrokes enter through
 * track_keystroke, which splits them into bursts, passes the gaps within a burst to feed_interval
 * and then recomputes the heat target. tick_heat works on elapsed time instead, letting an idle
 * target decay and moving the shown heat towards it. Both change the same RhythmState, where a
 * finished burst waits in last_burst for the caller to take it.
 */
#include "neuro/rhythm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "neuro/duration.h"

namespace tessary::neuro {
namespace {

constexpr float EWMA_WEIGHT = 0.15f;
constexpr float VARIANCE_FACTOR = 0.85f;
constexpr float CPM_SMOOTHING = 0.2f;

constexpr float BURST_WEIGHT = 0.4f;
constexpr float REGULARITY_WEIGHT = 0.3f;
constexpr float SPEED_WEIGHT = 0.3f;
constexpr float REFERENCE_BURST_KEYS = 60.0f;
constexpr float REFERENCE_CPM = 300.0f;

constexpr float TARGET_DECAY_PER_SEC = 0.3f;
constexpr float MOMENTUM_RISE_PER_SEC = 3.0f;
constexpr float MOMENTUM_FALL_PER_SEC = 0.07f;
constexpr float HEAT_RISE_PER_SEC = 3.0f;
constexpr float HEAT_FALL_PER_SEC = 0.8f;

void feed_interval(RhythmState& rhythm, float interval) {
  if (rhythm.iki_samples == 0) {
    rhythm.iki_mean = interval;
    rhythm.iki_variance = 0.0f;
  } else {
    // The deviation is taken from the old mean, before the mean moves. With mean 0.2, variance 0
    // and interval 0.3, d is 0.1, the mean becomes 0.215 and the variance 0.0015 * 0.85 =
    // 0.001275.
    const float d = interval - rhythm.iki_mean;
    rhythm.iki_mean += EWMA_WEIGHT * d;
    rhythm.iki_variance = (rhythm.iki_variance + EWMA_WEIGHT * d * d) * VARIANCE_FACTOR;
  }
  // Wrapping to 0 would make the next interval overwrite the averages as if it were the first.
  if (rhythm.iki_samples != std::numeric_limits<std::uint32_t>::max()) ++rhythm.iki_samples;

  rhythm.intervals[rhythm.ring_pos] = interval;
  rhythm.ring_pos = (rhythm.ring_pos + 1) % RhythmState::RING_SIZE;
  rhythm.ring_len = std::min<std::uint32_t>(rhythm.ring_len + 1, RhythmState::RING_SIZE);

  float sum = 0.0f;
  // Slots fill from 0 and wrap only once the ring is full, so the first ring_len slots are the
  // valid ones.
  for (std::uint32_t i = 0; i < rhythm.ring_len; ++i) sum += rhythm.intervals[i];
  // Keys arriving at practically the same instant would otherwise divide by almost zero. Sixteen
  // intervals totalling 3.2 seconds give a rate of 300.
  if (sum > 0.001f) {
    const float rate = static_cast<float>(rhythm.ring_len) / sum * 60.0f;
    if (rhythm.cpm < 0.001f) {
      rhythm.cpm = rate;
    } else {
      rhythm.cpm += (rate - rhythm.cpm) * CPM_SMOOTHING;
    }
  }
}

}  // namespace

float compute_heat_target(const RhythmState& rhythm) {
  const float keys = static_cast<float>(rhythm.burst_keys);
  float target;
  if (rhythm.baseline) {
    const PersonalBaseline& base = *rhythm.baseline;
    float burst;
    if (base.burst_length_sd > 0.001f) {
      // Only keys beyond the writer's mean count, up to two deviations: mean 40, deviation 10 and
      // 55 keys give 1.5 * 0.5 = 0.75.
      burst = std::clamp((keys - base.mean_burst_length) / base.burst_length_sd, 0.0f, 2.0f) * 0.5f;
    } else if (base.mean_burst_length > 0.001f) {
      burst = std::min(keys / base.mean_burst_length, 1.0f);
    } else {
      burst = std::min(keys / REFERENCE_BURST_KEYS, 1.0f);
    }
    float regularity = 0.0f;
    if (base.iki_variance > 0.0001f) {
      // This term already carries its 0.3 share, so the sum below adds it without
      // REGULARITY_WEIGHT.
      regularity = std::clamp(1.0f - rhythm.iki_variance / base.iki_variance, 0.0f, 1.0f) * 0.3f;
    }
    float speed;
    if (base.mean_cpm > 0.001f) {
      // Typing at one's own mean speed gives 0.5; full marks need one and a half times that.
      speed = std::clamp(rhythm.cpm / base.mean_cpm - 0.5f, 0.0f, 1.0f);
    } else {
      speed = std::min(rhythm.cpm / REFERENCE_CPM, 1.0f);
    }
    target = BURST_WEIGHT * burst + regularity + SPEED_WEIGHT * speed;
  } else {
    // The spread relative to the mean interval. With no intervals yet it is 1, so a first key
    // earns nothing for regularity.
    const float irregularity =
        rhythm.iki_mean > 0.001f ? std::min(std::sqrt(rhythm.iki_variance) / rhythm.iki_mean, 1.0f)
                                 : 1.0f;
    target = BURST_WEIGHT * std::min(keys / REFERENCE_BURST_KEYS, 1.0f) +
             REGULARITY_WEIGHT * (1.0f - irregularity) +
             SPEED_WEIGHT * std::min(rhythm.cpm / REFERENCE_CPM, 1.0f);
  }
  return std::clamp(target, 0.0f, 1.0f);
}

void track_keystroke(RhythmState& rhythm, SteadyInstant now, const TextBeforeCaret& text) {
  if (!rhythm.last_key) {
    rhythm.burst_keys = 1;
    rhythm.last_key = now;
  } else {
    const float gap = seconds_between_f32(*rhythm.last_key, now);
    if (gap > BURST_GAP_SECS) {
      // A lone key has no interval to sample. The averages run on across bursts, so the sample
      // holds their values at the pause, not figures of this burst alone.
      if (rhythm.burst_keys > 1) {
        rhythm.last_burst = BurstSample{rhythm.burst_keys, rhythm.iki_mean, rhythm.iki_variance,
                                        rhythm.cpm};
      }
      rhythm.pause_context = text.pause_context();
      // The pause itself is not an inter-key interval: the averages and the
      // ring keep what they had.
      rhythm.burst_keys = 1;
      rhythm.last_key = now;
    } else {
      if (rhythm.burst_keys != std::numeric_limits<std::uint32_t>::max()) ++rhythm.burst_keys;
      feed_interval(rhythm, gap);
      rhythm.last_key = now;
    }
  }
  rhythm.heat_target = compute_heat_target(rhythm);
}

void tick_heat(RhythmState& rhythm, float dt, SteadyInstant now) {
  if (!rhythm.last_key) {
    rhythm.momentum = std::max(rhythm.momentum - MOMENTUM_FALL_PER_SEC * dt, 0.0f);
  } else {
    const float idle = seconds_between_f32(*rhythm.last_key, now);
    if (idle > IDLE_SECS) {
      // The floor also lifts a target that lies below it, once the idle limit is passed.
      rhythm.heat_target = std::max(rhythm.heat_floor, rhythm.heat_target - TARGET_DECAY_PER_SEC * dt);
    }
    // At exactly the idle limit the target holds but momentum already falls.
    if (idle < IDLE_SECS) {
      rhythm.momentum = std::min(rhythm.momentum + MOMENTUM_RISE_PER_SEC * dt, 1.0f);
    } else {
      rhythm.momentum = std::max(rhythm.momentum - MOMENTUM_FALL_PER_SEC * dt, 0.0f);
    }
  }
  // Heat follows the target as just decayed and is bounded by it, so it cannot overshoot. A full
  // rise takes a third of a second, a full fall 1.25 seconds.
  if (rhythm.heat_target > rhythm.heat) {
    rhythm.heat = std::min(rhythm.heat_target, rhythm.heat + HEAT_RISE_PER_SEC * dt);
  } else if (rhythm.heat_target < rhythm.heat) {
    rhythm.heat = std::max(rhythm.heat_target, rhythm.heat - HEAT_FALL_PER_SEC * dt);
  }
}

}  // namespace tessary::neuro
