/*
 * Folds a run's style flags into the face bits, colour and decoration flags its glyphs are drawn
 * with, using its arguments alone.
 */
#include "text_layout/pipeline.h"

namespace tessary::text_layout {

RunDrawAttributes run_draw_attributes(const RunStyleFlags& flags, std::array<float, 4> base_color,
                                      std::array<float, 4> highlight_text_color) {
  RunDrawAttributes attributes;
  attributes.face = static_cast<std::uint8_t>((flags.bold ? 1 : 0) | (flags.italic ? 2 : 0) | (flags.code ? 4 : 0));
  attributes.color = flags.highlight ? highlight_text_color : base_color;
  // Follows the colour choice, so struck highlighted text fades too: alpha 0.8 becomes 0.28.
  if (flags.strikethrough) attributes.color[3] *= 0.35f;
  attributes.strikethrough = flags.strikethrough;
  attributes.highlight = flags.highlight;
  attributes.code = flags.code;
  return attributes;
}

}  // namespace tessary::text_layout
