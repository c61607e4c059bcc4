/*
 * Replays recorded changes on a document in either direction and describes the finished step as
 * one hint. apply_op and revert_op choose the document call by the kind of change and mirror each
 * other. revert_ops works from the last change to the first, because each change holds offsets of
 * the text as it was at that moment. step_hint has to run after the step, since it looks up lines
 * in the resulting document and gets the earlier sizes as arguments.
 */
#include "editor/undo/undo_apply.h"

#include <algorithm>
#include <limits>

#include "document/style.h"

namespace tessary::editor {

using document::Document;

namespace {

void restore_deletion(Document& document, const EditOp::Delete& deletion) {
  // The text goes back first: the spans cover offsets inside it, and the blocks belong to lines
  // that exist again only once its line breaks are back.
  document.insert_text(deletion.pos, deletion.text.to_string());
  const std::uint64_t end = deletion.pos + deletion.text.size();
  if (!deletion.spans.empty()) {
    // The recorded spans tile the removed range: they start at its start.
    std::vector<document::InlineSpan> spans;
    spans.reserve(deletion.spans.size());
    for (const document::InlineSpan& span : deletion.spans) {
      // Turns offsets counted from the start of the removed text into offsets of the document:
      // with pos 10, a span 2..5 becomes 12..15.
      spans.push_back({span.start + deletion.pos, span.end + deletion.pos, span.style});
    }
    document.set_spans(deletion.pos, end, std::move(spans));
  }
  document.restore_deleted_annotations(deletion.annotations);
  if (!deletion.blocks.empty()) {
    const std::uint64_t line = document.text().line_of_offset(deletion.pos);
    for (std::size_t i = 0; i < deletion.blocks.size(); ++i) {
      const std::uint64_t target = line + 1 + i;
      if (target >= document.blocks().size()) break;
      document::set_block(document, target, deletion.blocks[i]);
    }
  }
}

}  // namespace

void apply_op(Document& document, const EditOp& op) {
  std::visit(
      [&document](const auto& change) {
        using Change = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<Change, EditOp::Insert>) {
          document.insert_text(change.pos, change.text.to_string());
        } else if constexpr (std::is_same_v<Change, EditOp::Delete>) {
          document.remove_range(change.pos, change.pos + change.text.size());
        } else if constexpr (std::is_same_v<Change, EditOp::Restyle>) {
          document.set_spans(change.start, change.end, change.new_spans);
        } else if constexpr (std::is_same_v<Change, EditOp::SetBlock>) {
          document::set_block(document, change.para, change.new_block);
        } else if constexpr (std::is_same_v<Change, EditOp::ReplaceDocument>) {
          document.replace_contents(change.after);
        } else {
          // AddAnnotations is the one kind left for this branch. A kind added to the variant would
          // land here as well, so it needs a branch of its own, here and in revert_op.
          document.reinsert_placed_annotations(change.added);
        }
      },
      op.change);
}

void revert_op(Document& document, const EditOp& op) {
  std::visit(
      [&document](const auto& change) {
        using Change = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<Change, EditOp::Insert>) {
          document.remove_range(change.pos, change.pos + change.text.size());
        } else if constexpr (std::is_same_v<Change, EditOp::Delete>) {
          restore_deletion(document, change);
        } else if constexpr (std::is_same_v<Change, EditOp::Restyle>) {
          document.set_spans(change.start, change.end, change.old_spans);
        } else if constexpr (std::is_same_v<Change, EditOp::SetBlock>) {
          document::set_block(document, change.para, change.old_block);
        } else if constexpr (std::is_same_v<Change, EditOp::ReplaceDocument>) {
          document.replace_contents(change.before);
        } else {
          document.remove_placed_annotations(change.added);
        }
      },
      op.change);
}

void revert_ops(Document& document, const std::vector<EditOp>& ops) {
  std::size_t index = ops.size();
  while (index > 0) {
    --index;
    const auto* last = std::get_if<EditOp::Insert>(&ops[index].change);
    if (last == nullptr) {
      revert_op(document, ops[index]);
      continue;
    }
    std::uint64_t run_start = last->pos;
    // Everything recorded later has been taken back by now, so the end of this insertion is
    // correct in the document and stays fixed while the start moves left.
    const std::uint64_t run_end = last->pos + last->text.size();
    while (index > 0) {
      const auto* previous = std::get_if<EditOp::Insert>(&ops[index - 1].change);
      // The run goes on while the earlier insertion ends exactly where the run starts. For "a" at
      // 5, "b" at 6 and "c" at 7, run_start goes from 7 to 5, run_end stays 8, and one removal of
      // 5..8 takes out all three. Two insertions at the same offset do not join.
      if (previous == nullptr || previous->pos + previous->text.size() != run_start) break;
      run_start = previous->pos;
      --index;
    }
    document.remove_range(run_start, run_end);
  }
}

