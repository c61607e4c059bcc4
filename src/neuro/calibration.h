#pragma once
// Calibration of the personal baseline: the finished bursts of one writing
// session are collected, and once the session has moved the document by a
// thousand words or more they become the writer's PersonalBaseline. The
// record also holds the session's flow and active seconds, which only count
// while calibrated.

#include <cstdint>
#include <optional>
#include <vector>

#include "neuro/history.h"
#include "neuro/rhythm.h"

namespace tessary::neuro {

// One entry per finished burst, in the four lists together.
struct CalibrationSamples {
  std::vector<std::uint32_t> burst_lengths;
  std::vector<float> iki_means;
  std::vector<float> iki_variances;
  std::vector<float> cpms;
};

struct Calibration {
  std::optional<CalibrationSamples> samples;  // absent once a baseline is in use
  double flow_secs = 0.0;    // calibrated, active and at heat 0.5 or more
  double active_secs = 0.0;  // calibrated and active
  std::optional<PersonalBaseline> baseline;
};

// The fewest words a session must move before its bursts make a baseline.
inline constexpr std::uint32_t CALIBRATION_WORDS = 1000;

// Appends one finished burst; does nothing while no collection is running.
void add_calibration_sample(Calibration& calibration, const BurstSample& sample);

// Turns the collected bursts into a baseline when the session has moved at
// least CALIBRATION_WORDS words and the bursts give positive means. On
// success the baseline is in use and the collection is gone; otherwise the
// collection stays as it was for a later, larger threshold.
std::optional<PersonalBaseline> finish_calibration(Calibration& calibration, std::uint32_t words);

}  // namespace tessary::neuro
