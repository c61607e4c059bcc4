#include "editor/rich/smart_punctuation.h"

#include <unicode/uchar.h>

namespace tessary::editor {
namespace {

// True where a quotation mark opens rather than closes: at the start of the
// text, after white space (a line's LF included), an opening bracket, a dash,
// or another quotation mark that closed (so nested quotes open).
bool opens_quote(std::optional<char32_t> before) {
  if (!before) return true;
  const char32_t c = *before;
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE)) return true;
  switch (c) {
    case U'(':
    case U'[':
    case U'{':
    case U'\u2013':
    case U'\u2014':
    case U'\u2019':
    case U'\u201D':
      return true;
    default:
      return false;
  }
}

}  // namespace

SmartPunctuation smart_punctuation(char32_t typed, std::optional<char32_t> before,
                                   std::optional<char32_t> before_that) {
  switch (typed) {
    case U'"':
      return SmartPunctuation::insert(opens_quote(before) ? U'\u201C' : U'\u201D');
    case U'\'':
      return SmartPunctuation::insert(opens_quote(before) ? U'\u2018' : U'\u2019');
    case U'-':
      if (before == U'-') return SmartPunctuation::replace("\u2014", 1);
      break;
    case U'.':
      if (before == U'.' && before_that == U'.') return SmartPunctuation::replace("\u2026", 2);
      break;
    default:
      break;
  }
  return SmartPunctuation::insert(typed);
}

}  // namespace tessary::editor
