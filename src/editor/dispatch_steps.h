#pragma once
// Caret and command steps shared by the rich and the raw dispatcher. Both
// editors keep their selection in the same plain fields; they differ only in
// where their text lives, which `caret_text` answers.

#include "cursor_nav/cursor_nav.h"
#include "editor/dispatch.h"
#include "editor/raw_editor.h"
#include "editor/wysiwyg_editor.h"

namespace tessary::editor::dispatch_steps {

inline const Rope& caret_text(const WysiwygEditor& editor) { return editor.document.text; }
inline const Rope& caret_text(const RawEditor& editor) { return editor.text; }

template <class Editor>
cursor_nav::CaretState caret_of(Editor& editor) {
  return cursor_nav::CaretState{caret_text(editor), editor.anchor, editor.head, editor.affinity, editor.preferred_x};
}

// Moves the caret (and the anchor unless `extend`) to an offset a word or
// document motion found; the open group is closed first.
template <class Editor>
EditOutcome jump(Editor& editor, std::uint64_t target, std::uint8_t affinity, bool extend) {
  editor.commit_pending_edits();
  if (!extend) editor.anchor = target;
  editor.head = target;
  editor.affinity = affinity;
  editor.preferred_x.reset();
  return EditOutcome::SelectionChanged;
}

template <class Editor, class Motion>
EditOutcome plain_motion(Editor& editor, Motion&& motion) {
  editor.commit_pending_edits();
  motion(caret_of(editor));
  return EditOutcome::SelectionChanged;
}

// A motion over visual lines; without a layout it does nothing (the open
// group is closed all the same).
template <class Editor, class Motion>
EditOutcome layout_motion(Editor& editor, const text_layout::TextLayout* layout, Motion&& motion) {
  editor.commit_pending_edits();
  if (layout == nullptr) return EditOutcome::Unchanged;
  motion(caret_of(editor), *layout);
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
  const std::uint64_t target = up ? cursor_nav::page_up_offset(caret_of(editor), layout, page_height)
                                  : cursor_nav::page_down_offset(caret_of(editor), layout, page_height);
  if (!extend) editor.anchor = target;
  editor.head = target;
  editor.affinity = 1;
}

}  // namespace tessary::editor::dispatch_steps
