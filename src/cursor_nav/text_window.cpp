#include "cursor_nav/text_window.h"

#include <algorithm>
#include <cstring>

#include "core/utf8.h"

namespace tessary::cursor_nav::detail {
namespace {

bool is_ascii_non_space(char c) { return c > ' ' && c < 0x7F; }
using utf8::is_continuation_byte;

// A window edge cut inside a line must be a position at which no segmentation
// rule can join the two sides. Between a space and another ASCII character
// both word and grapheme segmentation always break, no word spans it, and the
// segments on either side do not depend on what lies beyond. Prose offers one
// every few bytes. When none is found within the search span the edge falls
// back to the nearest character boundary (text without spaces, such as
// Chinese, or one long run of a single character); the word functions then
// re-check a word that touches the cut.
std::size_t safe_start(std::string_view text, std::size_t from, std::size_t limit) {
  for (std::size_t p = std::max<std::size_t>(from, 1); p < limit; ++p) {
    if (text[p - 1] == ' ' && is_ascii_non_space(text[p])) return p;
  }
  std::size_t p = from;
  while (p < text.size() && is_continuation_byte(text[p])) ++p;
  return p;
}

std::size_t safe_end(std::string_view text, std::size_t from, std::size_t limit) {
  for (std::size_t q = from; q > limit && q < text.size(); --q) {
    if (text[q] == ' ' && is_ascii_non_space(text[q - 1])) return q;
  }
  std::size_t q = from;
  while (q > 0 && q < text.size() && is_continuation_byte(text[q])) --q;
  return q;
}

}  // namespace

TextWindow window_around(const Rope& text, std::uint64_t offset, std::uint64_t reach) {
  const std::uint64_t length = text.len_bytes();
  offset = std::min(offset, length);
  TextWindow window;

  // Back to the line feed before the offset, or as far as the reach allows.
  std::uint64_t low = offset >= reach ? offset - reach : 0;
  std::uint64_t start = low;
  bool found_start = low == 0;
  text.for_each_chunk_backward(low, offset, [&](std::string_view piece, std::uint64_t piece_start) {
    const void* hit = piece.empty() ? nullptr : memrchr(piece.data(), '\n', piece.size());
    if (hit == nullptr) return true;
    start = piece_start + static_cast<std::uint64_t>(static_cast<const char*>(hit) - piece.data()) + 1;
    found_start = true;
    return false;
  });

  // Forward to the line feed at or after the offset.
  std::uint64_t high = std::min(length, offset + reach);
  std::uint64_t end = high;
  bool found_end = high == length;
  bool line_feed = false;
  text.for_each_chunk(offset, high, [&](std::string_view piece, std::uint64_t piece_start) {
    const void* hit = piece.empty() ? nullptr : std::memchr(piece.data(), '\n', piece.size());
    if (hit == nullptr) return true;
    end = piece_start + static_cast<std::uint64_t>(static_cast<const char*>(hit) - piece.data());
    found_end = true;
    line_feed = true;
    return false;
  });

  Rope::Chunk chunk = text.chunk_at(start);
  if (start >= chunk.start && end <= chunk.end()) {
    window.chunk = chunk.text;
    window.first = start - chunk.start;
  } else {
    window.owned = true;
    window.storage.reserve(end - start);
    text.for_each_chunk(start, end, [&](std::string_view piece, std::uint64_t) {
      window.storage.append(piece);
      return true;
    });
  }
  window.size = end - start;
  window.start = start;
  window.at_line_start = found_start;
  window.at_line_end = found_end;
  window.line_feed_follows = line_feed;

  // Cut an edge that lies inside the line at a safe position, searching only
  // the outer half of each side so the offset keeps context around it.
  std::string_view whole = window.text();
  std::size_t relative = offset - start;
  std::size_t cut_start = 0;
  std::size_t cut_end = whole.size();
  if (!found_start) cut_start = safe_start(whole, 0, relative / 2);
  if (!found_end) cut_end = safe_end(whole, whole.size() - 1, relative + (whole.size() - relative) / 2);
  cut_end = std::max(cut_end, relative);
  cut_start = std::min(cut_start, relative);
  window.first += cut_start;
  window.size = cut_end - cut_start;
  window.start += cut_start;
  return window;
}

}  // namespace tessary::cursor_nav::detail
