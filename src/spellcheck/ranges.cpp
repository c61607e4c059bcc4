/*
 * Carries lists of half-open byte ranges across text edits, adds and cuts dirty parts, and fits
 * positions to the rope's characters. The sorted variants and the span lookup use binary search,
 * so they give right results only on lists sorted by start and free of overlaps. A list that may
 * have lost that form goes through normalise_sorted.
 */
#include "spellcheck/ranges.h"

#include <algorithm>
#include <optional>
#include <string>

#include "spellcheck/word_segments.h"

namespace tessary::spellcheck {

namespace {

// The removal rule for one range that ends after `pos` and starts before
// `cut_end`.
void remove_from(ByteRange& r, std::uint64_t pos, std::uint64_t removed) {
  const std::uint64_t cut_end = pos + removed;
  auto& [s, e] = r;
  // Removing 5 bytes at 8 cuts [8, 13): [10, 20) becomes [8, 15), [5, 10) becomes [5, 8), and [9,
  // 12) ends as the empty [8, 8), which the callers drop.
  if (e <= pos) return;
  if (s >= cut_end) {
    s -= removed;
    e -= removed;
  } else if (s >= pos) {
    s = pos;
    e = e > cut_end ? e - removed : pos;
  } else {
    e = e > cut_end ? e - removed : pos;
  }
}

}  // namespace

void apply_removal(std::vector<ByteRange>& ranges, std::uint64_t pos, std::uint64_t removed) {
  if (removed == 0) return;
  for (ByteRange& r : ranges) remove_from(r, pos, removed);
  std::erase_if(ranges, [](const ByteRange& r) { return r.first >= r.second; });
}

void apply_insertion(std::vector<ByteRange>& ranges, std::uint64_t pos, std::uint64_t inserted) {
  if (inserted == 0) return;
  for (auto& [s, e] : ranges) {
    if (s >= pos) {
      s += inserted;
      e += inserted;
    } else if (pos < e) {
      e += inserted;
    }
  }
}


void apply_removal_sorted(std::vector<ByteRange>& ranges, std::uint64_t pos, std::uint64_t removed) {
  if (removed == 0) return;
  const std::uint64_t cut_end = pos + removed;
  // Ends are sorted too: nothing overlaps.
  auto first = std::partition_point(ranges.begin(), ranges.end(), [&](const ByteRange& r) { return r.second <= pos; });
  // Ranges from first up to last overlap the cut; those from last on lie wholly behind it and just
  // shift.
  auto last = std::partition_point(first, ranges.end(), [&](const ByteRange& r) { return r.first < cut_end; });
  for (auto it = last; it != ranges.end(); ++it) {
    it->first -= removed;
    it->second -= removed;
  }
  for (auto it = first; it != last; ++it) remove_from(*it, pos, removed);
  // Only the overlapped run can hold emptied ranges, so the search for them stops at last.
  ranges.erase(std::remove_if(first, last, [](const ByteRange& r) { return r.first >= r.second; }), last);
}

void apply_insertion_sorted(std::vector<ByteRange>& ranges, std::uint64_t pos, std::uint64_t inserted) {
  if (inserted == 0) return;
  auto moved = std::partition_point(ranges.begin(), ranges.end(), [&](const ByteRange& r) { return r.first < pos; });
  for (auto it = moved; it != ranges.end(); ++it) {
    it->first += inserted;
    it->second += inserted;
  }
  // Only the range just before can hold the point.
  if (moved != ranges.begin()) {
    ByteRange& before = *std::prev(moved);
    if (pos < before.second) before.second += inserted;
  }
}

void normalise_sorted(std::vector<ByteRange>& ranges) {
  if (!std::ranges::is_sorted(ranges)) std::ranges::sort(ranges);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // The strict comparison keeps touching ranges apart: [0, 5), [3, 8), [8, 9) becomes [0, 8),
    // [8, 9). kept never passes i, so writing in place overwrites nothing still unread.
    if (kept > 0 && ranges[i].first < ranges[kept - 1].second) {
      ranges[kept - 1].second = std::max(ranges[kept - 1].second, ranges[i].second);
    } else {
      ranges[kept++] = ranges[i];
    }
  }
  ranges.resize(kept);
}

// Returns indexes, equal when nothing overlaps. In [0, 3), [5, 8), [9, 12) the range [6, 10) gives
// {1, 3}.
std::pair<std::size_t, std::size_t> overlapping_span(const std::vector<ByteRange>& sorted, ByteRange range) {
  auto first = std::partition_point(sorted.begin(), sorted.end(),
                                    [&](const ByteRange& r) { return r.second <= range.first; });
  auto last = std::partition_point(first, sorted.end(), [&](const ByteRange& r) { return r.first < range.second; });
  // An empty range overlaps nothing, even inside another.
  if (range.first >= range.second) last = first;
  return {static_cast<std::size_t>(first - sorted.begin()), static_cast<std::size_t>(last - sorted.begin())};
}

