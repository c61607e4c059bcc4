// The rich editor's formatting commands: line kinds (lists, headings,
// quotes) over the lines of the selection, the nesting depth of list and
// quote lines, break lines, and inline attributes over the selected text or,
// with an empty selection, for the next typed character. Each command is an
// undo step of its own.

#include <algorithm>
#include <functional>

#include "core/check.h"
#include "document/style.h"
#include "editor/rich/lines.h"
#include "editor/rich/wysiwyg_editor.h"

namespace tessary::editor {

using document::Block;
using document::BlockKind;
using document::BlockTag;

namespace {

constexpr const char* LOG_TARGET = "tessary::editor";
constexpr std::uint8_t MAX_DEPTH = 8;

// The lines a block command works on. A selection that ends at the very
// start of a line includes that line.
struct LineSpan {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

LineSpan selection_lines(const WysiwygEditor& editor) {
  const Selection selection = editor.selection();
  return {block_line_of(editor.document(), selection.start()), block_line_of(editor.document(), selection.end())};
}

// After a toggle, the last line of the range carries a blank line after
// when the line that follows is of another kind.
void ensure_space_after(WysiwygEditor& editor, std::uint64_t line, const BlockKind& kind) {
  const document::BlockList& blocks = editor.document().blocks();
  if (line + 1 >= blocks.size()) return;
  if (blocks[line + 1].kind == kind) return;
  if (blocks[line].space_after) return;
  Block spaced = blocks[line];
  spaced.space_after = true;
  change_block(editor, line, spaced);
}

// The frame every block command shares: one undo step in which each line of
// the range gets the block `rewrite` makes of it (unchanged lines record
// nothing), and a Restyled hint even when nothing changed.
void block_command(WysiwygEditor& editor, const std::function<Block(const Block&)>& rewrite,
                   const BlockKind* toggled_kind) {
  editor.commit_pending_edits();
  const LineSpan lines = selection_lines(editor);
  editor.begin_edit();
  for (std::uint64_t line = lines.first; line <= lines.last; ++line) {
    change_block(editor, line, rewrite(editor.document().blocks()[line]));
  }
  if (toggled_kind != nullptr) ensure_space_after(editor, lines.last, *toggled_kind);
  editor.commit_pending_edits();
  editor.merge_edit_hint(EditHint::restyled());
}

// A toggle: when every line of the range passes `already`, the lines become
// paragraphs; otherwise they all become top-level lines of `kind`.
void toggle_kind(WysiwygEditor& editor, const BlockKind& kind, const std::function<bool(const Block&)>& already) {
  const LineSpan lines = selection_lines(editor);
  bool all = true;
  for (std::uint64_t line = lines.first; line <= lines.last && all; ++line) {
    all = already(editor.document().blocks()[line]);
  }
  const BlockKind new_kind = all ? BlockKind::paragraph() : kind;
  block_command(
      editor, [&](const Block& block) { return Block{new_kind, 0, false, block.space_after}; }, &new_kind);
}

}  // namespace

void WysiwygEditor::toggle_list(const BlockKind& kind) {
  if (!TESSARY_PRECONDITION(kind.is(BlockTag::UnorderedListItem) || kind.is(BlockTag::OrderedListItem),
                            LOG_TARGET)) {
    return;
  }
  toggle_kind(*this, kind, [&](const Block& block) { return block.kind.tag == kind.tag; });
}

void WysiwygEditor::toggle_heading(std::uint8_t level) {
  if (!TESSARY_PRECONDITION(level >= 1 && level <= 3, LOG_TARGET)) return;
  const BlockKind heading = BlockKind::heading(level);
  toggle_kind(*this, heading, [&](const Block& block) { return block.kind == heading; });
}

void WysiwygEditor::toggle_blockquote() {
  toggle_kind(*this, BlockKind::blockquote(), [](const Block& block) { return block.kind.is(BlockTag::Blockquote); });
}

void WysiwygEditor::indent_list_item() {
  block_command(
      *this,
      [](const Block& block) {
        Block nested = block;
        if (is_list_line(block) && block.depth < MAX_DEPTH) nested.depth = static_cast<std::uint8_t>(block.depth + 1);
        return nested;
      },
      nullptr);
}

void WysiwygEditor::outdent() {
  block_command(
      *this,
      [](const Block& block) {
        Block outer = block;
        if (is_list_line(block) && block.depth > 0) outer.depth = static_cast<std::uint8_t>(block.depth - 1);
        return outer;
      },
      nullptr);
}

void WysiwygEditor::insert_break(const BlockKind& kind) {
  if (!TESSARY_PRECONDITION(kind.is(BlockTag::HorizontalRule) || kind.is(BlockTag::SceneBreak), LOG_TARGET)) return;
  if (!TESSARY_PRECONDITION(document().is_valid_offset(caret_.anchor) && document().is_valid_offset(caret_.head),
                            LOG_TARGET)) {
    return;
  }
  commit_pending_edits();
  begin_edit();
  const std::uint64_t length_before = document().len();
  const std::uint64_t line_feeds_before = document().text().line_feed_count();

  const std::uint64_t start = std::min(caret_.anchor, caret_.head);
  std::uint64_t removed = 0;
  if (caret_.anchor != caret_.head) {
    removed = delete_range(start, std::max(caret_.anchor, caret_.head), true).bytes;
    caret_.anchor = caret_.head = start;
  }
  std::uint64_t at = start;
  const std::uint64_t first_line = block_line_of(document(), at);

  // The break starts a line of its own; the text after the caret continues
  // on the next line.
  if (!is_line_start(document(), at)) {
    insert_recorded(at, "\n");
    ++at;
  }
  const std::uint64_t line = block_line_of(document(), at);
  if (!line_is_empty(document(), line) || line + 1 >= document().blocks().size()) {
    insert_recorded(at, "\n");
  }
  change_block(*this, line, Block{kind, 0, false, false});

  const std::uint64_t length_after = document().len();
  const std::uint64_t line_feeds_after = document().text().line_feed_count();
  merge_edit_hint(EditHint::replaced(first_line, std::min(line_feeds_after + 1, line + 2),
                                     static_cast<std::int64_t>(line_feeds_after) -
                                         static_cast<std::int64_t>(line_feeds_before),
                                     start, removed, length_after - length_before + removed));
  if (kind.is(BlockTag::SceneBreak)) scene_break_cue = SceneBreakCue{document().text().line_start(line), false};
  place_caret_after_edit(at + 1);
  commit_pending_edits();
}

void WysiwygEditor::toggle_inline_attr(document::InlineAttr attr) {
  if (caret_.anchor == caret_.head) {
    if (is_code_line(document().blocks()[block_line_of(document(), caret_.head)])) return;
    document::InlineStyle style;
    if (typing_style) {
      style = *typing_style;
    } else {
      // The span after the caret at a boundary; the last one at the end.
      style = document().spans().style_at(caret_.head);
    }
    style.set(attr, !style.get(attr));
    typing_style = style;
    return;
  }

  const std::uint64_t low = std::min(caret_.anchor, caret_.head);
  const std::uint64_t high = std::max(caret_.anchor, caret_.head);
  if (!TESSARY_PRECONDITION(document().is_valid_offset(low) && document().is_valid_offset(high), LOG_TARGET)) return;
  // Text ranges of the selected lines, code lines left out. A selection that
  // ends at a line start does not include that line.
  std::vector<LineRange> ranges;
  const std::uint64_t first = block_line_of(document(), low);
  const std::uint64_t last = block_line_of(document(), high - 1);
  for (std::uint64_t line = first; line <= last; ++line) {
    if (is_code_line(document().blocks()[line])) continue;
    const LineRange range = line_range_at(document(), line);
    const LineRange cut{std::max(range.start, low), std::min(range.end, high)};
    if (cut.start < cut.end) ranges.push_back(cut);
  }
  if (ranges.empty()) return;

  const bool value = !std::all_of(ranges.begin(), ranges.end(), [&](const LineRange& range) {
    return document::range_has_attr(document(), range.start, range.end, attr);
  });
  commit_pending_edits();
  begin_edit();
  for (const LineRange& range : ranges) set_attr_recorded(range.start, range.end, attr, value);
  commit_pending_edits();
  merge_edit_hint(EditHint::restyled());
}

}  // namespace tessary::editor
