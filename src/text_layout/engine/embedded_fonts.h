#pragma once
// The four font files the program draws every document with, embedded in the
// binary once. The shaper and the rasteriser both read these bytes in place,
// so they agree on glyph ids and nothing is copied.

#include <cstdint>
#include <span>

namespace tessary::text_layout {

enum class FontFile : std::uint8_t {
  LiterataUpright = 0,
  LiterataItalic = 1,
  SourceCodeUpright = 2,
  SourceCodeItalic = 3,
};

inline constexpr std::size_t FONT_FILE_COUNT = 4;

// The whole file, as embedded; valid for the life of the program.
std::span<const unsigned char> embedded_font(FontFile file);

}  // namespace tessary::text_layout
