#include <algorithm>

#include "core/utf8.h"
#include "cursor_nav/boundaries.h"
#include "cursor_nav/text_window.h"
#include "cursor_nav/unicode.h"

namespace tessary::cursor_nav {
namespace {

// Clusters are short; a window of this reach on each side is plenty, and a
// line feed bounds it sooner in ordinary text.
constexpr std::uint64_t GRAPHEME_REACH = 512;

// Fallback when no break iterator exists: one code point at a time.
std::size_t next_code_point(std::string_view text, std::size_t at) {
  return at < text.size() ? at + utf8::next(text, at).length : at;
}
std::size_t prev_code_point(std::string_view text, std::size_t at) { return utf8::previous(text, at); }

}  // namespace

std::optional<std::uint64_t> next_grapheme_boundary(const Rope& text, std::uint64_t offset) {
  if (offset >= text.len_bytes()) return std::nullopt;
  detail::TextWindow window = detail::window_around(text, offset, GRAPHEME_REACH);
  std::string_view line = window.text();
  std::size_t at = offset - window.start;
  if (at >= line.size()) {
    // At the end of the line's text: the line feed is a cluster of its own.
    return offset + 1;
  }
  detail::Segmenter segmenter(detail::Segmenter::Kind::Grapheme, line);
  icu::BreakIterator* iterator = segmenter.get();
  if (iterator == nullptr) return window.start + next_code_point(line, at);
  std::int32_t boundary = iterator->following(static_cast<std::int32_t>(at));
  while (boundary != icu::BreakIterator::DONE && detail::conjunct_joins_at(line, static_cast<std::size_t>(boundary))) {
    boundary = iterator->next();
  }
  if (boundary == icu::BreakIterator::DONE) return window.end();
  std::uint64_t result = window.start + static_cast<std::uint64_t>(boundary);
  // A carriage return ending the line's text forms one cluster with the line
  // feed after it.
  if (result == window.end() && window.line_feed_follows && line.back() == '\r') return result + 1;
  return result;
}

std::optional<std::uint64_t> prev_grapheme_boundary(const Rope& text, std::uint64_t offset) {
  if (offset == 0) return std::nullopt;
  if (offset > text.len_bytes()) return text.len_bytes();
  detail::TextWindow window = detail::window_around(text, offset, GRAPHEME_REACH);
  std::string_view line = window.text();
  std::size_t at = offset - window.start;
  if (at == 0 && window.at_line_start) {
    // Just after a line feed: step over it, and over a carriage return that
    // forms one cluster with it.
    std::uint64_t before = offset - 1;
    if (before > 0 && text.byte_at(before - 1) == '\r') return before - 1;
    return before;
  }
  detail::Segmenter segmenter(detail::Segmenter::Kind::Grapheme, line);
  icu::BreakIterator* iterator = segmenter.get();
  if (iterator == nullptr) return window.start + prev_code_point(line, at);
  std::int32_t boundary = iterator->preceding(static_cast<std::int32_t>(at));
  while (boundary > 0 && detail::conjunct_joins_at(line, static_cast<std::size_t>(boundary))) {
    boundary = iterator->previous();
  }
  if (boundary == icu::BreakIterator::DONE || boundary < 0) return window.start;
  return window.start + static_cast<std::uint64_t>(boundary);
}

std::uint8_t affinity_at(const Rope& text, std::uint64_t offset) {
  if (offset == 0 || offset > text.len_bytes()) return 0;
  return text.byte_at(offset - 1) == '\n' ? 1 : 0;
}

}  // namespace tessary::cursor_nav
