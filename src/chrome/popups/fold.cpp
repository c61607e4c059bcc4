/*
 * Lowers text one character at a time, so typed text and names fold the same way wherever a
 * character stands. The result may hold more characters than the input, so positions in it do not
 * map back to the source.
 */
#include "chrome/popups/fold.h"

#include "core/utf8.h"
#include "find/search.h"

namespace tessary::chrome::popups {

std::u32string folded_characters(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Decoded decoded = utf8::next(text, at);
    const char32_t c = decoded.code_point;
    // ASCII needs no call to fold_case: 'Q' becomes 'q', and digits stay as they are.
    if (c < 0x80) {
      out.push_back(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    } else if (!decoded.valid) {
      out.push_back(utf8::REPLACEMENT_CHARACTER);
    } else {
      // Each character on its own, so a final capital sigma lowers as any
      // other sigma and matches what the writer types.
      const std::string lowered = find::fold_case(text.substr(at, decoded.length));
      for (std::size_t inner = 0; inner < lowered.size();) {
        const utf8::Decoded part = utf8::next(lowered, inner);
        out.push_back(part.code_point);
        inner += part.length;
      }
    }
    at += decoded.length;
  }
  return out;
}

std::string folded_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : folded_characters(text)) utf8::append(out, c);
  return out;
}

bool is_white_space(char32_t c) {
  // Zero-width characters such as U+200B are not included.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace tessary::chrome::popups
