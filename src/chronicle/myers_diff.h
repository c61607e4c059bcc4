#pragma once
// The fallback of the histogram diff: a Myers diff with a bounded search,
// used on regions where every shared line is too common to anchor on.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessary::chronicle {

// Which lines of each side are not part of the common subsequence.
struct ChangeMarks {
  std::vector<char> old_changed;
  std::vector<char> new_changed;
};

// Marks the changed lines of old[old_begin, old_end) against
// new[new_begin, new_end). The search on each split gives up once its cost
// passes about the square root of the region's size (at least 256) and
// splits at the furthest-reaching diagonal, so the script is valid but not
// always minimal, and the time stays near-linear on adversarial input.
void myers_diff(const std::uint32_t* old_ids, const std::uint32_t* new_ids, std::size_t old_begin,
                std::size_t old_end, std::size_t new_begin, std::size_t new_end, ChangeMarks& marks);

}  // namespace tessary::chronicle
