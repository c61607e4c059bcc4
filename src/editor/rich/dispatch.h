#pragma once
// The rich editor's one entry for editing, caret and formatting actions. The
// shell calls it for those actions (and for None); everything else it
// carries out itself.

#include <cstdint>

#include "actions/action.h"
#include "editor/rich/wysiwyg_editor.h"
#include "text_layout/layout.h"

namespace tessary::editor {

// What an action did, as the shell needs to know it. Shared with the raw
// editor's dispatcher.
enum class EditOutcome : std::uint8_t {
  // Not the editor's action, or it needs a layout and none was given.
  Unchanged = 0,
  // Only the selection, its affinity and the sticky x can have changed.
  SelectionChanged = 1,
  // An editing, formatting, undo or redo routine ran (possibly changing
  // nothing, as an undo with an empty history).
  TextChanged = 2,
};

// Runs one action against the rich editor. `layout` is the published layout,
// null while none exists; the actions that need it are then ignored.
//
// Every action but the four inline toggles first clears the typing style, so
// that several attributes can be chosen in a row for the next typed
// character while anything else forgets them. Motions and formatting close
// the open undo group first, so that they start an undo step of their own.
EditOutcome apply_editor_action(WysiwygEditor& editor, const actions::Action& action,
                                const text_layout::TextLayout* layout);

}  // namespace tessary::editor
