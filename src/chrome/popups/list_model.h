#pragma once
// What quick open and recover share: a filtered view of their entries with
// one selected row, the typed query, and the command that redraws the page.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::chrome::popups {

struct FilteredList {
  // Positions into the entries, in display order.
  std::vector<std::size_t> filtered;
  // The query as the page sent it.
  std::string query;
  // Position into `filtered`; below its size while it is not empty.
  std::size_t selected = 0;

  // Every entry in order, nothing selected past the first.
  void show_all(std::size_t count);
  // Both do nothing on an empty list.
  void move(std::int64_t delta);
  void select(std::uint64_t index);
  // The entry of the selected row, when there is one.
  std::optional<std::size_t> chosen() const;
};

// "__tessary_dispatch({type:'results',items:" items ",selected:" n "})".
std::string results_script(std::string_view items_json, std::size_t selected);

}  // namespace tessary::chrome::popups
