#include "syntax/fence.h"

#include <algorithm>
#include <cstring>

#include <unicode/uchar.h>

#include "core/utf8.h"

namespace tessary::syntax {
namespace {

// What the start of a line tells about it.
enum class Prefix { NotFence, Fence, NeedMore };

struct PrefixResult {
  Prefix kind = Prefix::NotFence;
  FenceRun run;
};

bool is_ascii_white_space(unsigned char byte) {
  return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}

// Classifies a line from the text that follows its start. `text` may run past
// the line's LF (the LF ends the line) or stop before the line ends; when it
// stops too early to decide and `complete` is false, the answer is NeedMore.
PrefixResult classify_line_start(std::string_view text, bool complete) {
  std::size_t position = 0;
  while (position < text.size()) {
    auto byte = static_cast<unsigned char>(text[position]);
    if (byte == '\n') return {};
    if (byte < 0x80) {
      if (!is_ascii_white_space(byte)) break;
      ++position;
      continue;
    }
    const utf8::Decoded character = utf8::next(text, position);
    // A character cut off by the end of the text given may still be white
    // space once the rest is seen.
    if (!character.valid && !complete && position + character.length == text.size()) return {Prefix::NeedMore, {}};
    if (!character.valid || !u_isUWhiteSpace(static_cast<UChar32>(character.code_point))) return {};
    position += character.length;
  }
  if (position == text.size()) return {complete ? Prefix::NotFence : Prefix::NeedMore, {}};
  char marker = text[position];
  if (marker != '`' && marker != '~') return {};
  std::size_t run_end = position;
  while (run_end < text.size() && text[run_end] == marker) ++run_end;
  if (run_end == text.size() && !complete) return {Prefix::NeedMore, {}};
  std::uint64_t length = run_end - position;
  if (length < 3) return {};
  return {Prefix::Fence, {marker, length}};
}

// Walks the lines [first_line, end_line) of the text from `state`, calling
// on_transition(line, state after it) for each fence line that opens or
// closes a block; returns the state at the start of end_line. Lines are
// classified in place in the rope's chunks; only a line whose start crosses
// a chunk boundary is copied.
template <class OnTransition>
FenceState walk_lines(const Rope& text, std::uint64_t first_line, std::uint64_t end_line, FenceState state,
                      OnTransition&& on_transition) {
  std::uint64_t line_count = text.len_lines();
  end_line = std::min(end_line, line_count);
  if (first_line >= end_line) return state;
  std::uint64_t start = text.line_start(first_line);
  std::uint64_t end = end_line >= line_count ? text.len_bytes() : text.line_start(end_line);
  std::uint64_t line = first_line;
  bool at_line_start = true;
  auto visit_line = [&](const PrefixResult& result) {
    if (result.kind != Prefix::Fence) return;
    FenceState after = fence_state_after(state, result.run);
    if (after != state) {
      state = after;
      on_transition(line, state);
    }
  };
  text.for_each_chunk(start, end, [&](std::string_view piece, std::uint64_t) {
    std::size_t position = 0;
    while (position < piece.size()) {
      if (at_line_start) {
        at_line_start = false;
        PrefixResult result = classify_line_start(piece.substr(position), false);
        if (result.kind == Prefix::NeedMore) {
          result = classify_line_start(text.line_text(line), true);
        }
        visit_line(result);
      }
      const void* found = std::memchr(piece.data() + position, '\n', piece.size() - position);
      if (found == nullptr) break;
      position = static_cast<std::size_t>(static_cast<const char*>(found) - piece.data()) + 1;
      ++line;
      at_line_start = true;
    }
    return true;
  });
  // A last line that is empty (the text ends with an LF) is never a fence line.
  return state;
}

}  // namespace

std::optional<FenceRun> fence_line_run(std::string_view line) {
  PrefixResult result = classify_line_start(line, true);
  if (result.kind != Prefix::Fence) return std::nullopt;
  return result.run;
}

FenceState fence_state_after(const FenceState& before, const std::optional<FenceRun>& run) {
  if (!run) return before;
  if (!before.in_fence) return {true, *run};
  if (run->marker == before.opening.marker && run->length >= before.opening.length) return {};
  return before;
}

FenceState scan_fence_state(const Rope& text, std::uint64_t line) {
  return walk_lines(text, 0, line, FenceState{}, [](std::uint64_t, const FenceState&) {});
}

std::size_t FenceIndex::transitions_before(std::uint64_t line) const {
  auto first_not_before = std::lower_bound(
      transitions_.begin(), transitions_.end(), line,
      [](const Transition& transition, std::uint64_t value) { return transition.line < value; });
  return static_cast<std::size_t>(first_not_before - transitions_.begin());
}

FenceState FenceIndex::known_state_before(std::uint64_t line) const {
  std::size_t count = transitions_before(line);
  if (count == 0) return {};
  return transitions_[count - 1].after;
}

FenceState FenceIndex::state_before_line(const Rope& text, std::uint64_t line) {
  text_lines_ = text.len_lines();
  line = std::min(line, text.len_lines());
  if (line <= scanned_lines_) return known_state_before(line);
  if (kept_tail_ && scanned_lines_ <= kept_tail_->first_line && kept_tail_->first_line <= text_lines_) {
    // Scan up to the unchanged tail; arriving there in the state it had
    // before, every line after it reads as before, moved by the shift.
    KeptTail tail = std::move(*kept_tail_);
    kept_tail_.reset();
    if (state_before_line(text, tail.first_line) == tail.state_before) {
      std::vector<Transition> moved;
      moved.reserve(tail.transitions.size());
      for (const Transition& transition : tail.transitions) {
        moved.push_back({static_cast<std::uint64_t>(static_cast<std::int64_t>(transition.line) + tail.shift),
                         transition.after});
      }
      if (!moved.empty()) transitions_.insert(transitions_.size(), std::move(moved));
      scanned_lines_ = std::min<std::uint64_t>(
          static_cast<std::uint64_t>(static_cast<std::int64_t>(tail.scanned_lines) + tail.shift), text_lines_);
    }
    if (line <= scanned_lines_) return known_state_before(line);
  }
  FenceState state = known_state_before(scanned_lines_);
  // Appended in one step, so the chunks at the end are copied once.
  std::vector<Transition> found;
  state = walk_lines(text, scanned_lines_, line, state,
                     [&](std::uint64_t at, const FenceState& after) { found.push_back({at, after}); });
  if (!found.empty()) transitions_.insert(transitions_.size(), std::move(found));
  scanned_lines_ = line;
  return state;
}

void FenceIndex::invalidate_lines(std::uint64_t line, std::uint64_t unchanged_tail_lines, std::uint64_t line_count) {
  const std::uint64_t old_lines = text_lines_;
  kept_tail_.reset();
  // The tail starts after the changed lines in both texts, and its start
  // was known before the edits.
  if (unchanged_tail_lines > 0 && unchanged_tail_lines < old_lines && unchanged_tail_lines < line_count &&
      line_count - unchanged_tail_lines > line && old_lines - unchanged_tail_lines > line &&
      old_lines - unchanged_tail_lines <= scanned_lines_) {
    const std::uint64_t old_first = old_lines - unchanged_tail_lines;
    KeptTail tail;
    tail.first_line = line_count - unchanged_tail_lines;
    tail.shift = static_cast<std::int64_t>(tail.first_line) - static_cast<std::int64_t>(old_first);
    tail.state_before = known_state_before(old_first);
    tail.transitions = transitions_.slice(transitions_before(old_first), transitions_.size());
    tail.scanned_lines = scanned_lines_;
    invalidate_from(line);
    kept_tail_ = std::move(tail);
  } else {
    invalidate_from(line);
  }
  text_lines_ = line_count;
}

void FenceIndex::invalidate_from(std::uint64_t line) {
  kept_tail_.reset();
  if (line >= scanned_lines_) return;
  scanned_lines_ = line;
  transitions_.erase(transitions_before(line), transitions_.size());
}

}  // namespace tessary::syntax
