/*
 * Holds the steps that rich-editor commands are built from, with whole-range replacement, undo and
 * redo on top of them. A step checks its offsets, changes the document and hands the history what
 * is needed to reverse and repeat the change. A command opens a group with begin_edit, runs its
 * steps, merges a hint describing the changed lines and bytes, places the caret and commits. The
 * order matters: old state has to be read before the document changes, and the selection before
 * the edit has to be captured before the caret moves.
 */
#include "editor/rich/wysiwyg_editor.h"

#include <algorithm>

#include "core/check.h"
#include "document/style.h"
#include "editor/rich/lines.h"
#include "editor/shared/outside_text.h"
#include "editor/undo/undo_apply.h"

namespace tessary::editor {

using document::Annotation;
using document::Block;
using document::InlineSpan;

namespace {

constexpr const char* LOG_TARGET = "tessary::editor";

}  // namespace

WysiwygEditor::WysiwygEditor(document::Document document_in, const Clock& clock)
    : document_(std::move(document_in)), clock_(&clock) {}

void WysiwygEditor::set_selection(const Selection& selection) {
  // A collapsed selection (every plain caret motion) is snapped once.
  caret_.head = snap_to_text(document_.text(), selection.head);
  caret_.anchor =
      selection.anchor == selection.head ? caret_.head : snap_to_text(document_.text(), selection.anchor);
  caret_.affinity = selection.affinity;
}

void WysiwygEditor::move_caret(const Caret& caret) {
  // set_selection leaves preferred_x alone, so it is assigned separately here; undo and redo,
  // which also go through set_selection, clear it themselves.
  set_selection(caret.selection());
  caret_.preferred_x = caret.preferred_x;
}

// Call this while the caret still stands where it was before the edit, since the current selection
// is stored with the group.
void WysiwygEditor::begin_edit() { history_.begin_edit(selection(), clock_->steady_now()); }

void WysiwygEditor::commit_pending_edits() { history_.commit(selection()); }

void WysiwygEditor::set_block_recorded(std::uint64_t line, Block block) {
  if (!TESSARY_PRECONDITION(line < document_.blocks().size(), LOG_TARGET)) return;
  // set_block returns the block it replaced, which becomes the old half of the record. `block` is
  // needed twice, so it is moved from only in the record.
  Block old_block = document::set_block(document_, line, block);
  history_.record_set_block(line, std::move(old_block), std::move(block));
}

document::EditCounts WysiwygEditor::insert_recorded(std::uint64_t offset, std::string text) {
  // Nothing may be recorded for an insertion the document would refuse.
  if (!TESSARY_PRECONDITION(document_.is_valid_offset(offset), LOG_TARGET)) return {};
  // The document gets the text first because recording moves it away.
  const document::EditCounts counts = document_.insert_text(offset, text);
  history_.record(EditOp{EditOp::Insert{std::move(text), offset}});
  return counts;
}

void WysiwygEditor::toggle_attr_recorded(std::uint64_t start, std::uint64_t end, document::InlineAttr attr) {
  toggle_attrs_recorded(start, end, std::span(&attr, 1));
}

void WysiwygEditor::toggle_attrs_recorded(std::uint64_t start, std::uint64_t end,
                                          std::span<const document::InlineAttr> attrs) {
  if (!TESSARY_PRECONDITION(start <= end && document_.is_valid_offset(start) && document_.is_valid_offset(end),
                            LOG_TARGET)) {
    return;
  }
  if (attrs.empty()) return;
  // The old spans have to be copied before the first toggle. One record then covers the whole list
  // of attributes, with the spans as they stand after the last toggle.
  std::vector<InlineSpan> before = spans_clipped_to(document_, start, end);
  for (const document::InlineAttr attr : attrs) document::toggle_attr_in_range(document_, start, end, attr);
  history_.record(EditOp{EditOp::Restyle{std::move(before), spans_clipped_to(document_, start, end), start, end}});
}

void WysiwygEditor::set_attr_recorded(std::uint64_t start, std::uint64_t end, document::InlineAttr attr, bool value) {
  if (!TESSARY_PRECONDITION(start <= end && document_.is_valid_offset(start) && document_.is_valid_offset(end),
                            LOG_TARGET)) {
    return;
  }
  // Here the call that makes the change also returns the former spans, so no copy is taken
  // beforehand.
  std::vector<InlineSpan> before = document::set_attr_in_range(document_, start, end, attr, value);
  history_.record(EditOp{EditOp::Restyle{std::move(before), spans_clipped_to(document_, start, end), start, end}});
}

void WysiwygEditor::set_spans_recorded(std::uint64_t start, std::uint64_t end, std::vector<InlineSpan> spans) {
  if (!TESSARY_PRECONDITION(start <= end && document_.is_valid_offset(start) && document_.is_valid_offset(end),
                            LOG_TARGET)) {
    return;
  }
  // Recorded ahead of the change, because the former spans can only be read while the document
  // still has them. `spans` is copied into the record and then moved into the document.
  history_.record(EditOp{EditOp::Restyle{spans_clipped_to(document_, start, end), spans, start, end}});
  document_.set_spans(start, end, std::move(spans));
}

void WysiwygEditor::add_annotations_recorded(std::vector<Annotation> annotations) {
  // Recorded so that Redo brings the links, images and tables back too.
  history_.record(EditOp{EditOp::AddAnnotations{document_.place_annotations(std::move(annotations))}});
}

void WysiwygEditor::carry_spans_over_newline(std::uint64_t offset, std::uint64_t length) {
  const std::uint64_t end = offset + length;
  // `offset <= end` also catches a length so large that the sum wrapped around.
  if (!TESSARY_PRECONDITION(offset <= end && document_.is_valid_offset(offset) && document_.is_valid_offset(end),
                            LOG_TARGET)) {
    return;
  }
  const auto styled = document::spans_overlapping(document_, offset, end);
  // A line break that is already plain leaves no restyle in the history.
  if (std::none_of(styled.begin(), styled.end(), [](const InlineSpan& span) { return span.style.any(); })) {
    return;
  }
  std::vector<InlineSpan> before = document::clear_styles_in_range(document_, offset, end);
  history_.record(EditOp{EditOp::Restyle{std::move(before), spans_clipped_to(document_, offset, end), offset, end}});
}

void WysiwygEditor::place_caret_after_edit(std::uint64_t caret) {
  if (!TESSARY_PRECONDITION(document_.is_valid_offset(caret), LOG_TARGET)) return;
  caret_.anchor = caret;
  caret_.head = caret;
  caret_.affinity = 1;
  caret_.preferred_x.reset();
}

std::string WysiwygEditor::text_in_range(std::uint64_t start, std::uint64_t end) const {
  if (!TESSARY_PRECONDITION(start <= end && document_.is_valid_offset(start) && document_.is_valid_offset(end),
                            LOG_TARGET)) {
    return {};
  }
  return document_.text().slice(start, end);
}

RemovedCounts WysiwygEditor::delete_range(std::uint64_t a, std::uint64_t b, bool carry) {
  // Nothing may be recorded for a removal the document would refuse, or the
  // history would no longer match the text.
  if (!TESSARY_PRECONDITION(a <= b && document_.is_valid_offset(a) && document_.is_valid_offset(b),
                            LOG_TARGET)) {
    return {};
  }
  // Text, spans, annotations and blocks are all gathered before remove_range, since the offsets
  // and line numbers used here refer to the text as it was.
  std::string removed_text = text_in_range(a, b);

  std::vector<InlineSpan> removed_spans;
  for (const InlineSpan& span : document::spans_overlapping(document_, a, b)) {
    // A span over 2 to 8 met by a deletion of 5 to 10 is saved as 5 to 8.
    InlineSpan clipped{std::max(span.start, a), std::min(span.end, b), span.style};
    if (clipped.start < clipped.end) removed_spans.push_back(clipped);
  }

  // Only annotations that overlap the range change: those inside it are
  // dropped, those crossing an end are shortened.
  std::vector<DeletedAnnotation> changed;
  if (a < b) {
    for (std::size_t i = 0; i < document_.annotations().size(); ++i) {
      const Annotation& annotation = document_.annotations()[i];
      // Ranges are half-open, so an annotation that ends at `a` or starts at `b` is left out.
      if (annotation.start < b && annotation.end > a) {
        // Deleting 5 to 10 drops an annotation over 6 to 9 but only shortens one over 3 to 7. The
        // whole annotation is saved either way, with its index from before the removal.
        const bool dropped = a <= annotation.start && annotation.end <= b;
        changed.push_back(DeletedAnnotation{annotation, i, !dropped});
      }
    }
  }

  const std::uint64_t line_feeds = static_cast<std::uint64_t>(std::count(removed_text.begin(), removed_text.end(), '\n'));
  std::vector<Block> merged;
  if (line_feeds > 0) {
    const std::uint64_t line = document_.text().line_of_offset(a);
    for (std::uint64_t i = line + 1; i <= line + line_feeds && i < document_.blocks().size(); ++i) {
      merged.push_back(document_.blocks()[i]);
    }
  }
  std::optional<bool> carried_space_after;
  if (carry && !merged.empty()) carried_space_after = merged.back().space_after;

  // attach_removed_blocks is given no offset, so it must directly follow the record of the
  // deletion it belongs to.
  history_.record_delete(a, std::move(removed_text), std::move(removed_spans), std::move(changed));
  history_.attach_removed_blocks(std::move(merged));
  const RemovedCounts counts = document_.remove_range(a, b);

  // Done after the removal because counts.line is a line of the joined text. The flag change is a
  // record of its own, made only when the value really differs.
  if (carried_space_after && counts.line < document_.blocks().size() &&
      document_.blocks()[counts.line].space_after != *carried_space_after) {
    Block joined = document_.blocks()[counts.line];
    joined.space_after = *carried_space_after;
    set_block_recorded(counts.line, std::move(joined));
  }
  return counts;
}

void WysiwygEditor::replace_range(std::uint64_t a, std::uint64_t b, std::string_view text) {
  if (!TESSARY_PRECONDITION(a <= b && document_.is_valid_offset(a) && document_.is_valid_offset(b), LOG_TARGET)) return;
  // Refused text returns before the typing style or the open undo group is touched.
  if (!accept_outside_text(text, LOG_TARGET, "replace_range")) return;
  typing_style.reset();
  // Closing the group here and again at the end keeps the replacement apart from the typing before
  // and after it.
  commit_pending_edits();
  begin_edit();
  const std::uint64_t line_feeds_before = document_.text().line_feed_count();
  delete_range(a, b, true);
  insert_recorded(a, std::string(text));

  const std::uint64_t line_feeds_after = document_.text().line_feed_count();
  const std::uint64_t last_block = document_.blocks().size() - 1;
  const std::uint64_t length = document_.len();
  // The last byte's offset, with a guard because length - 1 would wrap around on an empty text.
  const std::uint64_t last_offset = length == 0 ? 0 : length - 1;
  const std::uint64_t first_line = std::min(document_.text().line_of_offset(a), last_block);
  const std::uint64_t end_line = std::min(
      line_feeds_after + 1,
      std::min(last_block, document_.text().line_of_offset(std::min(a + text.size(), last_offset))) + 1);
  merge_edit_hint(EditHint::replaced(
      first_line, end_line, static_cast<std::int64_t>(line_feeds_after) - static_cast<std::int64_t>(line_feeds_before),
      a, b - a, text.size()));

  place_caret_after_edit(a + text.size());
  commit_pending_edits();
}

void WysiwygEditor::replace_all(const document::ParsedDocument& contents, std::uint64_t caret) {
  // Refused before anything is recorded, or the history would replay a
  // replacement the document never made.
  if (!TESSARY_PRECONDITION(document_.fragment_fits(0, document_.len(), contents), LOG_TARGET)) return;
  typing_style.reset();
  commit_pending_edits();
  const std::uint64_t length_before = document_.len();
  const std::uint64_t line_feeds_before = document_.text().line_feed_count();
  // Copied before the replacement; the matching copy of the new contents is taken after it.
  document::Fragment before = document_.contents();
  document_.replace_range(0, length_before, contents);
  record_whole_replacement(std::move(before), document_.contents(), length_before, line_feeds_before, caret);
}

void WysiwygEditor::record_whole_replacement(document::Fragment before, document::Fragment after,
                                             std::uint64_t length_before, std::uint64_t line_feeds_before,
                                             std::uint64_t caret) {
  // The document has already changed, but the caret has not moved, so the group still gets the old
  // selection.
  begin_edit();
  history_.record(EditOp{EditOp::ReplaceDocument{std::move(before), std::move(after), 0}});

  const std::uint64_t length_after = document_.len();
  const std::uint64_t line_feeds_after = document_.text().line_feed_count();
  const std::uint64_t last_block = document_.blocks().size() - 1;
  const std::uint64_t end_line =
      std::min(line_feeds_after + 1,
               std::min(last_block, document_.text().line_of_offset(length_after == 0 ? 0 : length_after - 1)) + 1);
  merge_edit_hint(EditHint::replaced(
      0, end_line, static_cast<std::int64_t>(line_feeds_after) - static_cast<std::int64_t>(line_feeds_before), 0,
      length_before, length_after));

  // The caret must land on a character boundary of the new text.
  std::uint64_t placed = std::min(caret, length_after);
  while (placed > 0 && !document_.text().is_char_boundary(placed)) --placed;
  place_caret_after_edit(placed);
  commit_pending_edits();
}

void WysiwygEditor::undo() {
  typing_style.reset();
  // Closes typing still in progress, so that it forms a finished group before the history steps
  // back.
  commit_pending_edits();
  // The hint compares the document before and after the step, so both sizes are taken before the
  // operations are reverted.
  const std::uint64_t lines_before = document_.text().len_lines();
  const std::uint64_t length_before = document_.len();
  const UndoGroup* group = history_.step_back();
  if (group == nullptr) return;
  revert_ops(document_, group->ops);
  merge_edit_hint(step_hint(group->ops, false, lines_before, length_before, document_));
  // Must follow the revert: set_selection clamps to the current text, and the stored offsets
  // belong to the restored one.
  set_selection(group->selection_before());
  caret_.preferred_x.reset();
}

void WysiwygEditor::redo() {
  typing_style.reset();
  commit_pending_edits();
  const std::uint64_t lines_before = document_.text().len_lines();
  const std::uint64_t length_before = document_.len();
  const UndoGroup* group = history_.step_forward();
  if (group == nullptr) return;
  // Operations run in the order they were recorded, since the offsets of a later one count on the
  // earlier ones being in place.
  for (const EditOp& op : group->ops) apply_op(document_, op);
  merge_edit_hint(step_hint(group->ops, true, lines_before, length_before, document_));
  set_selection(group->selection_after());
  caret_.preferred_x.reset();
}

}  // namespace tessary::editor
