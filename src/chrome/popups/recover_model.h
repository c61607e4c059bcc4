#pragma once
// The model of the recover popup: passages that history set aside, newest
// first, narrowed to those that contain what the writer types.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chrome/popups/list_model.h"

namespace tessary::chronicle {
struct LostPassage;
}

namespace tessary::chrome::popups {

// The preview's length in characters before "…".
inline constexpr std::size_t RECOVER_PREVIEW_CHARACTERS = 89;

struct RecoverItem {
  std::string text;
  std::string preview;
  // The stem of the passage's document, or its whole path text.
  std::string source;
  // `text` lower-cased once, for filtering (UTF-8).
  std::string folded;
  // The row as the page takes it, written once.
  std::string row_json;
};

// Runs of white space collapsed to one space, the ends trimmed, then cut to
// 89 characters and "…".
std::string recover_preview(std::string_view text);

struct RecoverState {
  std::vector<RecoverItem> items;
  FilteredList list;

  // The passages as history lists them (oldest first), shown newest first.
  static RecoverState over(const std::vector<chronicle::LostPassage>& passages);
  // Keeps, newest first, the passages that contain the trimmed, lower-cased
  // query anywhere; a query of only white space keeps every passage.
  void filter(std::string_view query);
  // [{"preview":..,"source":..},..]; the passage itself never goes to the page.
  std::string rows_json() const;
  std::string results() const { return results_script(rows_json(), list.selected); }
  std::optional<std::string> accepted() const;
};

}  // namespace tessary::chrome::popups
