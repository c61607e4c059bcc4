/*
 * Cuts text into adjoining word-boundary segments with ICU and tells whether a segment holds a
 * letter. The two functions share no state, so a caller can take ranges from the first and filter
 * them with the second.
 */
#include "spellcheck/word_segments.h"

#include <unicode/uchar.h>

#include "core/utf8.h"
#include "cursor_nav/unicode.h"

namespace tessary::spellcheck {

void for_each_segment(std::string_view text, const std::function<bool(std::size_t, std::size_t)>& visit) {
  if (text.empty()) return;
  const cursor_nav::detail::Segmenter segmenter(cursor_nav::detail::Segmenter::Kind::Word, text);
  icu::BreakIterator* iterator = segmenter.get();
  if (iterator == nullptr) {
    // Without ICU the text is one segment: a checker then judges it whole
    // rather than not at all.
    visit(0, text.size());
    return;
  }
  std::int32_t start = iterator->first();
  for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
    if (!visit(static_cast<std::size_t>(start), static_cast<std::size_t>(end))) return;
    start = end;
  }
}

bool has_letter(std::string_view segment) {
  std::size_t at = 0;
  while (at < segment.size()) {
    const utf8::Decoded decoded = utf8::next(segment, at);
    at += decoded.length;
    if (!decoded.valid) continue;
    const char32_t c = decoded.code_point;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // No character between z and U+00AA is alphabetic, so the lookup is skipped there. In "7é" the
    // 7 fails both tests and é, U+00E9, passes this one.
    if (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  }
  return false;
}

}  // namespace tessary::spellcheck
