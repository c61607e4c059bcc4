/*
 * Checks and adapts what comes in from outside before an editor uses it; the functions work on the
 * values passed in and leave the document alone.
 */
#include "editor/shared/outside_text.h"

#include <algorithm>

#include "core/log.h"
#include "core/utf8.h"

namespace tessary::editor {

bool accept_outside_text(std::string_view text, std::string_view log_target, std::string_view operation) {
  const auto checked = utf8::validate(text);
  if (checked) return true;
  log::get(log_target)->error("{} refused text that is not valid UTF-8 (invalid byte at offset {} of {})", operation,
                              checked.error().offset, text.size());
  return false;
}

std::string normalize_line_ends(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      result.push_back(text[i]);
      continue;
    }
    result.push_back('\n');
    // Skips the LF of a CR LF pair, so "a\r\n\rb" becomes "a\n\nb".
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return result;
}

std::uint64_t snap_to_text(const Rope& text, std::uint64_t offset) {
  // Clamping comes first so that the boundary test gets an offset within the text; an empty text
  // gives 0.
  offset = std::min(offset, text.len_bytes());
  while (offset > 0 && !text.is_char_boundary(offset)) --offset;
  return offset;
}

}  // namespace tessary::editor
