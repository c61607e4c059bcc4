/*
 * Gathers burst figures into parallel lists and reduces them to one averaged baseline.
 * add_calibration_sample grows the lists while they exist; finish_calibration reads them, and only
 * a successful result stores the baseline and drops the lists. After that both functions do
 * nothing until samples is set again, so each collection yields at most one baseline.
 */
#include "neuro/calibration.h"

#include <cmath>

#include "core/log.h"

namespace tessary::neuro {
namespace {

constexpr const char* LOG_TARGET = "tessary::neuro::calibration";

float mean_of(const std::vector<float>& values) {
  if (values.empty()) return 0.0f;
  float sum = 0.0f;
  for (float value : values) sum += value;
  return sum / static_cast<float>(values.size());
}

}  // namespace

void add_calibration_sample(Calibration& calibration, const BurstSample& sample) {
  if (!calibration.samples) return;
  CalibrationSamples& samples = *calibration.samples;
  samples.burst_lengths.push_back(sample.burst_length);
  samples.iki_means.push_back(sample.iki_mean);
  samples.iki_variances.push_back(sample.iki_variance);
  samples.cpms.push_back(sample.cpm);
}

std::optional<PersonalBaseline> finish_calibration(Calibration& calibration, std::uint32_t words) {
  if (!calibration.samples) return std::nullopt;
  const CalibrationSamples& samples = *calibration.samples;
  if (samples.burst_lengths.empty() || samples.cpms.empty()) return std::nullopt;

  // The lengths are summed as integers; 64 bits so that no session can wrap it.
  std::uint64_t length_sum = 0;
  for (std::uint32_t length : samples.burst_lengths) length_sum += length;
  const float count = static_cast<float>(samples.burst_lengths.size());
  const float mean_burst_length = static_cast<float>(length_sum) / count;
  float burst_length_sd = 0.0f;
  // Dividing by count - 1 needs at least two bursts; a single one keeps a deviation of 0. Lengths
  // 10, 20 and 30 have mean 20, squares summing to 200 and a deviation of sqrt(200 / 2) = 10.
  if (samples.burst_lengths.size() > 1) {
    float squares = 0.0f;
    for (std::uint32_t length : samples.burst_lengths) {
      const float d = static_cast<float>(length) - mean_burst_length;
      squares += d * d;
    }
    burst_length_sd = std::sqrt(squares / (count - 1.0f));
  }
  const PersonalBaseline baseline{
      .mean_burst_length = mean_burst_length,
      .burst_length_sd = burst_length_sd,
      .iki_mean = mean_of(samples.iki_means),
      .iki_variance = mean_of(samples.iki_variances),
      .mean_cpm = mean_of(samples.cpms),
      .calibration_words = words,
  };
  // Written as !(x > 0) so that a NaN mean is turned down too, which x <= 0 would let through.
  if (words < CALIBRATION_WORDS || !(baseline.mean_burst_length > 0.0f) ||
      !(baseline.mean_cpm > 0.0f)) {
    return std::nullopt;
  }

  log::get(LOG_TARGET)
      ->info("calibration complete: burst={:.1f}\u00b1{:.1f} iki={:.3f} cpm={:.0f}",
             baseline.mean_burst_length, baseline.burst_length_sd, baseline.iki_mean,
             baseline.mean_cpm);
  calibration.baseline = baseline;
  // The local samples refers into this optional, so the reset must follow its last use; baseline
  // holds its own values.
  calibration.samples.reset();
  return baseline;
}

}  // namespace tessary::neuro
