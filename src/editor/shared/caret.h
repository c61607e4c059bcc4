#pragma once
// The caret of an editor as one record: the selection with the sticky x of
// vertical motion. Both editors keep theirs private and hand out a copy;
// motions work on a copy and give it back through the editor's move_caret.

#include <cstdint>
#include <optional>

#include "editor/shared/selection.h"

namespace tessary::editor {

struct Caret {
  // Byte offset where the selection started.
  std::uint64_t anchor = 0;
  // Byte offset of the caret itself.
  std::uint64_t head = 0;
  // The side of a soft wrap the caret is drawn on, as in Selection.
  std::uint8_t affinity = 1;
  // The horizontal position that vertical and page motions keep, in layout
  // units; absent until one of them sets it, and forgotten by every edit.
  std::optional<float> preferred_x;

  Selection selection() const { return {anchor, head, affinity}; }
  bool operator==(const Caret&) const = default;
};

}  // namespace tessary::editor
