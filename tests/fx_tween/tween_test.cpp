/*
 * Checks sampling of the tween kinds (constant, eased, keyframed) for single floats and for three
 * components, then the easing curves themselves. Keyframes pass through a curve that depends on
 * the number of keys: one key is a constant, two are a straight line, and three or more a spline
 * through neighbouring keys. Expected values come from the formulas worked by hand, so they do not
 * lean on the code under test, apart from the row that calls its easing function directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "fx/tween/easing.h"
#include "fx/tween/tween.h"

namespace tessary::fx {
namespace {

using Key = Keyframe<float>;

TEST(Tween, SamplesOfEachKind) {
  struct Row {
    const char* name;
    Tween tween;
    float t;
    float expected;
  };
  Keyframes<float> one = Keyframes<float>::from(std::array<Key, 1>{{{0.4f, 3.0f}}});
  Keyframes<float> line = Keyframes<float>::from(std::array<Key, 2>{{{0.0f, 0.0f}, {1.0f, 10.0f}}});
  // With the end values repeated as outer neighbours, the first half works out as 0.5 * (10 * 0.5
  // + 40 * 0.25 - 30 * 0.125) = 5.625, where a straight line would give 5. The second half mirrors
  // it.
  Keyframes<float> peak = Keyframes<float>::from(std::array<Key, 3>{{{0.0f, 0.0f}, {1.0f, 10.0f}, {2.0f, 0.0f}}});
  const std::vector<Row> rows = {
      {"constant", Constant<float>{2.5f}, 123.0f, 2.5f},
      {"eased passes t unclamped", Eased<float>{1.0f, 3.0f, ease_out_cubic}, 2.0f, 1.0f + 2.0f * ease_out_cubic(2.0f)},
      {"eased midway", Eased<float>{0.0f, 8.0f, ease_in_out_quad}, 0.25f, 8.0f * 0.125f},
      {"one key before", one, -5.0f, 3.0f},
      {"one key at", one, 0.4f, 3.0f},
      {"one key after", one, 9.0f, 3.0f},
      {"two keys are linear", line, 0.5f, 5.0f},
      {"two keys before the start", line, -1.0f, 0.0f},
      {"two keys past the end", line, 2.0f, 10.0f},
      {"three keys on the middle key", peak, 1.0f, 10.0f},
      {"three keys, first segment", peak, 0.5f, 5.625f},
      {"three keys, second segment", peak, 1.5f, 5.625f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(sample_tween(row.tween, row.t), row.expected, 1e-5f);
  }
}

TEST(Tween, KeyframesAreBuiltFromOneToEightKeys) {
  std::vector<Key> keys;
  // No keys means nothing to sample, so the build fails with an empty optional.
  EXPECT_FALSE(Keyframes<float>::from_keys(keys).has_value());
  for (int i = 0; i < 8; ++i) {
    keys.push_back({static_cast<float>(i), static_cast<float>(i * i)});
    std::optional<Keyframes<float>> built = Keyframes<float>::from_keys(keys);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->count(), keys.size());
    // A time far past the last key holds that key's value, so each round also shows that the
    // newest key was taken in.
    EXPECT_FLOAT_EQ(sample_tween(*built, 100.0f), static_cast<float>(i * i));
  }
  // The ninth key is one too many; the vector keeps it, which is why the check below takes the
  // first eight.
  keys.push_back({8.0f, 0.0f});
  EXPECT_FALSE(Keyframes<float>::from_keys(keys).has_value());
  // Eight keys: the last segment repeats the last value as its far neighbour.
  std::optional<Keyframes<float>> eight = Keyframes<float>::from_keys(std::span(keys).first(8));
  ASSERT_TRUE(eight.has_value());
  // Time 6.5 lies midway between keys 6 and 7, with values 36 and 49. The neighbour before is 25,
  // and the spline gives 43.1875 instead of the 42.5 of a straight line.
  float p0 = 25, p1 = 36, p2 = 49, p3 = 49, u = 0.5f;
  float expected = 0.5f * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                           (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
  EXPECT_NEAR(sample_tween(*eight, 6.5f), expected, 1e-4f);
}

TEST(Tween, ThreeComponentsShareTheirTimes) {
  Keyframes<Vec3> keys = Keyframes<Vec3>::from(std::array<Keyframe<Vec3>, 3>{
      {{0.0f, {0.0f, 1.0f, 2.0f}}, {1.0f, {10.0f, 1.0f, -2.0f}}, {2.0f, {0.0f, 1.0f, 2.0f}}}});
  Vec3 mid = sample_tween3(keys, 0.5f);
  EXPECT_NEAR(mid[0], 5.625f, 1e-5f);
  // Equal values at all keys stay flat, because the spline's weights add up to 1.
  EXPECT_NEAR(mid[1], 1.0f, 1e-5f);
  EXPECT_NEAR(mid[2], 2.0f - 4.0f * 0.5625f, 1e-5f);  // the same spline on the values 2, -2, 2
  EXPECT_EQ(sample_tween3(keys, 1.0f), (Vec3{10.0f, 1.0f, -2.0f}));
  EXPECT_EQ(sample_tween3(Constant<Vec3>{{1, 2, 3}}, 7.0f), (Vec3{1, 2, 3}));
  Vec3 eased = sample_tween3(Eased<Vec3>{{0, 0, 0}, {2, 4, 8}, ease_in_out_cubic}, 0.25f);
  // The curve gives 4 * 0.25^3 = 0.0625, a power of two, so the products are exact and can be
  // compared without a tolerance.
  EXPECT_EQ(eased, (Vec3{2 * 0.0625f, 4 * 0.0625f, 8 * 0.0625f}));
}

TEST(Easing, EndpointsAndShapes) {
  const std::vector<std::pair<const char*, Easing>> curves = {{"ease_out_back", ease_out_back},
                                                               {"ease_in_out_cubic", ease_in_out_cubic},
                                                               {"ease_out_cubic", ease_out_cubic},
                                                               {"ease_in_out_quad", ease_in_out_quad}};
  for (const auto& [name, curve] : curves) {
    SCOPED_TRACE(name);
    EXPECT_NEAR(curve(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(curve(1.0f), 1.0f, 1e-6f);
  }
  EXPECT_FLOAT_EQ(ease_in_out_cubic(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(ease_in_out_quad(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(ease_in_out_cubic(0.25f), 0.0625f);
  // The second half mirrors the first: 1 - 2 * 0.25^2 = 0.875.
  EXPECT_FLOAT_EQ(ease_in_out_quad(0.75f), 0.875f);

  // This curve overshoots 1 before it comes back, so its highest point is searched in steps of
  // 0.001.
  float peak = 0.0f;
  float peak_t = 0.0f;
  for (int i = 0; i <= 1000; ++i) {
    float t = static_cast<float>(i) / 1000.0f;
    if (ease_out_back(t) > peak) {
      peak = ease_out_back(t);
      peak_t = t;
    }
  }
  EXPECT_NEAR(peak, 1.1f, 0.005f);
  // The curve is nearly flat around its top, so the time of the peak is less sharply defined than
  // its height and gets a wider tolerance.
  EXPECT_NEAR(peak_t, 0.58f, 0.01f);
}

}  // namespace
}  // namespace tessary::fx
