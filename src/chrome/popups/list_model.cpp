/*
 * Keeps the rows shown and the selected one, and writes the script that redraws them.
 */
#include "chrome/popups/list_model.h"

#include <numeric>

#include <fmt/format.h>

#include "chrome/popups/selection.h"

namespace tessary::chrome::popups {

void FilteredList::show_all(std::size_t count) {
  filtered.resize(count);
  // Three entries give the positions 0, 1, 2.
  std::iota(filtered.begin(), filtered.end(), std::size_t{0});
  selected = 0;
}

void FilteredList::move(std::int64_t delta) {
  if (filtered.empty()) return;
  selected = moved_selection(selected, delta, filtered.size());
}

void FilteredList::select(std::uint64_t index) {
  if (filtered.empty()) return;
  selected = selected_index(index, filtered.size());
}

std::optional<std::size_t> FilteredList::chosen() const {
  // Covers the empty list too, where selected is 0 and so is the size.
  if (selected >= filtered.size()) return std::nullopt;
  return filtered[selected];
}

std::string results_script(std::string_view items_json, std::size_t selected) {
  // Doubled braces print as single ones; items_json goes in unescaped, so it must already be valid
  // JSON.
  return fmt::format("__tessary_dispatch({{type:'results',items:{},selected:{}}})", items_json, selected);
}

}  // namespace tessary::chrome::popups
