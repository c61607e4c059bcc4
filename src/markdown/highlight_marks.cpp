/*
 * Walks a text node's source once, left to right, stepping over each backslash escape or character
 * reference as one unit, and records a flag for each "=" it yields. The result has exactly one
 * flag per "=" of the literal, so the two can be read in step.
 */
#include "markdown/highlight_marks.h"

#include <algorithm>
#include <cstdint>

#include "markdown/unicode_class.h"

namespace tessary::markdown {

namespace {

// Length of a character reference at `position` ("&name;", "&#61;",
// "&#x3D;"), and whether it stands for "=". Zero when there is none.
std::size_t character_reference(std::string_view source, std::size_t position, bool& is_equals) {
  is_equals = false;
  std::size_t i = position + 1;
  if (i < source.size() && source[i] == '#') {
    ++i;
    bool hex = i < source.size() && (source[i] == 'x' || source[i] == 'X');
    if (hex) ++i;
    std::size_t digits_start = i;
    std::uint32_t value = 0;
    // Six hex or seven decimal digits at most keep the value within 32 bits. A longer number stops
    // the loop on a digit instead of ";" and is rejected below.
    while (i < source.size() && i - digits_start < (hex ? 6u : 7u)) {
      char c = source[i];
      int digit = c >= '0' && c <= '9' ? c - '0'
                  : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                : -1;
      if (digit < 0) break;
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      ++i;
    }
    if (i == digits_start || i >= source.size() || source[i] != ';') return 0;
    is_equals = value == '=';
    return i + 1 - position;
  }
  std::size_t name_start = i;
  while (i < source.size() && i - name_start < 32 && is_ascii_alphanumeric(source[i])) ++i;
  if (i == name_start || i >= source.size() || source[i] != ';') return 0;
  is_equals = source.substr(name_start, i - name_start) == "equals";
  return i + 1 - position;
}

}  // namespace

std::vector<bool> bare_equals_signs(std::string_view literal, std::string_view source) {
  std::size_t wanted = static_cast<std::size_t>(std::count(literal.begin(), literal.end(), '='));
  std::vector<bool> bare;
  bare.reserve(wanted);
  for (std::size_t i = 0; i < source.size();) {
    char c = source[i];
    // Taking the pair together matters for two backslashes before "=": they use each other up and
    // the "=" stays bare.
    if (c == '\\' && i + 1 < source.size() && is_ascii_punctuation(source[i + 1])) {
      if (source[i + 1] == '=') bare.push_back(false);
      i += 2;
    } else if (c == '&') {
      bool is_equals = false;
      std::size_t length = character_reference(source, i, is_equals);
      // A lone "&" is stepped over by itself, so the "=" in "&=" is still seen as bare.
      if (length == 0) {
        ++i;
      } else {
        if (is_equals) bare.push_back(false);
        i += length;
      }
    } else {
      if (c == '=') bare.push_back(true);
      ++i;
    }
  }
  if (bare.size() != wanted) bare.assign(wanted, true);
  return bare;
}

}  // namespace tessary::markdown
