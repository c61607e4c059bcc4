#pragma once
// The document being built while the reader walks the parser's events: text
// and spans appended at the end only, one block pushed per line feed, the
// pending line, the open lists, links and tables, and the style depths.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/types.h"

namespace tessary::markdown {

// A depth counter that never goes below zero nor wraps.
struct DepthCounter {
  std::uint32_t value = 0;
  void raise() { if (value < UINT32_MAX) ++value; }
  void lower() { if (value > 0) --value; }
  bool active() const { return value > 0; }
};

class ReaderState {
 public:
  // The style of ordinary text at this point.
  document::InlineStyle current_style() const;
  void append(std::string_view text, const document::InlineStyle& style);
  // Appends a line feed in plain style and pushes the pending block.
  void end_line();
  // Ends the pending line when it already holds text, so that a block that
  // starts inside a list item never continues the item's line.
  void flush_pending_line();
  void clear_pending();
  bool line_is_empty() const { return text.size() == line_start; }
  // Drops an empty pending paragraph line: an empty paragraph is not a line
  // of the Markdown form and would not survive a write and a read.
  void drop_empty_paragraph_line();
  void push_block(document::Block block);
  document::Block* last_block() { return blocks.empty() ? nullptr : &blocks.back(); }
  std::uint8_t list_depth() const;
  std::uint8_t quote_line_depth() const;
  document::ParsedDocument finish(std::optional<std::string> front_matter);

  std::string text;
  std::vector<document::Block> blocks;
  std::vector<document::InlineSpan> spans;
  std::vector<document::Annotation> annotations;
  std::size_t line_start = 0;

  std::optional<document::BlockKind> pending_kind;
  std::uint8_t pending_depth = 0;
  bool pending_continuation = false;
  bool item_flag = false;

  DepthCounter quote_depth, code_depth, emphasis_depth, strong_depth, strikethrough_depth, highlight_depth;
  // An "==" opened in the current line of text; lines never share one.
  bool line_highlight = false;

  struct ListEntry {
    bool ordered = false;
    bool loose = false;
  };
  std::vector<ListEntry> lists;

  struct LinkEntry {
    bool image = false;
    std::string url;
    std::string title;
    std::size_t start = 0;
  };
  std::vector<LinkEntry> links;

  std::optional<std::vector<document::ColumnAlign>> table_alignments;
  std::size_t table_start = 0;
  std::uint32_t cell_index = 0;
  // Inside a cell a tab would read as a cell boundary: text there gets a
  // space for it.
  bool in_table_cell = false;
};

}  // namespace tessary::markdown
