/*
 * Swaps escaped equals signs for a character absent from the source and later swaps that character
 * back, with the choice carried between the two passes in EscapedEquals.
 */
#include "markdown/escaped_equals.h"

#include "markdown/unicode_class.h"

namespace tessary::markdown {

bool mark_escaped_equals(std::string_view source, std::string& out, EscapedEquals& marks) {
  if (source.find("\\=") == std::string_view::npos) return false;
  // Supplemental punctuation (category Po) that the parser has long known as
  // punctuation; the first one absent from the source is used.
  static constexpr std::string_view CANDIDATES[] = {"\xE2\xB8\x99", "\xE2\xB8\x9B", "\xE2\xB8\x9E", "\xE2\xB8\x9F"};
  marks.sentinel.clear();
  for (std::string_view candidate : CANDIDATES) {
    if (source.find(candidate) == std::string_view::npos) {
      marks.sentinel = candidate;
      break;
    }
  }
  // When every candidate occurs in the source, the caller gets false, an empty sentinel and an
  // untouched out.
  if (marks.sentinel.empty()) return false;
  out.clear();
  // The sentinel takes three bytes where the escape took two, so out grows by one byte per
  // replacement.
  out.reserve(source.size() + 16);
  for (std::size_t i = 0; i < source.size(); ++i) {
    char c = source[i];
    // Taking both characters of an escape together keeps the pairs aligned: in two backslashes and
    // an equals sign, the backslashes are copied as a pair and the sign stays plain.
    if (c == '\\' && i + 1 < source.size() && is_ascii_punctuation(source[i + 1])) {
      if (source[i + 1] == '=') {
        out.append(marks.sentinel);
      } else {
        out.push_back(c);
        out.push_back(source[i + 1]);
      }
      ++i;
      continue;
    }
    out.push_back(c);
  }
  return true;
}

std::string restore_escaped_equals(std::string_view text, const EscapedEquals& marks, std::string_view replacement) {
  std::string out;
  if (marks.sentinel.empty()) return std::string(text);
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, marks.sentinel.size(), marks.sentinel) == 0) {
      out.append(replacement);
      i += marks.sentinel.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

}  // namespace tessary::markdown
