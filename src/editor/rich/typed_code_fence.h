#pragma once
// Code fences that the writer types on a line of the rich editor: Enter at
// the end of a paragraph reading "```rust" opens a code block, and Enter on a
// code line reading "```" closes it. The rules are those of the Markdown
// reader's opening fence (backquotes only, exactly three), applied to one
// line of text.

#include <optional>
#include <string>
#include <string_view>

namespace tessary::editor {

struct TypedCodeFence {
  // The first word of the info string, if any.
  std::optional<std::string> language;
  bool operator==(const TypedCodeFence&) const = default;
};

// The first run of characters that are not (Unicode) white space; none when
// the info string is empty or all white space.
std::optional<std::string> typed_fence_info_language(std::string_view info);

// Up to three leading spaces are skipped and trailing carriage returns and
// line feeds ignored; the line must then begin with exactly three backquotes
// (no fourth) and the rest must hold no backquote. Tildes open no fence here.
std::optional<TypedCodeFence> typed_code_fence_open(std::string_view line);

// A code line that reads exactly three backquotes, after up to three leading
// spaces and before trailing line ends and white space.
bool is_typed_code_fence_close(std::string_view line);

}  // namespace tessary::editor
