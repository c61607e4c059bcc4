#include "markdown/unicode_class.h"

#include <unicode/uchar.h>

namespace tessary::markdown {

char32_t decode_utf8_at(std::string_view text, std::size_t position, std::size_t& length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(position);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (needed == 0 || position + needed > text.size()) return 0xFFFD;
  char32_t value = lead & (0x7F >> needed);
  for (std::size_t i = 1; i < needed; ++i) {
    unsigned char next = byte(position + i);
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    value = value << 6 | (next & 0x3F);
  }
  length = needed;
  return value;
}

std::size_t previous_char_start(std::string_view text, std::size_t position) {
  if (position == 0) return 0;
  std::size_t start = position - 1;
  while (start > 0 && position - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return start;
}

bool is_unicode_whitespace(char32_t character) {
  if (character == ' ' || character == '\t' || character == '\n' || character == '\f' || character == '\r') return true;
  if (character < 0x80) return false;
  return u_charType(static_cast<UChar32>(character)) == U_SPACE_SEPARATOR;
}

bool is_ascii_punctuation(char character) {
  unsigned char c = static_cast<unsigned char>(character);
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

bool is_ascii_alphanumeric(char character) {
  return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'z') ||
         (character >= 'A' && character <= 'Z');
}

bool is_unicode_punctuation(char32_t character) {
  if (character < 0x80) return is_ascii_punctuation(static_cast<char>(character));
  switch (u_charType(static_cast<UChar32>(character))) {
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
      return true;
    default:
      return false;
  }
}

}  // namespace tessary::markdown
