/*
 * Folds edit hints together in place, so that adjoining insertions read as one and hints that do
 * not fit together fall back to None.
 */
#include "editor/undo/edit_hint.h"

namespace tessary::editor {

void merge_edit_hint(EditHint& stored, const EditHint& next) {
  if (stored.kind == EditHintKind::None) {
    stored = next;
    return;
  }
  namespace w = inserted_word;
  const bool continues = stored.kind == EditHintKind::Inserted && next.kind == EditHintKind::Inserted &&
                         stored.mergeable && next.mergeable &&
                         next.words[w::start] == stored.words[w::start] + stored.words[w::inserted] &&
                         next.words[w::line] == stored.words[w::line] + stored.words[w::lines_inserted];
  if (!continues) {
    stored = EditHint::none();
    return;
  }
  // Start and line stay those of the first insertion: 2 bytes at 10, then 1 byte at 12, become 3
  // bytes at 10.
  stored.words[w::inserted] += next.words[w::inserted];
  stored.words[w::removed] += next.words[w::removed];
  stored.words[w::lines_removed] += next.words[w::lines_removed];
  stored.words[w::lines_inserted] += next.words[w::lines_inserted];
}

}  // namespace tessary::editor