void append_outside(std::vector<ByteRange>& out, ByteRange range, ByteRange cut) {
  if (!overlaps(range, cut)) {
    if (range.first < range.second) out.push_back(range);
    return;
  }
  // [0, 10) with [3, 6) cut leaves [0, 3) and [6, 10).
  if (range.first < cut.first) out.emplace_back(range.first, cut.first);
  if (cut.second < range.second) out.emplace_back(cut.second, range.second);
}

void add_dirty_range(DirtyRanges& dirty, std::uint64_t a, std::uint64_t b) {
  // While all is set the whole text is dirty already, so single ranges are not recorded.
  if (a >= b || dirty.all) return;
  auto& list = dirty.ranges;
  // The ranges that overlap or touch [a, b) form one run of the sorted list.
  auto first = std::lower_bound(list.begin(), list.end(), a,
                                [](const ByteRange& r, std::uint64_t at) { return r.second < at; });
  // first is the earliest range that ends at or after a. Adding [5, 8) to [0, 5) and [8, 10) takes
  // in both and leaves [0, 10).
  auto last = first;
  while (last != list.end() && last->first <= b) ++last;
  if (first == last) {
    list.insert(first, ByteRange{a, b});
    return;
  }
  const ByteRange merged{std::min(a, first->first), std::max(b, std::prev(last)->second)};
  *first = merged;
  list.erase(std::next(first), last);
}

void cut_dirty_range(DirtyRanges& dirty, std::uint64_t a, std::uint64_t b) {
  if (a >= b || dirty.ranges.empty()) return;
  auto& list = dirty.ranges;
  auto first = std::lower_bound(list.begin(), list.end(), a,
                                [](const ByteRange& r, std::uint64_t at) { return r.second <= at; });
  // Unlike when adding, ranges that merely touch [a, b) stay out of the run.
  auto last = first;
  while (last != list.end() && last->first < b) ++last;
  if (first == last) return;
  std::vector<ByteRange> kept;
  for (auto it = first; it != last; ++it) append_outside(kept, *it, {a, b});
  // erase returns the place where the run stood, so inserting the remains there keeps the list
  // sorted.
  const auto at = list.erase(first, last);
  list.insert(at, kept.begin(), kept.end());
}

ByteRange dirty_word_bounds(const Rope& text, std::uint64_t caret) {
  if (text.empty() || caret > text.len_bytes()) return {caret, caret};
  const std::uint64_t line = text.line_of_offset(caret);
  const std::uint64_t line_start = text.line_start(line);
  std::string line_text = text.slice(line_start, text.line_end(line));
  while (!line_text.empty() && (line_text.back() == '\n' || line_text.back() == '\r')) line_text.pop_back();
  const std::uint64_t offset = caret - line_start;
  // A caret between '\r' and '\n' lies past the trimmed line and gets the empty result.
  if (offset > line_text.size()) return {caret, caret};
  // Segmenting a long paragraph up to the caret at every keystroke would
  // cost more than the rest of the edit; a segment always starts at a space
  // that follows something else, so the nearest such space before the caret
  // is as good a place to start as the line's start.
  const auto opens_space_run = [&](std::size_t at) {
    return line_text[at] == ' ' && (at == 0 || line_text[at - 1] != ' ');
  };
  // In "foo bar" with the caret at 6, window stops at the space at 3. The tail is " bar" and local
  // is 3, so the tail's segment [1, 4) is [4, 7) of the line.
  std::size_t window = static_cast<std::size_t>(offset);
  while (window > 0 && !opens_space_run(window - 1)) --window;
  if (window > 0) --window;
  const std::string_view tail = std::string_view(line_text).substr(window);
  const std::size_t local = static_cast<std::size_t>(offset) - window;
  std::optional<ByteRange> found;
  for_each_segment(tail, [&](std::size_t start, std::size_t end) {
    // Segments come from left to right, so at a shared boundary the earlier one matches first, and
    // returning false ends the walk.
    if (start <= local && local <= end) {
      found = ByteRange{line_start + window + start, line_start + window + end};
      return false;
    }
    return true;
  });
  if (!found) return {caret, caret};
  return *found;
}

ByteRange snap_to_text(const Rope& text, ByteRange range) {
  const std::uint64_t length = text.len_bytes();
  std::uint64_t start = std::min(range.first, length);
  // start is at most length by now, as clamp needs its bounds in order; an end before the start
  // becomes the start. In the four bytes of "aéb", [2, 9) becomes [1, 4).
  std::uint64_t end = std::clamp(range.second, start, length);
  while (start > 0 && !text.is_char_boundary(start)) --start;
  while (end < length && !text.is_char_boundary(end)) ++end;
  return {start, end};
}

void snap_all_to_text(const Rope& text, std::vector<ByteRange>& ranges) {
  for (ByteRange& range : ranges) range = snap_to_text(text, range);
  // A range wholly beyond the text has both ends at the text's length by now and goes here.
  std::erase_if(ranges, [](const ByteRange& r) { return r.first >= r.second; });
}

}  // namespace tessary::spellcheck
