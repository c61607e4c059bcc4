#pragma once
// The selected row of a filtered list, moved by a step of the arrow keys or
// set by a click. Both wrap around the list, so Down on the last row selects
// the first and Up on the first selects the last.
//
// The page sends a 32-bit delta and a row index of any size: the sum and
// the remainder are taken in 64 bits, where no delta the page can send
// overflows and no index is cut short.

#include <cstddef>
#include <cstdint>

namespace tessary::chrome::popups {

// (selected + delta) modulo count as a non-negative remainder; `count` is
// not 0.
std::size_t moved_selection(std::size_t selected, std::int64_t delta, std::size_t count);

// index modulo count; `count` is not 0.
std::size_t selected_index(std::uint64_t index, std::size_t count);

}  // namespace tessary::chrome::popups
