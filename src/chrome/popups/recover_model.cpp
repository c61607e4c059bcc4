/*
 * Turns set-aside passages into searchable rows. Each item carries the full text, a short preview,
 * a folded copy and a finished JSON row, so filtering and writing rows do no conversion of the
 * passages again. Filtering is a plain substring search that fills the list with positions into
 * `items`, and accepting follows the chosen position back to the full text.
 */
#include "chrome/popups/recover_model.h"

#include <algorithm>
#include <filesystem>

#include "chrome/popups/fold.h"
#include "chrome/webview/escape.h"
#include "chronicle/diff.h"
#include "core/utf8.h"

#include <nlohmann/json.hpp>

namespace tessary::chrome::popups {

// A space is written only when another visible character follows, so blanks at either end vanish:
// "  a   b " becomes "a b". The cut works the same way: 89 characters followed only by white space
// come back whole, and one more visible character brings the "…".
std::string recover_preview(std::string_view text) {
  std::string collapsed;
  // A UTF-8 character takes at most 4 bytes, so 4 * 90 = 360 bytes are enough for any preview,
  // however long the passage.
  collapsed.reserve(std::min<std::size_t>(text.size(), 4 * (RECOVER_PREVIEW_CHARACTERS + 1)));
  std::size_t characters = 0;
  bool pending_space = false;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Decoded decoded = utf8::next(text, at);
    if (decoded.valid && is_white_space(decoded.code_point)) {
      pending_space = !collapsed.empty();
    } else {
      if (pending_space) {
        if (characters == RECOVER_PREVIEW_CHARACTERS) return collapsed + "…";
        collapsed += ' ';
        ++characters;
        pending_space = false;
      }
      if (characters == RECOVER_PREVIEW_CHARACTERS) return collapsed + "…";
      if (decoded.valid) {
        collapsed.append(text.substr(at, decoded.length));
      } else {
        collapsed.append(utf8::REPLACEMENT_BYTES);
      }
      ++characters;
    }
    at += decoded.length;
  }
  return collapsed;
}

RecoverState RecoverState::over(const std::vector<chronicle::LostPassage>& passages) {
  RecoverState state;
  state.items.reserve(passages.size());
  // Walks backwards to turn history's oldest-first order into newest first; later steps rely on
  // this order and never sort.
  for (auto it = passages.rbegin(); it != passages.rend(); ++it) {
    RecoverItem item;
    item.text = it->text;
    item.preview = recover_preview(it->text);
    const std::filesystem::path path(it->path);
    // A path without a stem, such as an empty one, is shown as it stands.
    item.source = path.has_stem() ? path.stem().string() : it->path;
    item.folded = folded_text(it->text);
    // Deleted text of any kind: broken bytes are repaired and the text is
    // made safe inside a script element.
    item.row_json = webview::page_json(nlohmann::json{{"preview", item.preview}, {"source", item.source}});
    state.items.push_back(std::move(item));
  }
  state.list.show_all(state.items.size());
  return state;
}

void RecoverState::filter(std::string_view query) {
  // Keeps the query as typed; only the search below uses the trimmed form.
  list.query = std::string(query);
  std::u32string folded = folded_characters(query);
  const auto first = std::find_if_not(folded.begin(), folded.end(), is_white_space);
  // `base()` turns the reverse iterator into the position just after the last visible character:
  // for " ab " the range is 1 to 3. If all is white space, `first` is the end and `last` the
  // beginning, which the next test catches along with an empty query.
  const auto last = std::find_if_not(folded.rbegin(), folded.rend(), is_white_space).base();
  if (first >= last) {
    list.show_all(items.size());
    return;
  }
  // UTF-8 never matches part of a character, so searching the bytes finds
  // exactly the passages holding the characters.
  std::string needle;
  for (auto c = first; c != last; ++c) utf8::append(needle, *c);
  const std::string_view needle_view(needle);
  list.filtered.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (std::string_view(items[i].folded).find(needle_view) != std::string_view::npos) list.filtered.push_back(i);
  }
  list.selected = 0;
}

std::string RecoverState::rows_json() const {
  std::string out = "[";
  for (std::size_t i = 0; i < list.filtered.size(); ++i) {
    if (i != 0) out += ',';
    out += items[list.filtered[i]].row_json;
  }
  out += ']';
  return out;
}

// Gives the original passage, neither shortened nor folded, or none when no row is chosen.
std::optional<std::string> RecoverState::accepted() const {
  const std::optional<std::size_t> chosen = list.chosen();
  if (!chosen || *chosen >= items.size()) return std::nullopt;
  return items[*chosen].text;
}

}  // namespace tessary::chrome::popups
