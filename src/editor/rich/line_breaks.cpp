// Enter and the hard line break in the rich editor. They split lines and
// decide the kind of the new line: lists and quotes continue or are left,
// typed fences open and close code blocks, a heading moves down when Enter
// is pressed at its start, styles never run across a line end, and the block
// that a line break ends is followed by a blank line in the Markdown form.
// Every line break is one undo step.

#include <algorithm>

#include "core/check.h"
#include "document/style.h"
#include "editor/rich/lines.h"
#include "editor/rich/typed_code_fence.h"
#include "editor/rich/wysiwyg_editor.h"

namespace tessary::editor {

using document::Block;
using document::BlockKind;
using document::BlockTag;

namespace {

constexpr const char* LOG_TARGET = "tessary::editor";

// What deleting the selection removed before the line break.
struct RemovedSelection {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  RemovedCounts counts;
};

// The cases that insert no line break describe themselves as a change of
// line kinds. When text went too (a replaced selection, an empty item's line
// feed), the removal is noted first, so that the stored hint never claims an
// unchanged text: the two together leave None, "anything may have changed".
void note_removal(WysiwygEditor& editor, const RemovedSelection& removed) {
  if (removed.counts.bytes == 0) return;
  editor.merge_edit_hint(
      EditHint::deleted(removed.start, removed.end, removed.counts.line, removed.counts.line_feeds, false));
}

}  // namespace

bool WysiwygEditor::break_list_line(std::uint64_t line, const Block& block, std::uint64_t removed_start,
                                    std::uint64_t removed_end, const RemovedCounts& removed_counts, bool hard,
                                    std::uint64_t caret) {
  const RemovedSelection removed{removed_start, removed_end, removed_counts};
  if (line_is_empty(document(), line)) {
    note_removal(*this, removed);
    if (block.depth > 0) {
      // The empty item moves out one level.
      Block outer = block;
      outer.depth = static_cast<std::uint8_t>(block.depth - 1);
      change_block(*this, line, outer);
    } else {
      if (line + 1 < document().blocks().size() && is_list_line(document().blocks()[line + 1]) &&
          line_is_empty(document(), line + 1)) {
        // Two empty items in a row become one empty paragraph.
        change_block(*this, line + 1, plain_block());
        const std::uint64_t start = document().text().line_start(line);
        const std::uint64_t end = document().text().line_start(line + 1);
        const RemovedCounts counts = delete_range(start, end, false);
        note_removal(*this, RemovedSelection{start, end, counts});
      }
      leave_list_at_line(line);
    }
    merge_edit_hint(EditHint::restyled());
    caret_.preferred_x.reset();
    commit_pending_edits();
    return true;
  }

  // A new item of the same kind and depth; the hard break continues the item.
  insert_recorded(caret, "\n");
  carry_spans_over_newline(caret, 1);
  Block next = block;
  next.continuation = hard;
  change_block(*this, line + 1, next);
  if (block.space_after) {
    // The blank line now follows the new item.
    Block current = document().blocks()[line];
    current.space_after = false;
    change_block(*this, line, current);
  }
  return false;
}

void WysiwygEditor::insert_newline(bool hard) {
  if (!TESSARY_PRECONDITION(document().is_valid_offset(caret_.anchor) && document().is_valid_offset(caret_.head),
                            LOG_TARGET)) {
    return;
  }
  commit_pending_edits();
  begin_edit();

  RemovedSelection removed;
  if (caret_.anchor != caret_.head) {
    removed.start = std::min(caret_.anchor, caret_.head);
    removed.end = std::max(caret_.anchor, caret_.head);
    removed.counts = delete_range(removed.start, removed.end, true);
    caret_.anchor = caret_.head = removed.start;
  }

  const std::uint64_t caret = caret_.head;
  const std::uint64_t line = block_line_of(document(), caret);
  const Block block = document().blocks()[line];
  const BlockTag tag = block.kind.tag;
  const LineRange range = line_range_at(document(), line);

  std::uint64_t line_feed_line = 0;
  std::uint64_t line_feeds_inserted = 0;
  if (tag == BlockTag::Paragraph && removed.counts.bytes == 0 && !block.continuation && !hard &&
      caret == range.end) {
    if (std::optional<TypedCodeFence> fence = typed_code_fence_open(text_in_range(range.start, range.end))) {
      reset_line_block(line, range.start, range.end, BlockKind::code_block(std::move(fence->language)));
      return;
    }
  }

  if (is_list_line(block)) {
    if (break_list_line(line, block, removed.start, removed.end, removed.counts, hard, caret)) return;
    line_feed_line = line;
    line_feeds_inserted = 1;
  } else if (tag == BlockTag::CodeBlock) {
    if (is_typed_code_fence_close(text_in_range(range.start, range.end))) {
      note_removal(*this, removed);
      reset_line_block(line, range.start, range.end, BlockKind::paragraph());
      return;
    }
    const document::EditCounts counts = insert_recorded(caret, "\n");
    line_feed_line = counts.line;
    line_feeds_inserted = counts.line_feeds;
    change_block(*this, line + 1, Block{block.kind, 0, false, false});
  } else {
    if (!hard) {
      // The block this line break ends gets its blank line after; a
      // continuation line belongs to the block of the line that began it.
      std::uint64_t head_line = line;
      if (block.continuation) {
        std::uint64_t above = line;
        while (above > 0 && document().blocks()[above - 1].continuation) --above;
        head_line = above > 0 ? above - 1 : line;
      }
      Block ended = document().blocks()[head_line];
      ended.space_after = true;
      change_block(*this, head_line, ended);
    }
    const document::EditCounts counts = insert_recorded(caret, "\n");
    line_feed_line = counts.line;
    line_feeds_inserted = counts.line_feeds;
    carry_spans_over_newline(caret, 1);

    if (hard) {
      change_block(*this, line + 1, Block{BlockKind::paragraph(), 0, true, false});
    } else if (tag == BlockTag::Heading && is_line_start(document(), caret)) {
      // Enter at the start of a heading moves the heading down and leaves an
      // empty paragraph above it.
      change_block(*this, line + 1, block);
      change_block(*this, line, plain_block());
    } else if (tag == BlockTag::Paragraph && !block.continuation && block.space_after) {
      Block next = document().blocks()[line + 1];
      next.space_after = true;
      change_block(*this, line + 1, next);
    }
  }

  merge_edit_hint(EditHint::inserted(caret, 1, removed.counts.bytes, removed.counts.line_feeds, line_feed_line,
                                     line_feeds_inserted, false));
  place_caret_after_edit(caret + 1);
  commit_pending_edits();
}

void WysiwygEditor::reset_line_block(std::uint64_t line, std::uint64_t start, std::uint64_t end,
                                     const BlockKind& kind) {
  if (!TESSARY_PRECONDITION(line < document().blocks().size() && document().is_valid_offset(start) &&
                                document().is_valid_offset(end),
                            LOG_TARGET)) {
    return;
  }
  if (end > start) delete_range(start, end, true);
  change_block(*this, line, Block{kind, 0, false, false});
  const std::uint64_t line_count = document().text().line_feed_count() + 1;
  merge_edit_hint(EditHint::replaced(line, std::min(line_count, line + 1), 0, start, end > start ? end - start : 0, 0));
  place_caret_after_edit(start);
  commit_pending_edits();
}

}  // namespace tessary::editor
