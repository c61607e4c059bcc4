// The raw editor's typing, text insertion, range replacement and deletions.
// Each is one undo step that records its hint and runs the fence check.

#include <algorithm>

#include "core/check.h"
#include "core/utf8.h"
#include "cursor_nav/boundaries.h"
#include "editor/shared/outside_text.h"
#include "editor/raw/raw_editor.h"

namespace tessary::editor {

namespace {

// Carries out typing, replacement and deletion, each as one group that is opened and committed
// within the call. Insertions at the selection meet in replace_selection and deletions in
// delete_step, while replace_range does the same work for a range given by the caller. All three
// look for fences in the old text, change the rope through the recording primitives, merge a hint,
// recheck the fences and commit last, so the group closes with the final selection. The public
// deletions only choose the range, where the caret goes and whether the hint may merge.
constexpr const char* LOG_TARGET = "tessary::editor::raw";

}  // namespace

void RawEditor::insert_char(char32_t character) {
  // Line feeds are the only line separator of the source.
  if (character == U'\r') character = U'\n';
  replace_selection(utf8::encode(character), true);
}

void RawEditor::insert_text(std::string_view inserted) {
  // Returns before any group is opened, so an empty or refused text leaves even a selection in
  // place.
  if (inserted.empty() || !accept_outside_text(inserted, LOG_TARGET, "insert_text")) return;
  replace_selection(normalize_line_ends(inserted), false);
}

// Removes the selection first, then inserts at its start. Replacing bytes 5 to 8 by "hello" gives
// a hint with 5 bytes added and 3 removed, and the caret lands at 10.
void RawEditor::replace_selection(std::string_view inserted, bool typed) {
  begin_edit();
  const std::uint64_t start = std::min(caret_.anchor, caret_.head);
  const std::uint64_t end = std::max(caret_.anchor, caret_.head);
  // Has to precede the removal: both offsets belong to the old text, and a fence line inside the
  // selection is gone afterwards.
  const bool fence_before = fence_line_among(text_.line_of_offset(start), text_.line_of_offset(end));
  RawEditRecord removed;
  if (start < end) removed = delete_range(start, end);
  const RawEditRecord added = insert_recorded(start, inserted);
  place_caret(start + added.bytes);
  // Merged before the fence check, which takes its last line from the merged hint and may then
  // forget it.
  merge_edit_hint(EditHint::inserted(start, added.bytes, removed.bytes, removed.line_feeds, added.line,
                                                added.line_feeds, typed));
  update_edit_hint(added.line, fence_before);
  history_.commit(selection());
}

void RawEditor::replace_range(std::uint64_t start, std::uint64_t end, std::string_view replacement) {
  if (!TESSARY_PRECONDITION(start <= text_.len_bytes() && end <= text_.len_bytes() && text_.is_char_boundary(start) &&
                                text_.is_char_boundary(end),
                            LOG_TARGET)) {
    return;
  }
  // Checked before begin_edit, so a refusal leaves no group open.
  if (!accept_outside_text(replacement, LOG_TARGET, "replace_range")) return;
  // An end before the start removes nothing: the text goes in at the start.
  end = std::max(start, end);
  const std::string inserted = normalize_line_ends(replacement);
  begin_edit();
  const bool fence_before = fence_line_among(text_.line_of_offset(start), text_.line_of_offset(end));
  const RawEditRecord removed = delete_range(start, end);
  if (inserted.empty()) {
    // A pure removal is described as one, so that the hint never misses a
    // change of the text.
    if (removed.bytes > 0) {
      merge_edit_hint(EditHint::deleted(start, end, removed.line, removed.line_feeds, false));
      update_edit_hint(removed.line, fence_before);
    }
  } else {
    const RawEditRecord added = insert_recorded(start, inserted);
    merge_edit_hint(EditHint::inserted(start, added.bytes, removed.bytes, removed.line_feeds, added.line,
                                                  added.line_feeds, false));
    update_edit_hint(added.line, fence_before);
  }
  // Uses inserted.size(), which is 0 for a pure removal, so the caret then rests at the start of
  // the removed range.
  place_caret(start + inserted.size());
  history_.commit(selection());
}

// Callers pass a range that isn't empty, since the Deleted hint is merged without looking at what
// was removed. Leaving `caret` out suits only a collapsed caret at `start`, which the removal
// doesn't move.
void RawEditor::delete_step(std::uint64_t start, std::uint64_t end, std::optional<std::uint64_t> caret,
                            bool mergeable) {
  begin_edit();
  // Covers the line of `end` too: deleting the line feed between "abc" and a fence line joins
  // them, and the fence is lost although the edit began on the line above.
  const bool fence_before = fence_line_among(text_.line_of_offset(start), text_.line_of_offset(end));
  const RawEditRecord removed = delete_range(start, end);
  merge_edit_hint(EditHint::deleted(start, end, removed.line, removed.line_feeds, mergeable));
  update_edit_hint(removed.line, fence_before);
  if (caret) place_caret(*caret);
  history_.commit(selection());
}

void RawEditor::backspace() {
  if (caret_.anchor != caret_.head) {
    const std::uint64_t start = std::min(caret_.anchor, caret_.head);
    delete_step(start, std::max(caret_.anchor, caret_.head), start, true);
    return;
  }
  // Steps by grapheme, so a letter and its combining accent go together; no boundary means the
  // caret is at the start of the text.
  const std::optional<std::uint64_t> previous = cursor_nav::prev_grapheme_boundary(text_, caret_.head);
  if (!previous) return;
  delete_step(*previous, caret_.head, *previous, true);
}

void RawEditor::delete_forward() {
  if (caret_.anchor != caret_.head) {
    const std::uint64_t start = std::min(caret_.anchor, caret_.head);
    // Passes `start` as the caret to collapse the selection; the collapsed case below passes none,
    // because its caret is already there.
    delete_step(start, std::max(caret_.anchor, caret_.head), start, false);
    return;
  }
  const std::optional<std::uint64_t> next = cursor_nav::next_grapheme_boundary(text_, caret_.head);
  if (!next) return;
  delete_step(caret_.head, *next, std::nullopt, false);
}

void RawEditor::delete_word_backward() {
  if (caret_.anchor != caret_.head) {
    backspace();
    return;
  }
  const std::uint64_t previous = cursor_nav::prev_word_boundary(text_, caret_.head);
  // The word boundary is a plain offset, so the start of the text shows as a caret that would not
  // move.
  if (previous >= caret_.head) return;
  delete_step(previous, caret_.head, previous, true);
}

void RawEditor::delete_word_forward() {
  if (caret_.anchor != caret_.head) {
    delete_forward();
    return;
  }
  const std::uint64_t next = cursor_nav::next_word_boundary(text_, caret_.head);
  if (next <= caret_.head) return;
  delete_step(caret_.head, next, std::nullopt, false);
}

void RawEditor::delete_to_line_start(std::span<const text_layout::LayoutLine> visual_lines) {
  const std::optional<LineRange> line = caret_visual_line(visual_lines);
  // The anchor is not looked at: the removal always ends at the caret.
  if (!line || line->start >= caret_.head) return;
  delete_step(line->start, caret_.head, line->start, true);
}

std::optional<RawEditor::LineRange> RawEditor::caret_visual_line(
    std::span<const text_layout::LayoutLine> visual_lines) const {
  if (visual_lines.empty()) return std::nullopt;
  const std::uint64_t caret = caret_.head;
  // Finds the first line ending after the caret, which relies on the lines being in text order; a
  // caret at or past the last end falls back to the last line.
  auto found = std::partition_point(visual_lines.begin(), visual_lines.end(),
                                    [caret](const text_layout::LayoutLine& line) { return line.end <= caret; });
  std::size_t index = found == visual_lines.end() ? visual_lines.size() - 1
                                                  : static_cast<std::size_t>(found - visual_lines.begin());
  if (index != 0 && caret_.affinity == 0 && visual_lines[index].start == caret) --index;
  const std::uint64_t start = snap_to_text(text_, visual_lines[index].start);
  // If the text has shrunk to 15 bytes since the layout was made, a line from 10 to 20 comes out
  // as 10 to 15; the maximum keeps the end from falling before the start.
  return LineRange{start, std::max(start, snap_to_text(text_, visual_lines[index].end))};
}

}  // namespace tessary::editor
