#include "chrome/popups/selection.h"

namespace tessary::chrome::popups {

std::size_t moved_selection(std::size_t selected, std::int64_t delta, std::size_t count) {
  // The lists hold a few hundred rows at most, so `selected` and `count` fit
  // a signed 64-bit value; the delta is reduced first so the sum cannot
  // overflow either.
  const auto n = static_cast<std::int64_t>(count);
  const std::int64_t step = delta % n;
  std::int64_t result = (static_cast<std::int64_t>(selected % count) + step) % n;
  if (result < 0) result += n;
  return static_cast<std::size_t>(result);
}

std::size_t selected_index(std::uint64_t index, std::size_t count) {
  return static_cast<std::size_t>(index % static_cast<std::uint64_t>(count));
}

}  // namespace tessary::chrome::popups
