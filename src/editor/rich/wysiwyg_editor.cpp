#include "editor/rich/wysiwyg_editor.h"

#include <algorithm>

#include "core/check.h"
#include "document/style.h"
#include "editor/raw/raw_editor.h"
#include "editor/shared/outside_text.h"
#include "editor/undo/undo_apply.h"

namespace tessary::editor {

using document::Annotation;
using document::Block;
using document::InlineSpan;

namespace {

constexpr const char* kLogTarget = "tessary::editor";

}  // namespace

WysiwygEditor::WysiwygEditor(document::Document document_in, const Clock& clock)
    : document(std::move(document_in)), clock_(&clock) {}

void WysiwygEditor::set_selection(const Selection& selection) {
  anchor = snap_to_text(document.text(), selection.anchor);
  head = snap_to_text(document.text(), selection.head);
  affinity = selection.affinity;
}

void WysiwygEditor::begin_edit() { history.begin_edit(selection(), clock_->steady_now()); }

void WysiwygEditor::commit_pending_edits() { history.commit(selection()); }

void WysiwygEditor::set_block_recorded(std::uint64_t line, Block block) {
  if (!TESSARY_PRECONDITION(line < document.blocks().size(), kLogTarget)) return;
  Block old_block = document::set_block(document, line, block);
  history.record_set_block(line, std::move(old_block), std::move(block));
}

void WysiwygEditor::place_caret_after_edit(std::uint64_t caret) {
  if (!TESSARY_PRECONDITION(document.is_valid_offset(caret), kLogTarget)) return;
  anchor = caret;
  head = caret;
  affinity = 1;
  preferred_x.reset();
}

std::string WysiwygEditor::text_in_range(std::uint64_t start, std::uint64_t end) const {
  if (!TESSARY_PRECONDITION(start <= end && document.is_valid_offset(start) && document.is_valid_offset(end),
                            kLogTarget)) {
    return {};
  }
  return document.text().slice(start, end);
}

RemovedCounts WysiwygEditor::delete_range(std::uint64_t a, std::uint64_t b, bool carry) {
  // Nothing may be recorded for a removal the document would refuse, or the
  // history would no longer match the text.
  if (!TESSARY_PRECONDITION(a <= b && document.is_valid_offset(a) && document.is_valid_offset(b),
                            kLogTarget)) {
    return {};
  }
  std::string removed_text = text_in_range(a, b);

  std::vector<InlineSpan> removed_spans;
  for (const InlineSpan& span : document::spans_overlapping(document, a, b)) {
    InlineSpan clipped{std::max(span.start, a), std::min(span.end, b), span.style};
    if (clipped.start < clipped.end) removed_spans.push_back(clipped);
  }

  // Only annotations that overlap the range change: those inside it are
  // dropped, those crossing an end are shortened.
  std::vector<DeletedAnnotation> changed;
  if (a < b) {
    for (std::size_t i = 0; i < document.annotations().size(); ++i) {
      const Annotation& annotation = document.annotations()[i];
      if (annotation.start < b && annotation.end > a) {
        const bool dropped = a <= annotation.start && annotation.end <= b;
        changed.push_back(DeletedAnnotation{annotation, i, !dropped});
      }
    }
  }

  const std::uint64_t line_feeds = static_cast<std::uint64_t>(std::count(removed_text.begin(), removed_text.end(), '\n'));
  std::vector<Block> merged;
  if (line_feeds > 0) {
    const std::uint64_t line = document.text().line_of_offset(a);
    for (std::uint64_t i = line + 1; i <= line + line_feeds && i < document.blocks().size(); ++i) {
      merged.push_back(document.blocks()[i]);
    }
  }
  std::optional<bool> carried_space_after;
  if (carry && !merged.empty()) carried_space_after = merged.back().space_after;

  history.record_delete(a, std::move(removed_text), std::move(removed_spans), std::move(changed));
  history.attach_removed_blocks(std::move(merged));
  const RemovedCounts counts = document.remove_range(a, b);

  if (carried_space_after && counts.line < document.blocks().size() &&
      document.blocks()[counts.line].space_after != *carried_space_after) {
    Block joined = document.blocks()[counts.line];
    joined.space_after = *carried_space_after;
    set_block_recorded(counts.line, std::move(joined));
  }
  return counts;
}

void WysiwygEditor::replace_range(std::uint64_t a, std::uint64_t b, std::string_view text) {
  if (!TESSARY_PRECONDITION(a <= b && document.is_valid_offset(a) && document.is_valid_offset(b), kLogTarget)) return;
  if (!accept_outside_text(text, kLogTarget, "replace_range")) return;
  typing_style.reset();
  commit_pending_edits();
  begin_edit();
  const std::uint64_t line_feeds_before = document.text().line_feed_count();
  delete_range(a, b, true);
  history.record(EditOp{EditOp::Insert{std::string(text), a}});
  document.insert_text(a, text);

  const std::uint64_t line_feeds_after = document.text().line_feed_count();
  const std::uint64_t last_block = document.blocks().size() - 1;
  const std::uint64_t length = document.len();
  const std::uint64_t last_offset = length == 0 ? 0 : length - 1;
  const std::uint64_t first_line = std::min(document.text().line_of_offset(a), last_block);
  const std::uint64_t end_line = std::min(
      line_feeds_after + 1,
      std::min(last_block, document.text().line_of_offset(std::min(a + text.size(), last_offset))) + 1);
  merge_edit_hint(EditHint::replaced(
      first_line, end_line, static_cast<std::int64_t>(line_feeds_after) - static_cast<std::int64_t>(line_feeds_before),
      a, b - a, text.size()));

  place_caret_after_edit(a + text.size());
  commit_pending_edits();
}

void WysiwygEditor::replace_all(const document::ParsedDocument& contents, std::uint64_t caret) {
  // Refused before anything is recorded, or the history would replay a
  // replacement the document never made.
  if (!TESSARY_PRECONDITION(document.fragment_fits(0, document.len(), contents), kLogTarget)) return;
  typing_style.reset();
  commit_pending_edits();
  const std::uint64_t length_before = document.len();
  const std::uint64_t line_feeds_before = document.text().line_feed_count();
  document::Fragment before = document.contents();
  document.replace_range(0, length_before, contents);
  record_whole_replacement(std::move(before), document.contents(), length_before, line_feeds_before, caret);
}

void WysiwygEditor::record_whole_replacement(document::Fragment before, document::Fragment after,
                                             std::uint64_t length_before, std::uint64_t line_feeds_before,
                                             std::uint64_t caret) {
  begin_edit();
  history.record(EditOp{EditOp::ReplaceDocument{std::move(before), std::move(after), 0}});

  const std::uint64_t length_after = document.len();
  const std::uint64_t line_feeds_after = document.text().line_feed_count();
  const std::uint64_t last_block = document.blocks().size() - 1;
  const std::uint64_t end_line =
      std::min(line_feeds_after + 1,
               std::min(last_block, document.text().line_of_offset(length_after == 0 ? 0 : length_after - 1)) + 1);
  merge_edit_hint(EditHint::replaced(
      0, end_line, static_cast<std::int64_t>(line_feeds_after) - static_cast<std::int64_t>(line_feeds_before), 0,
      length_before, length_after));

  // The caret must land on a character boundary of the new text.
  std::uint64_t placed = std::min(caret, length_after);
  while (placed > 0 && !document.text().is_char_boundary(placed)) --placed;
  place_caret_after_edit(placed);
  commit_pending_edits();
}

void WysiwygEditor::undo() {
  typing_style.reset();
  commit_pending_edits();
  const std::uint64_t lines_before = document.text().len_lines();
  const std::uint64_t length_before = document.len();
  const UndoGroup* group = history.step_back();
  if (group == nullptr) return;
  revert_ops(document, group->ops);
  merge_edit_hint(step_hint(group->ops, false, lines_before, length_before, document));
  set_selection(group->selection_before());
  preferred_x.reset();
}

void WysiwygEditor::redo() {
  typing_style.reset();
  commit_pending_edits();
  const std::uint64_t lines_before = document.text().len_lines();
  const std::uint64_t length_before = document.len();
  const UndoGroup* group = history.step_forward();
  if (group == nullptr) return;
  for (const EditOp& op : group->ops) apply_op(document, op);
  merge_edit_hint(step_hint(group->ops, true, lines_before, length_before, document));
  set_selection(group->selection_after());
  preferred_x.reset();
}

}  // namespace tessary::editor
