/*
 * Holds recorded edits in an undo stack, a redo stack and one open group that still takes changes.
 * begin_edit must come before the record calls, because a change recorded with no open group is
 * lost. commit moves the open group onto the undo stack and empties the redo stack. step_back and
 * step_forward only shift groups between the stacks and never look at the open group, so it has to
 * be committed before it can be undone.
 */
#include "editor/undo/undo.h"

namespace tessary::editor {

RecordedText::RecordedText(std::string text) {
  if (text.size() > INLINE_LIMIT) {
    text_ = Rope(text);
  } else {
    text_ = std::move(text);
  }
}

std::uint64_t RecordedText::size() const {
  if (const auto* inline_text = std::get_if<std::string>(&text_)) return inline_text->size();
  return std::get<Rope>(text_).len_bytes();
}

std::string RecordedText::to_string() const {
  if (const auto* inline_text = std::get_if<std::string>(&text_)) return *inline_text;
  return std::get<Rope>(text_).to_string();
}

void UndoHistory::begin_edit(const Selection& before, SteadyInstant now) {
  if (pending) {
    // A clock that went backwards counts as no time at all.
    const auto elapsed = now > last_edit ? now - last_edit : SteadyInstant::duration::zero();
    // The gap runs from the previous edit, not from the start of the group: edits at 0, 400 and
    // 800 ms share one group, while one at 1300 ms, exactly 500 later, opens another.
    if (elapsed < UNDO_GROUP_INTERVAL) {
      last_edit = now;
      return;
    }
    commit(before);
  }
  pending.emplace();
  last_edit = now;
  pending_anchor = before.anchor;
  pending_head = before.head;
  pending_affinity = before.affinity;
  pending_serial = next_serial_++;
}

void UndoHistory::commit(const Selection& after) {
  if (!pending) return;
  std::vector<EditOp> ops = std::move(*pending);
  pending.reset();
  // Returning before redo is cleared means that opening a group without changing anything keeps
  // the redo stack.
  if (ops.empty()) return;
  UndoGroup group;
  group.ops = std::move(ops);
  group.anchor_before = pending_anchor;
  group.head_before = pending_head;
  group.affinity_before = pending_affinity;
  group.anchor_after = after.anchor;
  group.head_after = after.head;
  group.affinity_after = after.affinity;
  group.serial = pending_serial;
  undo.push_back(std::move(group));
  ++generation;
  redo.clear();
}

void UndoHistory::record(EditOp op) {
  if (pending) pending->push_back(std::move(op));
}

void UndoHistory::record_delete(std::uint64_t pos, std::string text, std::vector<document::InlineSpan> spans,
                                std::vector<DeletedAnnotation> annotations) {
  record(EditOp{EditOp::Delete{std::move(text), document::SpanList(spans), std::move(annotations), {}, pos}});
}

void UndoHistory::attach_removed_blocks(std::vector<document::Block> blocks) {
  // Only the newest change is looked at, so this has to follow its record_delete before anything
  // else is recorded.
  if (!pending || pending->empty() || blocks.empty()) return;
  if (auto* deletion = std::get_if<EditOp::Delete>(&pending->back().change)) {
    deletion->blocks = document::BlockList(std::move(blocks));
  }
}

void UndoHistory::record_set_block(std::uint64_t para, document::Block old_block, document::Block new_block) {
  record(EditOp{EditOp::SetBlock{para, std::move(old_block), std::move(new_block)}});
}

UndoGroup* UndoHistory::step_back() {
  if (undo.empty()) return nullptr;
  redo.push_back(std::move(undo.back()));
  undo.pop_back();
  --generation;
  // The pointer leads into the redo vector and holds only until that vector changes.
  return &redo.back();
}

UndoGroup* UndoHistory::step_forward() {
  if (redo.empty()) return nullptr;
  undo.push_back(std::move(redo.back()));
  redo.pop_back();
  ++generation;
  return &undo.back();
}

HistoryPoint UndoHistory::effective_generation() const {
  if (pending && !pending->empty()) return HistoryPoint{pending_serial, pending->size()};
  if (undo.empty()) return HistoryPoint{};
  return HistoryPoint{undo.back().serial, undo.back().ops.size()};
}

}  // namespace tessary::editor
