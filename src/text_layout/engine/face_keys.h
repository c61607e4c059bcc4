#pragma once
// Face keys: which file and which weight draw a run. Bit 0 is bold, bit 1
// italic, bit 2 monospace; keys 0..3 are Literata, 4..7 Source Code.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "text_layout/engine/embedded_fonts.h"

namespace tessary::text_layout {

inline constexpr std::uint8_t FACE_KEY_COUNT = 8;

// The optical-size axis of Literata runs from 7 to 72.
inline constexpr std::uint32_t MIN_OPTICAL_SIZE = 7;
inline constexpr std::uint32_t MAX_OPTICAL_SIZE = 72;

struct FaceKeyFonts {
  FontFile file = FontFile::LiterataUpright;
  float weight = 400;
  bool has_opsz = false;
};

// Nothing for a key above 7.
constexpr std::optional<FaceKeyFonts> face_key_fonts(std::uint8_t face_key) {
  if (face_key >= FACE_KEY_COUNT) return std::nullopt;
  const bool bold = (face_key & 1) != 0;
  const bool italic = (face_key & 2) != 0;
  const bool code = (face_key & 4) != 0;
  FontFile file = code ? (italic ? FontFile::SourceCodeItalic : FontFile::SourceCodeUpright)
                       : (italic ? FontFile::LiterataItalic : FontFile::LiterataUpright);
  return FaceKeyFonts{file, bold ? 700.0f : 400.0f, !code};
}

// The optical size a pixel size is drawn at: the size itself, within the axis.
constexpr std::uint32_t optical_size_for(std::uint32_t pixel_size) {
  return std::clamp(pixel_size, MIN_OPTICAL_SIZE, MAX_OPTICAL_SIZE);
}

}  // namespace tessary::text_layout
