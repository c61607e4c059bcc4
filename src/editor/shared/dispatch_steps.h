#pragma once
// Caret and command steps shared by the rich and the raw dispatcher. Both
// editors hand out their caret as the same record and take a moved one back
// through move_caret; they differ only in where their text lives, which
// `caret_text(editor)` answers: each editor declares it beside itself, and
// the steps find it by argument-dependent lookup, so this header needs
// neither editor.
//
// Each dispatcher is a table with one entry per ActionKind, in the enum's
// order; the entries below are the handlers both tables share.

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

#include "actions/action.h"
#include "cursor_nav/cursor_nav.h"
#include "editor/shared/caret.h"
#include "editor/shared/edit_outcome.h"
#include "text_layout/layout.h"

namespace tessary::editor::dispatch_steps {

// Runs a cursor motion on a copy of the editor's caret and gives the moved
// caret back; the motion's result is returned.
template <class Editor, class Motion>
decltype(auto) with_caret(Editor& editor, Motion&& motion) {
  Caret caret = editor.caret();
  const cursor_nav::CaretState state{caret_text(editor), caret.anchor, caret.head, caret.affinity, caret.preferred_x};
  if constexpr (std::is_void_v<std::invoke_result_t<Motion, const cursor_nav::CaretState&>>) {
    motion(state);
    editor.move_caret(caret);
  } else {
    auto result = motion(state);
    editor.move_caret(caret);
    return result;
  }
}

// Moves the caret (and the anchor unless `extend`) to an offset a word or
// document motion found; the open group is closed first.
template <class Editor>
EditOutcome jump(Editor& editor, std::uint64_t target, std::uint8_t affinity, bool extend) {
  editor.commit_pending_edits();
  const Caret& before = editor.caret();
  editor.move_caret(Caret{extend ? before.anchor : target, target, affinity, std::nullopt});
  return EditOutcome::SelectionChanged;
}

template <class Editor, class Motion>
EditOutcome plain_motion(Editor& editor, Motion&& motion) {
  editor.commit_pending_edits();
  with_caret(editor, motion);
  return EditOutcome::SelectionChanged;
}

// A motion over visual lines; without a layout it does nothing (the open
// group is closed all the same).
template <class Editor, class Motion>
EditOutcome layout_motion(Editor& editor, const text_layout::TextLayout* layout, Motion&& motion) {
  editor.commit_pending_edits();
  if (layout == nullptr) return EditOutcome::Unchanged;
  with_caret(editor, [&](const cursor_nav::CaretState& caret) { motion(caret, *layout); });
  return EditOutcome::SelectionChanged;
}

// A formatting command: an undo step of its own.
template <class Editor, class Command>
EditOutcome formatting(Editor& editor, Command&& command) {
  editor.commit_pending_edits();
  command();
  return EditOutcome::TextChanged;
}

template <class Editor>
void page_motion(Editor& editor, const text_layout::TextLayout& layout, float page_height, bool up, bool extend) {
  editor.commit_pending_edits();
  const std::uint64_t target = with_caret(editor, [&](const cursor_nav::CaretState& caret) {
    return up ? cursor_nav::page_up_offset(caret, layout, page_height)
              : cursor_nav::page_down_offset(caret, layout, page_height);
  });
  Caret moved = editor.caret();
  if (!extend) moved.anchor = target;
  moved.head = target;
  moved.affinity = 1;
  editor.move_caret(moved);
}

// ---- The dispatch tables ----

template <class Editor>
using ActionHandler = EditOutcome (*)(Editor& editor, const actions::Action& action,
                                      const text_layout::TextLayout* layout);

template <class Editor>
struct ActionEntry {
  actions::ActionKind kind;
  ActionHandler<Editor> run;
};

// True when entry i is the one of the i-th ActionKind, for every kind: the
// table can then be indexed by the kind. Checked at compile time, so a kind
// added to the vocabulary does not build until each dispatcher says what it
// does with it (if only that it is the shell's).
template <class Editor, std::size_t Count>
constexpr bool lists_each_kind_in_order(const std::array<ActionEntry<Editor>, Count>& entries) {
  if (Count != actions::ACTION_KIND_COUNT) return false;
  for (std::size_t index = 0; index < Count; ++index) {
    if (static_cast<std::size_t>(entries[index].kind) != index) return false;
  }
  return true;
}

template <class Editor, std::size_t Count>
EditOutcome run_entry(const std::array<ActionEntry<Editor>, Count>& entries, Editor& editor,
                      const actions::Action& action, const text_layout::TextLayout* layout) {
  const auto index = static_cast<std::size_t>(action.kind);
  // Only a kind cast from a number out of range can miss the table.
  if (index >= Count) [[unlikely]] return EditOutcome::Unchanged;
  return entries[index].run(editor, action, layout);
}

// Not an action of the editor's: the shell carries it out itself.
template <class Editor>
EditOutcome shell_action(Editor&, const actions::Action&, const text_layout::TextLayout*) {
  return EditOutcome::Unchanged;
}

// An editing routine of the editor's own, which reports a change whether or
// not it found anything to do.
template <auto Routine, class Editor>
EditOutcome edit(Editor& editor, const actions::Action&, const text_layout::TextLayout*) {
  (editor.*Routine)();
  return EditOutcome::TextChanged;
}

// Needs the visual lines; without a layout it does nothing.
template <class Editor>
EditOutcome delete_to_line_start(Editor& editor, const actions::Action&, const text_layout::TextLayout* layout) {
  if (layout == nullptr) return EditOutcome::Unchanged;
  editor.delete_to_line_start(layout->lines);
  return EditOutcome::TextChanged;
}

template <auto Motion, class Editor>
EditOutcome plain(Editor& editor, const actions::Action&, const text_layout::TextLayout*) {
  return plain_motion(editor, Motion);
}

template <auto Motion, class Editor>
EditOutcome visual(Editor& editor, const actions::Action&, const text_layout::TextLayout* layout) {
  return layout_motion(editor, layout, Motion);
}

// Word motions start from the head, so a selection collapses at the word
// boundary next to the head.
template <auto Boundary, bool Extend, class Editor>
EditOutcome word(Editor& editor, const actions::Action&, const text_layout::TextLayout*) {
  return jump(editor, Boundary(caret_text(editor), editor.caret().head), 1, Extend);
}

template <bool Extend, class Editor>
EditOutcome document_start(Editor& editor, const actions::Action&, const text_layout::TextLayout*) {
  return jump(editor, 0, 1, Extend);
}

template <class Editor>
EditOutcome select_all(Editor& editor, const actions::Action&, const text_layout::TextLayout*) {
  editor.commit_pending_edits();
  editor.set_selection({0, editor.caret().head, editor.caret().affinity});
  return jump(editor, caret_text(editor).len_bytes(), 1, true);
}

}  // namespace tessary::editor::dispatch_steps
