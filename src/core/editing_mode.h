#pragma once
// The two ways a document is edited: rich (Markdown markers hidden, styles
// shown) and raw (the Markdown source with colouring). Stored in settings and
// session files as "wysiwyg" and "raw".

#include <cstdint>
#include <string_view>

namespace tessary {

enum class EditingMode : std::uint8_t {
  Wysiwyg = 0,
  Raw = 1,
};

constexpr std::string_view editing_mode_name(EditingMode mode) {
  return mode == EditingMode::Raw ? "raw" : "wysiwyg";
}

}  // namespace tessary
