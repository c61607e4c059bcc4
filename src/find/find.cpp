/*
 * Keeps the find bar's matches in step with a text that changes under them. A query is folded and
 * searched once, and the version and length of the searched text are recorded with the result.
 * `refresh` and `find_step` compare these with the target and search again when they differ.
 * Changes only raise `results_changed`, which `publish_find_results` later turns into one update.
 */
#include "find/find.h"

#include <algorithm>

namespace tessary::find {

void FindState::set_query(std::string_view new_query, std::string_view text, std::uint64_t version) {
  query.assign(new_query);
  query_folded = fold_case(query);
  matches = find_matches(text, query_folded);
  current.reset();
  text_version = version;
  text_length = text.size();
  results_changed = true;
}

void FindState::set_query(std::string_view new_query, const Rope& text, std::uint64_t version) {
  if (new_query.empty()) {
    // Nothing to search: spare the copy of the text.
    set_query(new_query, std::string_view{}, version);
    // The call above recorded the length of an empty text; without the real one the state would
    // look stale at once.
    text_length = text.len_bytes();
    return;
  }
  set_query(new_query, std::string_view(text.to_string()), version);
}

bool FindState::is_stale_for(const FindTarget& target) const {
  // The length tells apart two texts that carry the same version number.
  return target.version != text_version || target.text.len_bytes() != text_length;
}

bool FindState::refresh(const FindTarget& target) {
  if (query.empty() || !is_stale_for(target)) return false;
  // A copy, because `set_query` overwrites `query` while reading its argument.
  std::string kept = query;
  set_query(kept, target.text, target.version);
  return true;
}

std::optional<FindSelection> find_step(FindState& state, const FindTarget* target, bool forward,
                                       FindRenderSink* sink) {
  // Without an editing target there is nothing to select, and no text to
  // tell whether the matches still hold.
  if (target == nullptr) return std::nullopt;
  if (state.is_stale_for(*target)) {
    if (!state.query.empty()) {
      state.refresh(*target);
    } else {
      state.text_version = target->version;
      state.text_length = target->text.len_bytes();
    }
  }
  if (state.matches.empty()) return std::nullopt;
  const std::size_t count = state.matches.size();
  std::size_t index = 0;
  if (state.current) {
    std::size_t current = std::min(*state.current, count - 1);
    // Wraps at both ends: with three matches, forward from index 2 gives 0 and back from 0 gives
    // 2.
    index = forward ? (current + 1) % count : (current == 0 ? count - 1 : current - 1);
  } else {
    // With matches starting at 4, 10 and 20, a caret at 12 picks index 2, and so does one at 25.
    auto found = std::find_if(state.matches.begin(), state.matches.end(),
                              [&](const FindMatch& match) { return match.start >= target->head; });
    index = found == state.matches.end() ? count - 1 : static_cast<std::size_t>(found - state.matches.begin());
  }
  state.current = index;
  const FindMatch& match = state.matches[index];
  FindSelection selection{match.start, match.end, target->affinity};
  if (sink != nullptr) sink->set_selection(selection.anchor, selection.head, selection.affinity);
  state.results_changed = true;
  return selection;
}

std::optional<FindCounter> publish_find_results(FindState& state, FindRenderSink* sink) {
  if (!state.results_changed) return std::nullopt;
  // Cleared first, so a further call returns nothing until the next search or step.
  state.results_changed = false;
  if (sink != nullptr) sink->set_find_matches(state.current, state.matches);
  return FindCounter{state.current, state.matches.size()};
}

}  // namespace tessary::find
