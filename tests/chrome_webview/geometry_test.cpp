#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "chrome/webview/geometry.h"

namespace tessary::chrome::webview {
namespace {

using platform::FrameExtents;
using platform::PhysicalRect;

TEST(ToPhysical, ScalesTruncatesAndSaturates) {
  struct Case {
    double logical;
    double dpi;
    std::int32_t expected;
  };
  const Case cases[] = {
      {270, 120, 337}, {270, 144, 405}, {600 * 96.0 / 144, 144, 600}, {400, 144, 600}, {270, 0, 270},
      {270, 96, 270},  {-270, 120, -337}, {1e12, 96, 2147483647},     {-1e12, 96, -2147483647 - 1},
      {std::nan(""), 96, 0}, {std::numeric_limits<double>::infinity(), 96, 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(to_physical(c.logical, c.dpi), c.expected) << c.logical << " at " << c.dpi;
  // Preferences at 144 dpi.
  EXPECT_EQ(to_physical(400, 144), 600);
  EXPECT_EQ(to_physical(270, 144), 405);
}

TEST(ClampPanelSide, KeepsPageSizesWithinWhatXCarries) {
  EXPECT_EQ(clamp_panel_side(-5), 1);
  EXPECT_EQ(clamp_panel_side(0), 1);
  EXPECT_EQ(clamp_panel_side(320), 320);
  EXPECT_EQ(clamp_panel_side(40000), 32767);
  EXPECT_EQ(clamp_panel_side(std::numeric_limits<std::int64_t>::max()), 32767);
}

TEST(DialogOuterRect, CentresOnTheOwnerAndStaysInTheWorkArea) {
  const FrameExtents frame{2, 2, 20, 2};
  const PhysicalRect work{0, 0, 1280, 1000};
  struct Case {
    PhysicalRect owner;
    std::int32_t width;
    std::int32_t height;
    std::optional<PhysicalRect> work;
    PhysicalRect expected;
  };
  const Case cases[] = {
      // Centred: outer 364 × 342 on an owner at (100, 100) 800 × 600.
      {{100, 100, 800, 600}, 360, 320, work, {318, 229, 364, 342}},
      // Halves truncate toward zero, also when negative.
      {{0, 0, 101, 101}, 100, 100, std::nullopt, {-1, -10, 104, 122}},
      // Pushed right and down into the work area, then left and up.
      {{-500, -400, 200, 200}, 360, 320, work, {0, 0, 364, 342}},
      {{1200, 900, 400, 400}, 360, 320, work, {916, 658, 364, 342}},
      // Larger than the work area: right and bottom edges on the work area's.
      {{100, 100, 800, 600}, 1400, 1100, work, {-124, -122, 1404, 1122}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialog_outer_rect(c.owner, c.width, c.height, frame, c.work), c.expected);
  }
  EXPECT_EQ(client_inside({318, 229, 364, 342}, frame), (PhysicalRect{320, 249, 360, 320}));
}

TEST(RoundedRectRows, CutsTheCornersAlike) {
  const auto rows = rounded_rect_rows(40, 30, 16, 16);
  ASSERT_EQ(rows.size(), 30u);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    EXPECT_EQ(rows[y].y, static_cast<std::int32_t>(y));
    // Top and bottom mirror each other; left inset and right inset match.
    EXPECT_EQ(rows[y].begin, rows[rows.size() - 1 - y].begin) << y;
    EXPECT_EQ(rows[y].begin, 40 - rows[y].end + (rows[y].begin > 0 ? 1 : 0)) << y;
  }
  EXPECT_GT(rows.front().begin, 3);
  EXPECT_EQ(rows[15].begin, 0);
  EXPECT_EQ(rows[15].end, 40);
  EXPECT_LT(rows[1].begin, rows[0].begin);
  EXPECT_TRUE(rounded_rect_rows(0, 10, 4, 4).empty());
  // No corners: whole rows.
  for (const auto& row : rounded_rect_rows(5, 3, 0, 0)) EXPECT_EQ(row, (platform::ShapeSpan{row.y, 0, 5}));
}

}  // namespace
}  // namespace tessary::chrome::webview
