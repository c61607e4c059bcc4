#pragma once
// Line functions shared by the rich editor's deletions, line breaks and
// formatting commands. A line is the text between two line feeds; its index
// is also the index of its Block.

#include <cstdint>
#include <vector>

#include "document/document.h"

namespace tessary::editor {

class WysiwygEditor;

struct LineRange {
  std::uint64_t start = 0;
  // Before the line's final line feed (a carriage return before it stays
  // inside the range); equal to start for a line without characters.
  std::uint64_t end = 0;
  bool operator==(const LineRange&) const = default;
};

// The text range of a line, without its line feed.
LineRange line_range_at(const document::Document& document, std::uint64_t line);

// True when the line holds no character, or only its line feed. A line of
// spaces is not empty.
bool line_is_empty(const document::Document& document, std::uint64_t line);

// The line index of an offset, clamped to the last block.
std::uint64_t block_line_of(const document::Document& document, std::uint64_t offset);

// True right after a line feed and at offset 0.
bool is_line_start(const document::Document& document, std::uint64_t offset);

// List items and quote lines: the lines that nest and that Enter continues.
bool is_list_line(const document::Block& block);
// Horizontal rules and scene breaks.
bool is_break_line(const document::Block& block);
bool is_code_line(const document::Block& block);

// A top-level paragraph line without continuation or blank line after.
document::Block plain_block();

// Sets a line's block and records the change, but only when the block
// differs: an unchanged line adds nothing to the undo group.
void change_block(WysiwygEditor& editor, std::uint64_t line, const document::Block& block);

// Copies of the spans overlapping [start, end), clipped to it.
std::vector<document::InlineSpan> spans_clipped_to(const document::Document& document, std::uint64_t start,
                                                   std::uint64_t end);

}  // namespace tessary::editor
