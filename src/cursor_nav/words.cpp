#include <algorithm>

#include "cursor_nav/boundaries.h"
#include "cursor_nav/text_window.h"
#include "cursor_nav/unicode.h"

namespace tessary::cursor_nav {
namespace {

// Word motions see at most this much of a line on each side of the caret. A
// safe cut lies between a space and a word, so a word always ends at the
// window's cut end and starts at its cut start: a search from the caret finds
// a word before it reaches either cut.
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

}  // namespace

std::uint64_t next_word_boundary(const Rope& text, std::uint64_t offset) {
  const std::uint64_t length = text.len_bytes();
  if (offset >= length) return length;
  detail::TextWindow window = detail::window_around(text, offset, WORD_REACH);
  std::string_view line = window.text();
  std::size_t at = offset - window.start;
  if (at >= line.size()) {
    // From the end of a line's text (or an empty line) to the next line.
    return window.line_feed_follows ? std::min(length, window.end() + 1) : length;
  }
  detail::Segmenter segmenter(detail::Segmenter::Kind::Word, line);
  icu::BreakIterator* iterator = segmenter.get();
  if (iterator == nullptr) return window.end();
  std::int32_t start = boundary_at_or_before(*iterator, static_cast<std::int32_t>(at));
  for (std::int32_t end = iterator->next(); end != DONE; start = end, end = iterator->next()) {
    if (is_word(line, start, end)) return window.start + static_cast<std::uint64_t>(end);
  }
  return window.end();
}

std::uint64_t prev_word_boundary(const Rope& text, std::uint64_t offset) {
  if (offset == 0) return 0;
  offset = std::min(offset, text.len_bytes());
  detail::TextWindow window = detail::window_around(text, offset, WORD_REACH);
  std::string_view line = window.text();
  std::size_t at = offset - window.start;
  // From a line's start to the end of the previous line's text.
  if (at == 0 && window.at_line_start) return offset - 1;
  detail::Segmenter segmenter(detail::Segmenter::Kind::Word, line);
  icu::BreakIterator* iterator = segmenter.get();
  if (iterator == nullptr) return window.start;
  std::int32_t position = static_cast<std::int32_t>(at);
  std::int32_t end = iterator->isBoundary(position) ? position : iterator->following(position);
  // Walking back, the first word met is the one that holds the caret or the
  // last one before it.
  for (std::int32_t start = iterator->previous(); start != DONE; end = start, start = iterator->previous()) {
    if (is_word(line, start, end)) return window.start + static_cast<std::uint64_t>(start);
  }
  return window.start;
}

std::pair<std::uint64_t, std::uint64_t> word_range_at(const Rope& text, std::uint64_t offset) {
  if (offset >= text.len_bytes()) return {offset, offset};
  detail::TextWindow window = detail::window_around(text, offset, WORD_REACH);
  std::string_view line = window.text();
  std::size_t at = offset - window.start;
  if (at >= line.size()) return {offset, offset};
  detail::Segmenter segmenter(detail::Segmenter::Kind::Word, line);
  icu::BreakIterator* iterator = segmenter.get();
  if (iterator == nullptr) return {offset, offset};

  std::int32_t start = boundary_at_or_before(*iterator, static_cast<std::int32_t>(at));
  std::int32_t end = iterator->next();
  if (is_word(line, start, end)) {
    return {window.start + static_cast<std::uint64_t>(start), window.start + static_cast<std::uint64_t>(end)};
  }
  // In a gap: it runs from the end of the word before to the start of the
  // word after (or to the line's edges).
  std::int32_t gap_end = static_cast<std::int32_t>(line.size());
  for (std::int32_t from = end, to = iterator->next(); to != DONE; from = to, to = iterator->next()) {
    if (is_word(line, from, to)) {
      gap_end = from;
      break;
    }
  }
  std::int32_t gap_start = 0;
  iterator->isBoundary(start);
  for (std::int32_t to = start, from = iterator->previous(); from != DONE; to = from, from = iterator->previous()) {
    if (is_word(line, from, to)) {
      gap_start = to;
      break;
    }
  }
  return {window.start + static_cast<std::uint64_t>(gap_start), window.start + static_cast<std::uint64_t>(gap_end)};
}

}  // namespace tessary::cursor_nav
