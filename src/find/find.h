#pragma once
// The model behind the find bar: the query, its lower-cased form, the matches
// in the text of the open file and the selected match, stepped forward and
// back with wrap-around.
//
// Find knows the editing target only through `FindTarget` (the text, the
// edit version it belongs to, the caret) and the renderer only through
// `FindRenderSink`; it returns the selection to apply instead of reaching
// into an editor. Matches remember the edit version of the text they were
// computed for, and a step never walks matches of an older text: a stale set
// is searched again first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "find/search.h"
#include "rope/rope.h"

namespace tessary::find {

// What find sees of the editing target: the rich document's plain text or the
// raw source, with the edit version of that text (each editor keeps a counter
// that grows with every change) and the caret.
struct FindTarget {
  const Rope& text;
  std::uint64_t version = 0;
  std::uint64_t head = 0;
  // The affinity a selected match takes: 1 in the rich editor, the raw
  // editor's own affinity otherwise.
  std::uint8_t affinity = 1;
};

// The selection a step asks the editing target to take: anchor at the
// match's start, head at its end, with the affinity; the sticky x is to be
// forgotten and the pending undo group and typing style left alone.
struct FindSelection {
  std::uint64_t anchor = 0;
  std::uint64_t head = 0;
  std::uint8_t affinity = 1;
  bool operator==(const FindSelection&) const = default;
};

// The render commands find sends. Each returns whether the command was sent;
// a command that could not be sent is dropped.
class FindRenderSink {
 public:
  virtual ~FindRenderSink() = default;
  virtual bool set_selection(std::uint64_t anchor, std::uint64_t head, std::uint8_t affinity) = 0;
  virtual bool set_find_matches(std::optional<std::size_t> current, std::vector<FindMatch> ranges) = 0;
};

// What the find bar's counter shows.
struct FindCounter {
  std::optional<std::size_t> current;
  std::size_t total = 0;
  bool operator==(const FindCounter&) const = default;
};

struct FindState {
  std::optional<std::size_t> current;  // index into `matches`; absent after every search
  std::string query;                   // as the find bar sent it
  std::string query_folded;            // `query` lower-cased
  std::vector<FindMatch> matches;      // ascending, non-overlapping
  // The edit version and byte length of the text the matches belong to.
  std::uint64_t text_version = 0;
  std::uint64_t text_length = 0;
  // Set whenever the matches or the current match change, until the results
  // are published to the renderer and the counter.
  bool results_changed = false;

  // Replaces the query and searches the text afresh (forgetting the current
  // match) and marks the results as changed.
  void set_query(std::string_view new_query, const Rope& text, std::uint64_t version);
  void set_query(std::string_view new_query, std::string_view text, std::uint64_t version);

  // True when the matches were computed for another text than the target's.
  bool is_stale_for(const FindTarget& target) const;

  // Searches the stored query again when the target's text is not the one the
  // matches belong to and the query is not empty; true when it did. The shell
  // calls it each turn while the find bar is open.
  bool refresh(const FindTarget& target);
};

// Selects the next (forward) or the previous match, with wrap-around; with no
// current match, the first match at or after the caret (else the last),
// whatever the direction. Stale matches are searched again first. Returns
// the selection to apply, after sending it to the renderer when a sink is
// given; nothing when there is no target or no match.
std::optional<FindSelection> find_step(FindState& state, const FindTarget* target, bool forward,
                                       FindRenderSink* sink);

// When the results are marked as changed: clears the mark, sends the current
// match and a copy of the matches to the renderer (when a sink is given) and
// returns what the counter shows; otherwise nothing.
std::optional<FindCounter> publish_find_results(FindState& state, FindRenderSink* sink);

}  // namespace tessary::find
