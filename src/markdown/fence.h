#pragma once
// Code-fence helpers shared by the reader, the writer, the caret line mapping
// and the rich editor's line break.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::markdown {

// The first word of a fence's info string (a run of characters that are not
// Unicode white space), or nothing when the info string is empty or blank.
std::optional<std::string> fence_info_language(std::string_view info);

// What `is_code_fence_open` finds on a typed line.
struct FenceOpen {
  std::optional<std::string> lang;
  bool operator==(const FenceOpen&) const = default;
};

// A line that opens a code block when typed in the rich editor: up to three
// leading spaces, exactly three backquotes, and no backquote after them.
// Trailing carriage returns and line feeds are ignored. Tildes do not count.
std::optional<FenceOpen> is_code_fence_open(std::string_view line);

// A fence line as the writer emits it and the caret line mapping follows it:
// a run of at least three backquotes or tildes at the very start of a line.
struct FenceRun {
  char marker = '`';
  std::size_t length = 0;
};

// The fence run that starts the line, if any.
std::optional<FenceRun> fence_run_at_line_start(std::string_view line);

// True when `line` closes a block opened by `opening`: the same marker, at
// least as long, and nothing but white space after it.
bool closes_fence(std::string_view line, const FenceRun& opening);

}  // namespace tessary::markdown
