#pragma once
// Syntax colouring of the Markdown source in raw mode: a line-by-line scanner,
// not a parser. Each line is classified by a few prefix tests and scanned once
// from left to right; the only state carried from line to line is whether a
// fenced code block is open (and which fence opened it).
//
// Everything here is a pure function of a `const Rope&` and a highlighter
// value, so a style snapshot can colour lines on the render thread while the
// editor goes on editing its own rope.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/style.h"
#include "rope/rope.h"
#include "syntax/fence.h"
#include "theme/theme.h"

namespace tessary::syntax {

using Color = std::array<float, 4>;

// Monospace faces: bit 0 bold, bit 1 italic, bit 2 monospace.
constexpr std::uint8_t FACE_REGULAR = 4;
constexpr std::uint8_t FACE_BOLD = 5;
constexpr std::uint8_t FACE_ITALIC = 6;
constexpr std::uint8_t FACE_BOLD_ITALIC = 7;

struct SyntaxHighlighter {
  Color text_color{};    // ordinary and emphasised text
  Color marker_color{};  // Markdown markers and marker-only lines
  Color code_color{};    // code spans and the lines of a fenced block
  Color link_color{};    // link texts and image descriptions
  Color url_color{};     // link and image targets
  bool in_fence = false;
  // The fence that opened the block; meaningful while `in_fence` is set.
  FenceRun opening_fence;

  // Colours taken from a theme once, when a raw editor is created; a later
  // change of theme reaches the next raw editor only.
  static SyntaxHighlighter from_theme(const theme::Theme& theme);
  static SyntaxHighlighter from_current_theme();

  FenceState fence_state() const { return {in_fence, opening_fence}; }
  void set_fence_state(const FenceState& state) {
    in_fence = state.in_fence;
    opening_fence = state.opening;
  }
};

// Sets the fence state to the one at the start of `line` (outside a fence for
// line 0), walking every earlier line of the source.
void fence_state_before_line(SyntaxHighlighter& highlighter, const Rope& source, std::uint64_t line);
// The same, answered from the index, which scans only what it does not know.
void fence_state_before_line(SyntaxHighlighter& highlighter, FenceIndex& index, const Rope& source,
                             std::uint64_t line);

// The styled line for layout; updates the fence state when the line is a
// fence line. Lines are expected in order after `fence_state_before_line`.
document::StyledLine highlight_markdown_line(SyntaxHighlighter& highlighter, const Rope& source,
                                             std::uint64_t line, std::uint32_t font_size);

// The same for a line's text given directly (without its LF); `start`,
// `has_newline` and the range fields of the result are left to the caller.
std::vector<document::StyledRun> highlight_line_text(SyntaxHighlighter& highlighter, std::string_view line,
                                                     std::uint32_t font_size);

// Appends the inline runs of [start, line length) of a line to `runs`.
void highlight_inline_markdown(const SyntaxHighlighter& highlighter, std::string_view line, std::size_t start,
                               std::uint32_t font_size, std::vector<document::StyledRun>& runs);

// What a raw style snapshot holds: the highlighter and the fence index of
// the source, styling a band of lines through prepare_line then style_line.
// Copies are cheap and independent; one copy is used by one thread at a time.
struct RawLineStyler {
  SyntaxHighlighter highlighter;
  FenceIndex fences;

  // A copy for a snapshot, with the fence state reset to outside a fence.
  RawLineStyler snapshot() const;
  void prepare_line(const Rope& source, std::uint64_t line);
  document::StyledLine style_line(const Rope& source, std::uint64_t line, std::uint32_t font_size);
};

}  // namespace tessary::syntax
