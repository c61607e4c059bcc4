// The metrics layout reads for the current text size, theme and line-height
// scale, taken from the published values.

#include <gtest/gtest.h>

#include "settings/settings_globals.h"
#include "text_layout/engine/text_metrics.h"
#include "theme/theme.h"

namespace tessary::text_layout {
namespace {

// Puts the text size and the theme back as the test found them.
class TextMetricsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    settings::set_text_size(saved_size_);
    theme::set_current_theme(*saved_theme_);
  }
  settings::TextSize saved_size_ = settings::text_size();
  std::shared_ptr<const theme::Theme> saved_theme_ = theme::current_theme();
};

TEST_F(TextMetricsTest, LengthsFollowTheTextSize) {
  struct Row {
    settings::TextSize size;
    float font_size, margin, top_padding;
  };
  const Row rows[] = {
      {settings::TextSize::Comfortable, 18, 20, 72},
      {settings::TextSize::Large, 21, 16, 60},
      {settings::TextSize::XLarge, 25, 12, 48},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.size));
    settings::set_text_size(row.size);
    const TextMetrics metrics = text_metrics_for_size(280.0f);
    EXPECT_EQ(metrics.font_size, row.font_size);
    EXPECT_EQ(metrics.margin, row.margin);
    EXPECT_EQ(metrics.top_padding, row.top_padding);
    EXPECT_EQ(metrics.sidebar_inset, 280.0f);
    EXPECT_EQ(metrics.line_height_scale, settings::LINE_HEIGHT_SCALE);
  }
}

TEST_F(TextMetricsTest, TextColourIsTheCurrentThemes) {
  for (const theme::Theme& each : theme::builtin_themes()) {
    SCOPED_TRACE(each.name);
    theme::set_current_theme(each);
    EXPECT_EQ(text_metrics_for_size(0).text_color, each.text);
  }
}

}  // namespace
}  // namespace tessary::text_layout
