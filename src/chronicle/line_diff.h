#pragma once
// A line diff with the histogram algorithm, over lines interned once so that
// every comparison is of two integers. Lines compare equal only when they are
// byte for byte equal, terminators included.
//
// The diff recurses on the common line with the fewest occurrences in the
// older region. A region whose shared lines all occur more often than
// HISTOGRAM_MAX_OCCURRENCES is handed to a Myers diff whose search gives up
// once its cost passes a bound of the order of the square root of the input
// size and then splits at the furthest-reaching diagonal. Without that bound
// an input such as two alternating lines against a shuffled copy costs time
// quadratic in its length. The result is always a valid edit script, though
// not always a minimal one.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tessary::chronicle {

inline constexpr std::uint32_t HISTOGRAM_MAX_OCCURRENCES = 64;

// One change: `old_count` lines of the older list from `old_start` are
// replaced by `new_count` lines of the newer list from `new_start`. Hunks come
// in order, do not overlap, and at least one of the counts is not zero.
struct LineHunk {
  std::size_t old_start = 0;
  std::size_t old_count = 0;
  std::size_t new_start = 0;
  std::size_t new_count = 0;
  bool operator==(const LineHunk&) const = default;
};

std::vector<LineHunk> histogram_diff(const std::vector<std::string_view>& old_lines,
                                     const std::vector<std::string_view>& new_lines);

// The same over lines already interned: equal ids are equal lines. Ids must
// be below `distinct_lines`.
std::vector<LineHunk> histogram_diff_ids(const std::vector<std::uint32_t>& old_ids,
                                         const std::vector<std::uint32_t>& new_ids, std::uint32_t distinct_lines);

}  // namespace tessary::chronicle
