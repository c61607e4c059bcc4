#pragma once
// The model of the quick open popup: the documents of the open document's
// folder, ranked against what the writer types by an in-order letter match.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chrome/popups/list_model.h"

namespace tessary::chrome::popups {

// The widest label, in characters, before "…".
inline constexpr std::size_t QUICK_OPEN_LABEL_CHARACTERS = 39;

struct QuickOpenCandidate {
  std::filesystem::path path;
  // The file stem cut to 39 characters and "…"; "?" when it is not UTF-8.
  std::string name;
  // The open document has the same file name, byte for byte.
  bool current = false;
  // `name` lower-cased once, for scoring.
  std::u32string folded;
  // `name` as a JSON string for the page, written once.
  std::string name_json;
};

QuickOpenCandidate quick_open_candidate(const std::filesystem::path& path,
                                        const std::optional<std::filesystem::path>& current);

// The score of `name` for `query`, or none when the name does not hold the
// query's letters in order. Each matched letter counts 1, plus 2 when the
// one before it matched too, plus 3 after a separator (space, "-", ".", "_")
// or at the start, plus 5 at the very start. An empty query scores 0.
std::optional<std::uint32_t> fuzzy_score(std::string_view query, std::string_view name);
std::optional<std::uint32_t> fuzzy_score_folded(std::u32string_view query, std::u32string_view name);

struct QuickOpenState {
  std::vector<QuickOpenCandidate> candidates;
  FilteredList list;

  // Every candidate, in the folder's order.
  static QuickOpenState over(std::vector<QuickOpenCandidate> candidates);
  // Keeps the matching candidates, best first; equal scores keep the
  // folder's order.
  void filter(std::string_view query);
  // The rows as the page takes them: [{"name":..,"current":..},..].
  std::string items_json() const;
  std::string results() const { return results_script(items_json(), list.selected); }
  // The path of the selected row.
  std::optional<std::filesystem::path> accepted() const;
};

}  // namespace tessary::chrome::popups
