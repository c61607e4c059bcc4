#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fx/tween/color.h"

namespace tessary::fx {
namespace {

void expect_color_near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "component " << c;
}

TEST(LerpColorHsl, KnownBlends) {
  struct Row {
    const char* name;
    Vec3 a;
    Vec3 b;
    float t;
    Vec3 expected;
  };
  const Vec3 red{1, 0, 0}, blue{0, 0, 1}, grey{0.5f, 0.5f, 0.5f};
  const std::vector<Row> rows = {
      {"before the start", red, blue, -0.5f, red},
      {"at the end", red, blue, 1.0f, blue},
      // Hue 0 to 0.667 goes the short way, backwards through 0.833.
      {"red to blue via magenta", red, blue, 0.5f, {1, 0, 1}},
      // The grey counts as hue 0, so the way is the same; the saturation
      // rises from 0 to 0.5 at lightness 0.5: hue 0.833 gives (0.75, 0.25, 0.75).
      {"grey to blue via magenta", grey, blue, 0.5f, {0.75f, 0.25f, 0.75f}},
      {"equal colours", {0.2f, 0.6f, 0.3f}, {0.2f, 0.6f, 0.3f}, 0.3f, {0.2f, 0.6f, 0.3f}},
      {"green to blue via cyan", {0, 1, 0}, blue, 0.5f, {0, 1, 1}},
      // An HDR colour above lightness 1: the negative saturation converts
      // back exactly, not to grey.
      {"HDR beyond max + min = 2", {1.4f, 1.2f, 0.9f}, {1.4f, 1.2f, 0.9f}, 0.5f, {1.4f, 1.2f, 0.9f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expect_color_near(lerp_color_hsl(row.a, row.b, row.t), row.expected);
  }
}

TEST(LerpColorHsl, HdrColoursAtLightnessOneStayFinite) {
  // max + min = 2 makes the saturation's denominator 0; such a colour counts
  // as grey at its lightness.
  const Vec3 hdr{1.5f, 0.5f, 1.0f};
  for (float t : {0.0001f, 0.25f, 0.5f, 0.9999f}) {
    Vec3 mixed = lerp_color_hsl(hdr, Vec3{1.0f, 0.5f, 1.0f}, t);
    for (float c : mixed) EXPECT_TRUE(std::isfinite(c)) << t;
  }
  expect_color_near(lerp_color_hsl(hdr, Vec3{1.0f, 1.0f, 1.0f}, 0.5f), {1, 1, 1});
  // Beyond lightness 1 the formulas stand as they are, negative and large
  // saturations included (worked out in double precision by hand).
  expect_color_near(lerp_color_hsl(Vec3{1.4f, 1.2f, 0.9f}, Vec3{1.3f, 0.6f, 0.8f}, 0.5f),
                    {0.916667f, 1.141429f, 1.183333f}, 1e-4f);
}

}  // namespace
}  // namespace tessary::fx
