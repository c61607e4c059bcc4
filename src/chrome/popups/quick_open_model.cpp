/*
 * Turns file paths into rows and ranks them against a typed query. The folded name and its JSON
 * are made once per candidate, so a keystroke only has to score, sort and join ready strings. The
 * list holds positions into `candidates`, not copies: filtering rewrites those positions, the JSON
 * follows their order, and accepting maps the chosen one back to a path. The candidates must
 * therefore keep their order while the list is in use.
 */
#include "chrome/popups/quick_open_model.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "chrome/menu/labels.h"
#include "chrome/popups/fold.h"
#include "chrome/webview/escape.h"
#include "core/utf8.h"

namespace tessary::chrome::popups {

namespace {

bool is_separator(char32_t c) { return c == U' ' || c == U'-' || c == U'.' || c == U'_'; }

}  // namespace

QuickOpenCandidate quick_open_candidate(const std::filesystem::path& path,
                                        const std::optional<std::filesystem::path>& current) {
  QuickOpenCandidate candidate;
  candidate.path = path;
  const std::string stem = path.stem().string();
  candidate.name = utf8::is_valid(stem) ? menu::truncate_label(stem, QUICK_OPEN_LABEL_CHARACTERS)
                                        : std::string(menu::UNNAMED_FILE_LABEL);
  // Only the file names are compared, so this relies on both paths lying in the same folder;
  // without an open document no row is marked.
  candidate.current = current && path.filename().native() == current->filename().native();
  // Made from the cut label, so a query cannot match letters beyond the cut.
  candidate.folded = folded_characters(candidate.name);
  candidate.name_json = webview::page_json(nlohmann::json(candidate.name));
  return candidate;
}

// Takes the first place each query letter fits and never goes back for a better one. For "ab" in
// "xa ab" the "a" at 1 scores 1 and the "b" at 4 scores 1, giving 2, though the adjacent pair at
// the end would give 7.
std::optional<std::uint32_t> fuzzy_score_folded(std::u32string_view query, std::u32string_view name) {
  if (query.empty()) return 0;
  std::uint32_t score = 0;
  std::size_t next = 0;
  bool prev_matched = false;
  // Starts true so that the first character earns the separator bonus as well: a match there
  // scores 1 + 3 + 5 = 9.
  bool prev_separator = true;
  for (std::size_t p = 0; p < name.size(); ++p) {
    const char32_t c = name[p];
    const bool matched = c == query[next];
    if (matched) {
      score += 1;
      if (prev_matched) score += 2;
      if (prev_separator) score += 3;
      if (p == 0) score += 5;
      // Returning on the last query letter also keeps `query[next]` in range on the next pass.
      if (++next == query.size()) return score;
    }
    prev_matched = matched;
    prev_separator = is_separator(c);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> fuzzy_score(std::string_view query, std::string_view name) {
  return fuzzy_score_folded(folded_characters(query), folded_characters(name));
}

QuickOpenState QuickOpenState::over(std::vector<QuickOpenCandidate> candidates) {
  QuickOpenState state;
  state.candidates = std::move(candidates);
  state.list.show_all(state.candidates.size());
  return state;
}

void QuickOpenState::filter(std::string_view query) {
  list.query = std::string(query);
  if (query.empty()) {
    list.show_all(candidates.size());
    return;
  }
  const std::u32string folded_query = folded_characters(query);
  std::vector<std::pair<std::size_t, std::uint32_t>> scored;
  scored.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (const auto score = fuzzy_score_folded(folded_query, candidates[i].folded)) scored.emplace_back(i, *score);
  }
  // The pairs arrive in folder order, and only a stable sort promises to leave equal scores that
  // way.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  list.filtered.clear();
  for (const auto& [position, score] : scored) list.filtered.push_back(position);
  // Row 0 is now the best match; the old selection could point past the end of a shorter list.
  list.selected = 0;
}

std::string QuickOpenState::items_json() const {
  // The order of the members is fixed, so the rows are written directly
  // from the names' JSON made when the popup opened.
  std::string out = "[";
  out.reserve(2 + list.filtered.size() * 48);
  for (std::size_t i = 0; i < list.filtered.size(); ++i) {
    const QuickOpenCandidate& candidate = candidates[list.filtered[i]];
    if (i != 0) out += ',';
    out += "{\"name\":";
    out += candidate.name_json;
    out += candidate.current ? ",\"current\":true}" : ",\"current\":false}";
  }
  out += ']';
  return out;
}

std::optional<std::filesystem::path> QuickOpenState::accepted() const {
  const std::optional<std::size_t> chosen = list.chosen();
  // The chosen value indexes `candidates`, not the filtered rows; with nothing chosen there is no
  // path.
  if (!chosen || *chosen >= candidates.size()) return std::nullopt;
  return candidates[*chosen].path;
}

}  // namespace tessary::chrome::popups
