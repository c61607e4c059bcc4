#pragma once
// Byte ranges of the document text as spell checking keeps them: the rules
// that carry a list of ranges across one edit, the dirty ranges still to be
// checked, and the word segment at the caret.

#include <cstdint>
#include <span>
#include <vector>

#include "rope/rope.h"
#include "text_offsets/text_offsets.h"

namespace tessary::spellcheck {

using ByteRange = text_offsets::ByteRange;

// `removed` bytes taken out at `pos`: ranges after move back, ranges that
// overlap lose the removed part, and ranges left empty are dropped.
void apply_removal(std::vector<ByteRange>& ranges, std::uint64_t pos, std::uint64_t removed);

// `inserted` bytes put in at `pos`: a range that starts at `pos` moves, one
// that ends there stays, one that holds it grows.
void apply_insertion(std::vector<ByteRange>& ranges, std::uint64_t pos, std::uint64_t inserted);

// The same two rules for a list sorted by start whose ranges do not overlap
// (the misspelled and the dirty ranges): only the ranges at and after the
// edit are visited, so an edit near the end of a long list costs little.
void apply_removal_sorted(std::vector<ByteRange>& ranges, std::uint64_t pos, std::uint64_t removed);
void apply_insertion_sorted(std::vector<ByteRange>& ranges, std::uint64_t pos, std::uint64_t inserted);

// Sorts by start and joins ranges that overlap, so that the list is again
// sorted with no overlaps (ranges that only touch stay apart).
void normalise_sorted(std::vector<ByteRange>& ranges);

// Whether a range of a sorted, non-overlapping list overlaps `range`; and
// the first and past-the-last of those that do.
std::pair<std::size_t, std::size_t> overlapping_span(const std::vector<ByteRange>& sorted, ByteRange range);

// The parts of `range` before and after `cut`, the empty ones left out.
void append_outside(std::vector<ByteRange>& out, ByteRange range, ByteRange cut);

// The text still to be checked: sorted, non-overlapping, non-empty ranges,
// or the whole document.
struct DirtyRanges {
  std::vector<ByteRange> ranges;
  bool all = false;

  bool empty() const { return !all && ranges.empty(); }
};

// Adds [a, b), merging the ranges it overlaps or touches.
void add_dirty_range(DirtyRanges& dirty, std::uint64_t a, std::uint64_t b);

// Takes [a, b) out of the dirty list, keeping what lies before and after it.
void cut_dirty_range(DirtyRanges& dirty, std::uint64_t a, std::uint64_t b);

// The word segment (UAX #29, spaces and punctuation count as segments) that
// holds the caret, within its line; a caret between two segments belongs to
// the one before it. Empty (start == end) when the text is empty, the caret
// lies beyond it, or no segment holds it.
ByteRange dirty_word_bounds(const Rope& text, std::uint64_t caret);

// A range moved inside `text` and onto character boundaries: the start
// backwards, the end forwards. Positions from another moment of the text
// must pass through here before the rope sees them.
ByteRange snap_to_text(const Rope& text, ByteRange range);

// Every range snapped to the text; the ones left empty are dropped.
void snap_all_to_text(const Rope& text, std::vector<ByteRange>& ranges);

inline bool overlaps(ByteRange a, ByteRange b) { return a.first < b.second && b.first < a.second; }

}  // namespace tessary::spellcheck
