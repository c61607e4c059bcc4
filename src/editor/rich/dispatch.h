#pragma once
// The rich editor's one entry for editing, caret and formatting actions. The
// shell calls it for those actions (and for None); everything else it
// carries out itself.

#include "actions/action.h"
#include "editor/rich/wysiwyg_editor.h"
#include "editor/shared/edit_outcome.h"
#include "text_layout/layout.h"

namespace tessary::editor {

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
