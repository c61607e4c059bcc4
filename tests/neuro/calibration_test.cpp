/*
 * Follows a calibration from collecting typing bursts to the baseline computed from them. Samples
 * are held in an optional that exists while a collection runs: adding without it does nothing, and
 * finishing successfully stores the baseline and clears it. A refused finish leaves the samples in
 * place, so collection can go on and be tried again later.
 */
#include <gtest/gtest.h>

#include "neuro/calibration.h"
#include "neuro_test_support.h"

namespace tessary::neuro {
namespace {

// Starts the collection before adding, because bursts added without a samples object are dropped.
Calibration collecting(std::initializer_list<BurstSample> bursts) {
  Calibration calibration;
  calibration.samples.emplace();
  for (const BurstSample& burst : bursts) add_calibration_sample(calibration, burst);
  return calibration;
}

TEST(Calibration, SamplesAreOnlyCollectedWhileACollectionRuns) {
  Calibration calibration;
  add_calibration_sample(calibration, {5, 0.2f, 0.01f, 200.0f});
  EXPECT_FALSE(calibration.samples);

  calibration = collecting({{5, 0.2f, 0.01f, 200.0f}, {7, 0.3f, 0.02f, 180.0f}});
  EXPECT_EQ(calibration.samples->burst_lengths, (std::vector<std::uint32_t>{5, 7}));
  EXPECT_EQ(calibration.samples->cpms, (std::vector<float>{200.0f, 180.0f}));
}

// The lengths 20, 30 and 40 have mean 30 and squared deviations summing to 200; dividing by one
// less than the count gives 100, hence a deviation of 10. The variance expected is the mean of the
// bursts' own variances, not the spread of their means.
TEST(Calibration, FinishesAtAThousandWordsWithTheMeansOfTheBursts) {
  testing::LogCapture log("tessary::neuro::calibration");
  Calibration calibration = collecting(
      {{20, 0.2f, 0.01f, 240.0f}, {30, 0.25f, 0.02f, 260.0f}, {40, 0.15f, 0.03f, 280.0f}});
  const auto baseline = finish_calibration(calibration, 1000);
  ASSERT_TRUE(baseline);
  EXPECT_FLOAT_EQ(baseline->mean_burst_length, 30.0f);
  EXPECT_FLOAT_EQ(baseline->burst_length_sd, 10.0f);
  EXPECT_FLOAT_EQ(baseline->iki_mean, 0.2f);
  EXPECT_FLOAT_EQ(baseline->iki_variance, 0.02f);
  EXPECT_FLOAT_EQ(baseline->mean_cpm, 260.0f);
  EXPECT_EQ(baseline->calibration_words, 1000u);
  EXPECT_EQ(calibration.baseline, baseline);
  EXPECT_FALSE(calibration.samples);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"calibration complete: burst=30.0\u00b110.0 iki=0.200 cpm=260"}));

  // Nothing left to finish with.
  EXPECT_FALSE(finish_calibration(calibration, 1500));
}

// Dividing by one less than the count would mean dividing by zero here, so the spread is defined
// as 0. The word count is stored as passed, not cut to 1000.
TEST(Calibration, OneSampleHasNoSpread) {
  Calibration calibration = collecting({{12, 0.2f, 0.01f, 240.0f}});
  const auto baseline = finish_calibration(calibration, 1500);
  ASSERT_TRUE(baseline);
  EXPECT_EQ(baseline->burst_length_sd, 0.0f);
  EXPECT_EQ(baseline->calibration_words, 1500u);
}

TEST(Calibration, RefusedTriesKeepEverySample) {
  struct Case {
    const char* name;
    std::vector<BurstSample> bursts;
    std::uint32_t words;
  };
  // Each row fails one condition and meets the others; 999 sits just under the word limit.
  const Case cases[] = {
      {"no bursts", {}, 1000},
      {"too few words", {{20, 0.2f, 0.01f, 240.0f}}, 999},
      {"no speed", {{20, 0.2f, 0.01f, 0.0f}}, 1000},
      {"no length", {{0, 0.2f, 0.01f, 240.0f}}, 1000},
  };
  testing::LogCapture log("tessary::neuro::calibration");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calibration calibration;
    calibration.samples.emplace();
    for (const BurstSample& burst : c.bursts) add_calibration_sample(calibration, burst);
    EXPECT_FALSE(finish_calibration(calibration, c.words));
    ASSERT_TRUE(calibration.samples);
    EXPECT_EQ(calibration.samples->burst_lengths.size(), c.bursts.size());
    EXPECT_FALSE(calibration.baseline);
  }
  // A refusal is silent, so repeated tries do not fill the log.
  EXPECT_TRUE(log.lines().empty());

  Calibration absent;
  EXPECT_FALSE(finish_calibration(absent, 1000));
  EXPECT_FALSE(absent.samples);
}

}  // namespace
}  // namespace tessary::neuro
