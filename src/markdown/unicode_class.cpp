/*
 * Classifies characters, ASCII by fixed comparisons and anything from 0x80 up by ICU's general
 * category, with no state kept between calls.
 */
#include "markdown/unicode_class.h"

#include <unicode/uchar.h>

namespace tessary::markdown {

bool is_unicode_whitespace(char32_t character) {
  // Unicode files tab, line feed, form feed and carriage return under control characters, so the
  // category test below would miss them.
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
  // ASCII goes through the byte ranges because characters such as + and $ are symbols in Unicode,
  // outside the P categories.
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
