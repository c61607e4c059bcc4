#include "text_layout/engine/text_metrics.h"

#include "settings/settings_globals.h"
#include "theme/theme.h"

namespace tessary::text_layout {

TextSizeLengths text_size_lengths(settings::TextSize size) {
  switch (size) {
    case settings::TextSize::Comfortable:
      return {18, 20, 72};
    case settings::TextSize::Large:
      return {21, 16, 60};
    case settings::TextSize::XLarge:
      return {25, 12, 48};
  }
  return {18, 20, 72};
}

TextMetrics text_metrics_for_size(float sidebar_inset) {
  // One snapshot of the settings gives the text size and the line-height
  // scale together; the theme is a snapshot of its own.
  const std::shared_ptr<const settings::SettingsGlobals> globals = settings::settings_globals();
  const TextSizeLengths lengths = text_size_lengths(globals->text_size);
  TextMetrics metrics;
  metrics.text_color = theme::current_theme()->text;
  metrics.font_size = lengths.font_size;
  metrics.margin = lengths.margin;
  metrics.top_padding = lengths.top_padding;
  metrics.sidebar_inset = sidebar_inset;
  metrics.line_height_scale = globals->line_height_scale;
  return metrics;
}

}  // namespace tessary::text_layout