EditHint step_hint(const std::vector<EditOp>& ops, bool redo, std::uint64_t lines_before,
                   std::uint64_t length_before, const Document& after) {
  // The highest start and the lowest end are neutral for min and max. If no change names an
  // offset, they stay inverted, which is how text_changed finds out below.
  std::uint64_t start = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t end = 0;
  // Changes of line kinds name their lines, not offsets: a step made of them
  // alone must still name the lines it changed, or the range comes out
  // inverted and readers of the hint redo the whole text.
  std::uint64_t block_first = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t block_end = 0;
  for (const EditOp& op : ops) {
    if (const auto* set_block = std::get_if<EditOp::SetBlock>(&op.change)) {
      block_first = std::min(block_first, set_block->para);
      block_end = std::max(block_end, set_block->para + 1);
      continue;
    }
    std::visit(
        [&](const auto& change) {
          using Change = std::decay_t<decltype(change)>;
          std::uint64_t op_start = std::numeric_limits<std::uint64_t>::max();
          std::uint64_t op_end = 0;
          if constexpr (std::is_same_v<Change, EditOp::Insert>) {
            op_start = change.pos;
            // Ranges are measured in the text after the step: redoing an insertion of 3 bytes at
            // 10 gives 10..13, undoing it gives 10..10. A deletion works the other way round.
            op_end = redo ? change.pos + change.text.size() : change.pos;
          } else if constexpr (std::is_same_v<Change, EditOp::Delete>) {
            op_start = change.pos;
            op_end = redo ? change.pos : change.pos + change.text.size();
          } else if constexpr (std::is_same_v<Change, EditOp::Restyle>) {
            op_start = change.start;
            op_end = change.end;
          } else if constexpr (std::is_same_v<Change, EditOp::ReplaceDocument>) {
            op_start = change.pos;
            op_end = change.pos + (redo ? change.after.text.len_bytes() : change.before.text.len_bytes());
          }
          // Added annotations match no branch above, so their values are still the neutral ones
          // and leave the range as it was.
          start = std::min(start, op_start);
          end = std::max(end, op_end);
        },
        op.change);
  }
  const std::uint64_t lines_after = after.text().len_lines();
  const std::uint64_t length_after = after.len();
  const std::uint64_t last_block = after.blocks().empty() ? 0 : after.blocks().size() - 1;
  const bool text_changed = start <= end;
  std::uint64_t first_line = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t end_line = 0;
  if (text_changed) {
    first_line = std::min(after.text().line_of_offset(start), last_block);
    // An end equal to the length is looked up at the last byte instead, for example 19 in a text
    // of 20 bytes. The test for an empty text keeps the unsigned subtraction from wrapping.
    const std::uint64_t last_offset = length_after == 0 ? 0 : length_after - 1;
    end_line = std::min(after.text().line_of_offset(std::min(end, last_offset)), last_block) + 1;
  }
  if (block_first < block_end) {
    first_line = std::min(first_line, std::min(block_first, last_block));
    end_line = std::max(end_line, std::min(block_end, last_block + 1));
  }
  if (first_line > end_line) first_line = end_line = 0;  // no operation named a place
  end_line = std::min(end_line, lines_after);
  first_line = std::min(first_line, end_line);
  // Without a text change the byte range is empty and sits at the start of the first line named,
  // so the neutral values never reach the hint.
  if (!text_changed) start = end = after.text().line_start(first_line);
  const std::int64_t line_delta = static_cast<std::int64_t>(lines_after) - static_cast<std::int64_t>(lines_before);
  const std::uint64_t new_len = end < start ? 0 : end - start;
  // old_len = new_len + T0 - T1, or 0 when that is not positive.
  const std::uint64_t grown = new_len + length_before;
  // Removing 4 bytes at 10 from a text of 20 gives new_len 0 and grown 20 against a length of 16,
  // so old_len is 4. Inserting 3 bytes into the same text gives 23 against 23, so old_len is 0.
  // Comparing first keeps the unsigned subtraction from wrapping.
  const std::uint64_t old_len = grown > length_after ? grown - length_after : 0;
  return EditHint::replaced(first_line, end_line, line_delta, start, old_len, new_len);
}

}  // namespace tessary::editor
