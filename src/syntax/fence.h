#pragma once
// Code fences as the raw source colouring sees them, and the index that keeps
// the fence state at the start of every line so that styling a band of lines
// near the end of a long source does not walk the whole source again.
//
// A fence line is a line that, after its leading Unicode white space, starts
// with at least three backquotes or three tildes. A block is opened by any
// fence line and closed only by a fence line of the same character that is at
// least as long as the opening one: a line of three backquotes inside a block
// opened by four is code, not the end of the block (the writer fences a code
// block that holds a line of three backquotes with four).

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "persist/chunked.h"
#include "rope/rope.h"

namespace tessary::syntax {

// The run of fence characters that starts a fence line.
struct FenceRun {
  char marker = '`';
  std::uint64_t length = 0;
  bool operator==(const FenceRun&) const = default;
};

// Whether a fenced block is open at the start of a line, and the run that
// opened it.
struct FenceState {
  bool in_fence = false;
  FenceRun opening;
  bool operator==(const FenceState&) const = default;
};

// The fence run of a line (given without its LF), if it is a fence line.
std::optional<FenceRun> fence_line_run(std::string_view line);

// The state after a line whose fence run is `run` (nothing for a line that is
// not a fence line) when the state before it was `before`.
FenceState fence_state_after(const FenceState& before, const std::optional<FenceRun>& run);

// The fence state at the start of `line`, walking every earlier line from the
// start of the text. Lines past the last give the state at the end.
FenceState scan_fence_state(const Rope& text, std::uint64_t line);

// The fence state at the start of every line, remembered for the lines
// scanned so far. Copies share the remembered transitions (persistent chunked
// storage: a copy is one reference count), so a style snapshot takes one for
// nothing and may extend its own copy on another thread: an extension or a
// cut never changes storage that a copy can see, and copies only the chunks
// at the end of the list.
//
// The index belongs to one text as it is edited: after each edit the owner
// calls `invalidate_from` with the line that holds the first changed byte.
class FenceIndex {
 public:
  // The fence state at the start of `line`, scanning only the lines that
  // are not known yet (and remembering them).
  FenceState state_before_line(const Rope& text, std::uint64_t line);

  // Forgets what is known from `line` on. The lines before it are unchanged
  // by an edit whose first changed byte lies in `line`, and so is the state
  // at its start.
  void invalidate_from(std::uint64_t line);
  // The same for edits that left the last `unchanged_tail_lines` lines of
  // the text as they were (moved to end at `line_count`, the number of lines
  // now). What was known of those lines is kept aside: when a later scan
  // reaches them in the same state as before the edits, it takes them over
  // instead of reading the rest of the text again.
  void invalidate_lines(std::uint64_t line, std::uint64_t unchanged_tail_lines, std::uint64_t line_count);

  // The number of lines whose start state is known without scanning: the
  // state before line n is known for every n up to this value.
  std::uint64_t known_lines() const { return scanned_lines_; }

 private:
  // A fence line that opened or closed a block, with the state after it.
  struct Transition {
    std::uint64_t line = 0;
    FenceState after;
  };
  using Transitions = persist::Chunked<Transition>;

  // The number of remembered transitions on lines before `line`.
  std::size_t transitions_before(std::uint64_t line) const;
  FenceState known_state_before(std::uint64_t line) const;

  // What was known of an unchanged tail, in the lines of the text before the
  // edits, until a scan reaches the tail.
  struct KeptTail {
    std::uint64_t first_line = 0;  // where the tail now starts
    std::int64_t shift = 0;        // lines now less lines before
    FenceState state_before;
    Transitions transitions;
    std::uint64_t scanned_lines = 0;  // how far it was known, before the edits
  };

  Transitions transitions_;
  std::uint64_t scanned_lines_ = 0;
  // The line count of the text last scanned.
  std::uint64_t text_lines_ = 0;
  std::optional<KeptTail> kept_tail_;
};

}  // namespace tessary::syntax
