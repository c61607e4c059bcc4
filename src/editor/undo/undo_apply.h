#pragma once
// Applying recorded changes to a document: forwards for Redo, backwards for
// Undo, and the hint that describes a whole step.

#include <cstdint>
#include <vector>

#include "document/document.h"
#include "editor/undo/edit_hint.h"
#include "editor/undo/undo.h"

namespace tessary::editor {

// Makes the change again (Redo).
void apply_op(document::Document& document, const EditOp& op);
// Takes the change back (Undo).
void revert_op(document::Document& document, const EditOp& op);
// Takes a group's changes back, last first. A run of insertions that each
// continued the one before (a burst of typing) is removed in one piece: the
// result is the same as removing each in turn, and a removal costs about as
// much for one character as for a whole burst.
void revert_ops(document::Document& document, const std::vector<EditOp>& ops);

// The Replaced hint of one Undo (redo false) or Redo (redo true) step over a
// group's changes; lines_before and length_before describe the text before
// the step, `after` is the document after it.
EditHint step_hint(const std::vector<EditOp>& ops, bool redo, std::uint64_t lines_before,
                   std::uint64_t length_before, const document::Document& after);

}  // namespace tessary::editor
