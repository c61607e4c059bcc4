#pragma once
// What an editing, caret or formatting action did, as the shell needs to know
// it; both editors' dispatchers report it.

#include <cstdint>

namespace tessary::editor {

enum class EditOutcome : std::uint8_t {
  // Not the editor's action, or it needs a layout and none was given.
  Unchanged = 0,
  // Only the selection, its affinity and the sticky x can have changed.
  SelectionChanged = 1,
  // An editing, formatting, undo or redo routine ran (possibly changing
  // nothing, as an undo with an empty history).
  TextChanged = 2,
};

}  // namespace tessary::editor
