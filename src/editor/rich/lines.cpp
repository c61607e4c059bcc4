/*
 * Maps offsets and line indexes to text ranges and blocks for the editing commands. Text lines and
 * blocks share one index, so lookups guard against running past either. Only change_block modifies
 * anything, through the editor's recorder.
 */
#include "editor/rich/lines.h"

#include <algorithm>

#include "editor/rich/wysiwyg_editor.h"

namespace tessary::editor {

using document::Block;
using document::BlockTag;

LineRange line_range_at(const document::Document& document, std::uint64_t line) {
  // An index past the last line gives an empty range at the document's end, so line_is_empty
  // returns true for it.
  if (line >= document.text().len_lines()) return {document.len(), document.len()};
  return {document.text().line_start(line), document.text().line_end(line)};
}

bool line_is_empty(const document::Document& document, std::uint64_t line) {
  const LineRange range = line_range_at(document, line);
  return range.start == range.end;
}

std::uint64_t block_line_of(const document::Document& document, std::uint64_t offset) {
  // Needs at least one block, since size() - 1 would wrap at zero.
  return std::min<std::uint64_t>(document.text().line_of_offset(offset), document.blocks().size() - 1);
}

bool is_line_start(const document::Document& document, std::uint64_t offset) {
  // Testing 0 first keeps offset - 1 from wrapping; in "ab\ncd" offsets 0 and 3 pass.
  return offset == 0 || (offset <= document.len() && document.text().byte_at(offset - 1) == '\n');
}

bool is_list_line(const Block& block) {
  const BlockTag tag = block.kind.tag;
  return tag == BlockTag::UnorderedListItem || tag == BlockTag::OrderedListItem || tag == BlockTag::Blockquote;
}

bool is_break_line(const Block& block) {
  return block.kind.is(BlockTag::HorizontalRule) || block.kind.is(BlockTag::SceneBreak);
}

bool is_code_line(const Block& block) { return block.kind.is(BlockTag::CodeBlock); }

Block plain_block() { return Block{}; }

void change_block(WysiwygEditor& editor, std::uint64_t line, const Block& block) {
  // An index past the last block skips the comparison and still reaches set_block_recorded.
  if (line < editor.document().blocks().size() && editor.document().blocks()[line] == block) return;
  editor.set_block_recorded(line, block);
}

std::vector<document::InlineSpan> spans_clipped_to(const document::Document& document, std::uint64_t start,
                                                   std::uint64_t end) {
  std::vector<document::InlineSpan> out;
  for (const document::InlineSpan& span : document::spans_overlapping(document, start, end)) {
    // With bounds [4, 7), a span [2, 9) comes out as [4, 7), style kept.
    out.push_back({std::max(span.start, start), std::min(span.end, end), span.style});
  }
  return out;
}

}  // namespace tessary::editor
