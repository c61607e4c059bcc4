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

// Puts back the annotations a deletion changed, at their places in the list,
// once the deleted text is back: the shortened parts left behind are removed
// and the recorded whole copies inserted where they were. Other annotations
// are not touched.
void restore_deleted_annotations(document::Document& document, const std::vector<DeletedAnnotation>& recorded);

// Adds annotations the way insert_annotations does (each before the first
// whose start is not less than its own) and returns where each one landed,
// for the undo record.
std::vector<PlacedAnnotation> place_annotations(document::Document& document,
                                                std::vector<document::Annotation> added);
// Takes back what place_annotations added, last first.
void remove_placed_annotations(document::Document& document, const std::vector<PlacedAnnotation>& placed);

// The Replaced hint of one Undo (redo false) or Redo (redo true) step over a
// group's changes; lines_before and length_before describe the text before
// the step, `after` is the document after it.
EditHint step_hint(const std::vector<EditOp>& ops, bool redo, std::uint64_t lines_before,
                   std::uint64_t length_before, const document::Document& after);

}  // namespace tessary::editor
