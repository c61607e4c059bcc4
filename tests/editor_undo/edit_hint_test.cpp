/*
 * Checks how merge_edit_hint folds the next hint into a stored one in place. A stored none takes
 * the next hint as it is; two insertions join when the second starts where the first ends, on the
 * line the first reaches; the other pairs tried here leave none behind. Equality of whole hints is
 * the test, so a wrong count, line or flag fails too.
 */
#include <gtest/gtest.h>

#include "editor/undo/edit_hint.h"

namespace tessary::editor {
namespace {

EditHint typed(std::uint64_t start, std::uint64_t line = 0) { return EditHint::inserted(start, 1, 0, 0, line, 0, true); }

TEST(EditHintMerge, FollowsTheTable) {
  const EditHint line_break = EditHint::inserted(6, 1, 0, 0, 0, 1, false);
  const EditHint backspace = EditHint::deleted(4, 5, 0, 0, true);
  const EditHint replaced = EditHint::replaced(0, 1, 0, 0, 3, 3);
  struct Case {
    const char* name;
    EditHint stored;
    EditHint next;
    EditHint expected;
  };
  const Case cases[] = {
      {"none takes the new hint", EditHint::none(), backspace, backspace},
      {"none takes a replacement", EditHint::none(), replaced, replaced},
      {"two typed characters in a row merge", typed(5), typed(6), EditHint::inserted(5, 2, 0, 0, 0, 0, true)},
      {"a gap between insertions does not merge", typed(5), typed(7), EditHint::none()},
      {"a different line does not merge", typed(5, 0), typed(6, 1), EditHint::none()},
      {"a typed character then a line break", typed(5), line_break, EditHint::none()},
      {"a line break then a typed character", line_break, typed(7, 1), EditHint::none()},
      {"backspace then anything", backspace, typed(4), EditHint::none()},
      {"backspace then backspace", backspace, EditHint::deleted(3, 4, 0, 0, true), EditHint::none()},
      {"restyled over a stored hint", typed(5), EditHint::restyled(), EditHint::none()},
      {"replaced over replaced", replaced, replaced, EditHint::none()},
  };
  for (const Case& c : cases) {
    EditHint stored = c.stored;
    merge_edit_hint(stored, c.next);
    EXPECT_EQ(stored, c.expected) << c.name;
  }
}

TEST(EditHintMerge, AddsEveryCountButKeepsStartAndLine) {
  // A typed character that replaced a two-line selection, then one more.
  EditHint stored = EditHint::inserted(10, 3, 7, 2, 4, 0, true);
  merge_edit_hint(stored, EditHint::inserted(13, 1, 2, 1, 4, 1, true));
  EXPECT_EQ(stored, EditHint::inserted(10, 4, 9, 3, 4, 1, true));
  // The next insertion continues on the line after the inserted line feed.
  merge_edit_hint(stored, EditHint::inserted(14, 1, 0, 0, 5, 0, true));
  EXPECT_EQ(stored, EditHint::inserted(10, 5, 9, 3, 4, 1, true));
}

}  // namespace
}  // namespace tessary::editor
