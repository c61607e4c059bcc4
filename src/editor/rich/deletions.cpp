// The rich editor's deletions: Backspace, which at a line start first takes
// back the line's kind before it joins lines; Delete; the word and
// visual-line deletions; and the deletion of the selection they all start
// with. Each keypress is one undo step.

#include <algorithm>

#include "core/check.h"
#include "cursor_nav/boundaries.h"
#include "editor/rich/lines.h"
#include "editor/rich/wysiwyg_editor.h"

namespace tessary::editor {

using document::Block;
using document::BlockTag;

namespace {

constexpr const char* LOG_TARGET = "tessary::editor";

// The end of the character that starts at `offset` (not the grapheme: a
// break line's first character, should it hold any).
std::uint64_t next_char_boundary(const document::Document& document, std::uint64_t offset) {
  std::uint64_t next = std::min(offset + 1, document.len());
  while (next < document.len() && !document.text().is_char_boundary(next)) ++next;
  return next;
}

// The visual line that holds an offset, with the caret's affinity deciding
// an offset at a soft wrap.
std::size_t visual_line_index(std::span<const text_layout::LayoutLine> lines, std::uint64_t offset,
                              std::uint8_t affinity) {
  // The lines must be in ascending order of end and there must be at least one, or size() - 1
  // would wrap around; delete_to_line_start checks for that first. An offset past the last end
  // falls to the last line.
  auto found = std::partition_point(lines.begin(), lines.end(),
                                    [offset](const text_layout::LayoutLine& line) { return line.end <= offset; });
  std::size_t index = found == lines.end() ? lines.size() - 1 : static_cast<std::size_t>(found - lines.begin());
  if (index != 0 && affinity == 0 && offset == lines[index].start) --index;
  return index;
}

}  // namespace

// Runs a change of line kinds as one undo step: the step opens before the change and is committed
// after it, with a hint that only styles changed. The text does not move, but the remembered
// horizontal position is dropped because the line may now be laid out differently.
void WysiwygEditor::restyle_step(const std::function<void()>& change) {
  begin_edit();
  change();
  merge_edit_hint(EditHint::restyled());
  caret_.preferred_x.reset();
  commit_pending_edits();
}

// Deletes [start, end) as one undo step and puts the caret at an offset counted in the text after
// the deletion. Callers commit their pending edits first, so earlier typing does not end up in
// this step.
void WysiwygEditor::delete_step(std::uint64_t start, std::uint64_t end, std::uint64_t caret, bool mergeable) {
  // The line is looked up before the deletion because the hint describes the range in the old
  // text.
  const std::uint64_t line = block_line_of(document(), start);
  begin_edit();
  const RemovedCounts counts = delete_range(start, end, true);
  merge_edit_hint(EditHint::deleted(start, end, line, counts.line_feeds, mergeable));
  place_caret_after_edit(caret);
  commit_pending_edits();
}

// Returns true when there was a selection, which tells the caller that the keypress is used up.
// The backward flag only sets whether the hint is mergeable: the backward deletions pass true and
// the forward ones false.
bool WysiwygEditor::delete_selection(bool backward) {
  if (caret_.anchor == caret_.head) return false;
  const std::uint64_t start = std::min(caret_.anchor, caret_.head);
  const std::uint64_t end = std::max(caret_.anchor, caret_.head);
  delete_step(start, end, start, backward);
  return true;
}

// Turns a list line into a plain one. For items A, B, C with B leaving, A gets a blank line after
// it and B becomes plain with a blank line after it, so B stands apart from both neighbours. It
// opens no undo step itself; backspace wraps it in restyle_step.
void WysiwygEditor::leave_list_at_line(std::uint64_t line) {
  if (!TESSARY_PRECONDITION(line < document().blocks().size(), LOG_TARGET)) return;
  if (line > 0 && is_list_line(document().blocks()[line - 1])) {
    Block above = document().blocks()[line - 1];
    above.space_after = true;
    change_block(*this, line - 1, above);
  }
  Block left = plain_block();
  // The last line of the document gets no blank line after it.
  left.space_after = line + 1 < document().blocks().size();
  change_block(*this, line, left);
}

// The cases run in a fixed order: selection, then the line's own kind, then the line above, then
// one grapheme. Each case that applies returns, so one keypress takes one step; at the start of a
// heading the first press makes it plain and only the next can join it to the line above.
void WysiwygEditor::backspace() {
  commit_pending_edits();
  if (delete_selection(true)) return;
  const std::uint64_t caret = caret_.head;
  if (!TESSARY_PRECONDITION(document().is_valid_offset(caret), LOG_TARGET)) return;

  if (is_line_start(document(), caret)) {
    const std::uint64_t line = block_line_of(document(), caret);
    const Block block = document().blocks()[line];
    // A continuation line skips the steps that take back a kind and goes straight to the line
    // above.
    if (!block.continuation) {
      const BlockTag tag = block.kind.tag;
      if (tag == BlockTag::Heading || is_break_line(block)) {
        restyle_step([&] { change_block(*this, line, plain_block()); });
        return;
      }
      if (is_list_line(block)) {
        // An item at depth 2 goes to depth 1, then 0, and only the press after that leaves the
        // list.
        if (block.depth > 0) {
          Block outer = block;
          outer.depth = static_cast<std::uint8_t>(block.depth - 1);
          outer.continuation = false;
          restyle_step([&] { change_block(*this, line, outer); });
        } else {
          restyle_step([&] { leave_list_at_line(line); });
        }
        return;
      }
      if (tag == BlockTag::CodeBlock) {
        // The first line of a run of code lines can leave it, and so can the last one when empty.
        // A line in the middle would split the block in two, so it falls through and joins the
        // code line above.
        const bool first = line == 0 || !is_code_line(document().blocks()[line - 1]);
        const bool last = line + 1 >= document().blocks().size() || !is_code_line(document().blocks()[line + 1]);
        if (first || (last && line_is_empty(document(), line))) {
          restyle_step([&] { change_block(*this, line, plain_block()); });
          return;
        }
      }
    }

    if (line > 0) {
      const Block above = document().blocks()[line - 1];
      if (is_break_line(above)) {
        // The break line goes and the line below moves up in its place.
        const std::uint64_t start = document().text().line_start(line - 1);
        // On an empty break line the first character is its LF, so the range [start, end) is
        // exactly that line break.
        const std::uint64_t end = next_char_boundary(document(), start);
        begin_edit();
        change_block(*this, line - 1, plain_block());
        const RemovedCounts counts = delete_range(start, end, false);
        merge_edit_hint(EditHint::deleted(start, end, line - 1, counts.line_feeds, true));
        place_caret_after_edit(start);
        commit_pending_edits();
        return;
      }
      // Needing line >= 2 guarantees an item two lines up to look at, and that start - 1 below
      // does not go under zero.
      if (line >= 2 && is_list_line(above) && line_is_empty(document(), line - 1)) {
        // An empty item above disappears; its blank line after passes to the
        // item before it.
        const std::uint64_t start = document().text().line_start(line - 1);
        begin_edit();
        // The blank line after the empty item must be handed over before the deletion, while line
        // - 2 still names the item before it.
        if (above.space_after && is_list_line(document().blocks()[line - 2])) {
          Block before = document().blocks()[line - 2];
          before.space_after = true;
          change_block(*this, line - 2, before);
        }
        change_block(*this, line - 1, plain_block());
        // The LF removed is the one that ends line - 2. One byte goes before the caret, hence
        // caret - 1: with the empty item at 6 and the caret at 7, [5, 6) is deleted and the caret
        // lands on 6.
        const RemovedCounts counts = delete_range(start - 1, start, false);
        merge_edit_hint(EditHint::deleted(start - 1, start, counts.line, counts.line_feeds, true));
        place_caret_after_edit(caret - 1);
        commit_pending_edits();
        return;
      }
      // Text is never joined into a code block.
      if (!is_code_line(document().blocks()[line]) && is_code_line(above)) return;
    }
  }

  if (caret == 0) return;
  const std::optional<std::uint64_t> previous = cursor_nav::prev_grapheme_boundary(document().text(), caret);
  if (!previous) return;
  delete_step(*previous, caret, *previous, true);
}

void WysiwygEditor::delete_forward() {
  commit_pending_edits();
  if (delete_selection(false)) return;
  const std::uint64_t caret = caret_.head;
  if (caret >= document().len()) return;
  if (!TESSARY_PRECONDITION(document().is_valid_offset(caret), LOG_TARGET)) return;
  const std::uint64_t line = block_line_of(document(), caret);
  // A break line loses its kind before anything is deleted, as with Backspace at its start.
  if (is_break_line(document().blocks()[line])) {
    restyle_step([&] { change_block(*this, line, plain_block()); });
    return;
  }
  // The line break between code and other text stays.
  if (caret == line_range_at(document(), line).end && line + 1 < document().blocks().size() &&
      is_code_line(document().blocks()[line]) != is_code_line(document().blocks()[line + 1])) {
    return;
  }
  // A whole grapheme goes, so a letter and its combining accent are deleted together. The caret
  // stays where it is because the text after it moves up.
  const std::optional<std::uint64_t> next = cursor_nav::next_grapheme_boundary(document().text(), caret);
  if (!next) return;
  delete_step(caret, *next, caret, false);
}

void WysiwygEditor::delete_word_forward() {
  commit_pending_edits();
  if (delete_selection(false)) return;
  const std::uint64_t caret = caret_.head;
  if (caret >= document().len()) return;
  if (!TESSARY_PRECONDITION(document().is_valid_offset(caret), LOG_TARGET)) return;
  const std::uint64_t end = cursor_nav::next_word_boundary(document().text(), caret);
  // No boundary further on means nothing to delete, and no empty undo step is made.
  if (end <= caret) return;
  delete_step(caret, end, caret, false);
}

void WysiwygEditor::delete_word_backward() {
  commit_pending_edits();
  if (delete_selection(true)) return;
  const std::uint64_t caret = caret_.head;
  if (caret == 0) return;
  if (!TESSARY_PRECONDITION(document().is_valid_offset(caret), LOG_TARGET)) return;
  const std::uint64_t start = cursor_nav::prev_word_boundary(document().text(), caret);
  if (start >= caret) return;
  delete_step(start, caret, start, true);
}

// Deletes from the start of the caret's visual line, which in a wrapped paragraph may lie in the
// middle of the paragraph. At a soft wrap the affinity decides: with affinity 0 the caret belongs
// to the upper line and that line's text goes, otherwise start equals the caret and nothing is
// deleted.
void WysiwygEditor::delete_to_line_start(std::span<const text_layout::LayoutLine> visual_lines) {
  commit_pending_edits();
  if (delete_selection(true)) return;
  if (visual_lines.empty()) return;
  const std::uint64_t caret = caret_.head;
  if (!TESSARY_PRECONDITION(document().is_valid_offset(caret), LOG_TARGET)) return;
  // The layout may be a little older than the text: its offset is clamped to
  // the caret and moved back onto a character boundary.
  std::uint64_t start = std::min(visual_lines[visual_line_index(visual_lines, caret, caret_.affinity)].start, caret);
  while (start > 0 && !document().text().is_char_boundary(start)) --start;
  if (start >= caret) return;
  delete_step(start, caret, start, true);
}

}  // namespace tessary::editor
