#include <algorithm>
#include <utility>

#include "cursor_nav/boundaries.h"
#include "cursor_nav/text_window.h"
#include "cursor_nav/unicode.h"

namespace tessary::cursor_nav {
namespace {

// Word functions see at most this much of a line on each side of the position
// they start from. Within a window cut inside a line, the search usually finds
// a word long before the cut; when it reaches a cut (a run of punctuation or
// spaces longer than the reach) it goes on in the next window. A cut that had
// to fall inside a word can make a piece of that word look like a whole one,
// so a word touching a cut is looked at again from a window around it.
constexpr std::uint64_t WORD_REACH = 2048;
constexpr std::int32_t DONE = icu::BreakIterator::DONE;

bool is_word(std::string_view line, std::int32_t start, std::int32_t end) {
  return detail::contains_alphanumeric(
      line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

// Puts the iterator on the boundary at or before `at` and returns it.
std::int32_t boundary_at_or_before(icu::BreakIterator& iterator, std::int32_t at) {
  return iterator.isBoundary(at) ? at : iterator.preceding(at);
}

std::uint64_t absolute(const detail::TextWindow& window, std::int32_t relative) {
  return window.start + static_cast<std::uint64_t>(relative);
}

// The end of the first word that ends after `from` (within from's line), or
// the end of the line's text. `from` lies before the end of the line's text.
std::uint64_t first_word_end_after(const Rope& text, std::uint64_t from, detail::TextWindow window) {
  while (true) {
    std::string_view line = window.text();
    detail::Segmenter segmenter(detail::Segmenter::Kind::Word, line);
    icu::BreakIterator* iterator = segmenter.get();
    if (iterator == nullptr) return window.end();
    std::int32_t start = boundary_at_or_before(*iterator, static_cast<std::int32_t>(from - window.start));
    std::int32_t end = iterator->next();
    for (; end != DONE; start = end, end = iterator->next()) {
      if (is_word(line, start, end)) break;
    }
    if (end != DONE) {
      bool touches_cut = !window.at_line_end && absolute(window, end) == window.end();
      if (!touches_cut || absolute(window, start) <= from) return absolute(window, end);
      from = absolute(window, start);
      window = detail::window_around(text, from, WORD_REACH);
      continue;
    }
    if (window.at_line_end || window.end() <= from) return window.end();
    from = window.end();
    window = detail::window_around(text, from, WORD_REACH);
  }
}

// The start of the last word that starts before `from` (within from's line),
// or the line's start.
std::uint64_t last_word_start_before(const Rope& text, std::uint64_t from, detail::TextWindow window) {
  while (true) {
    std::string_view line = window.text();
    detail::Segmenter segmenter(detail::Segmenter::Kind::Word, line);
    icu::BreakIterator* iterator = segmenter.get();
    if (iterator == nullptr) return window.start;
    std::int32_t at = static_cast<std::int32_t>(from - window.start);
    std::int32_t end = iterator->isBoundary(at) ? at : iterator->following(at);
    std::int32_t start = iterator->previous();
    for (; start != DONE; end = start, start = iterator->previous()) {
      if (is_word(line, start, end)) break;
    }
    if (start != DONE) {
      bool touches_cut = !window.at_line_start && start == 0;
      if (!touches_cut || absolute(window, end) >= from) return absolute(window, start);
      from = absolute(window, end);
      window = detail::window_around(text, from, WORD_REACH);
      continue;
    }
    if (window.at_line_start || window.start >= from) return window.start;
    from = window.start;
    window = detail::window_around(text, from, WORD_REACH);
  }
}

// The start of the first word that starts at or after `from`, or the end of
// the line's text.
std::uint64_t first_word_start_from(const Rope& text, std::uint64_t from, detail::TextWindow window) {
  while (true) {
    std::string_view line = window.text();
    detail::Segmenter segmenter(detail::Segmenter::Kind::Word, line);
    icu::BreakIterator* iterator = segmenter.get();
    if (iterator == nullptr) return window.end();
    std::int32_t at = static_cast<std::int32_t>(from - window.start);
    std::int32_t start = iterator->isBoundary(at) ? at : iterator->following(at);
    for (std::int32_t end = iterator->next(); end != DONE; start = end, end = iterator->next()) {
      if (is_word(line, start, end)) return absolute(window, start);
    }
    if (window.at_line_end || window.end() <= from) return window.end();
    from = window.end();
    window = detail::window_around(text, from, WORD_REACH);
  }
}

// The end of the last word that ends at or before `from`, or the line's start.
std::uint64_t last_word_end_upto(const Rope& text, std::uint64_t from, detail::TextWindow window) {
  while (true) {
    std::string_view line = window.text();
    detail::Segmenter segmenter(detail::Segmenter::Kind::Word, line);
    icu::BreakIterator* iterator = segmenter.get();
    if (iterator == nullptr) return window.start;
    std::int32_t end = boundary_at_or_before(*iterator, static_cast<std::int32_t>(from - window.start));
    for (std::int32_t start = iterator->previous(); start != DONE; end = start, start = iterator->previous()) {
      if (is_word(line, start, end)) return absolute(window, end);
    }
    if (window.at_line_start || window.start >= from) return window.start;
    from = window.start;
    window = detail::window_around(text, from, WORD_REACH);
  }
}

}  // namespace

std::uint64_t next_word_boundary(const Rope& text, std::uint64_t offset) {
  const std::uint64_t length = text.len_bytes();
  if (offset >= length) return length;
  detail::TextWindow window = detail::window_around(text, offset, WORD_REACH);
  if (offset >= window.end()) {
    // From the end of a line's text (or an empty line) to the next line.
    return window.line_feed_follows ? std::min(length, window.end() + 1) : length;
  }
  return first_word_end_after(text, offset, std::move(window));
}

std::uint64_t prev_word_boundary(const Rope& text, std::uint64_t offset) {
  if (offset == 0) return 0;
  offset = std::min(offset, text.len_bytes());
  detail::TextWindow window = detail::window_around(text, offset, WORD_REACH);
  // From a line's start to the end of the previous line's text.
  if (offset == window.start && window.at_line_start) return offset - 1;
  // Walking back, the first word met is the one that holds the caret or ends
  // at it, else the last one before it.
  return last_word_start_before(text, offset, std::move(window));
}

std::pair<std::uint64_t, std::uint64_t> word_range_at(const Rope& text, std::uint64_t offset) {
  if (offset >= text.len_bytes()) return {offset, offset};
  std::uint64_t gap_start = 0;
  std::uint64_t gap_end = 0;
  detail::TextWindow window = detail::window_around(text, offset, WORD_REACH);
  {
    std::string_view line = window.text();
    std::size_t at = offset - window.start;
    if (at >= line.size()) return {offset, offset};
    detail::Segmenter segmenter(detail::Segmenter::Kind::Word, line);
    icu::BreakIterator* iterator = segmenter.get();
    if (iterator == nullptr) return {offset, offset};
    std::int32_t start = boundary_at_or_before(*iterator, static_cast<std::int32_t>(at));
    std::int32_t end = iterator->next();
    if (is_word(line, start, end)) return {absolute(window, start), absolute(window, end)};
    gap_start = absolute(window, start);
    gap_end = absolute(window, end);
  }
  // In a gap: it runs from the end of the word before to the start of the
  // word after (or to the line's edges). The searches below use the thread's
  // word iterator themselves, so the one above is released first.
  std::uint64_t before = last_word_end_upto(text, gap_start, window);
  return {before, first_word_start_from(text, gap_end, std::move(window))};
}

}  // namespace tessary::cursor_nav
