#include "text_layout/pipeline.h"

#include "theme/theme.h"

namespace tessary::text_layout {

RunDrawAttributes run_draw_attributes(const document::InlineStyle& style, std::array<float, 4> base_color) {
  RunDrawAttributes attributes;
  attributes.face = static_cast<std::uint8_t>((style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (style.code ? 4 : 0));
  attributes.color = base_color;
  if (style.highlight) attributes.color = theme::current_theme()->highlight_text;
  if (style.strikethrough) attributes.color[3] *= 0.35f;
  attributes.strikethrough = style.strikethrough;
  attributes.highlight = style.highlight;
  attributes.code = style.code;
  return attributes;
}

}  // namespace tessary::text_layout
