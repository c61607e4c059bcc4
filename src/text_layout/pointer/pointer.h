#pragma once
// The pointer in the text: a click places the caret, a double click selects a
// word and a triple click a visual line; holding the button and moving
// extends the selection by characters, words or lines, and near the top or
// bottom edge of the view asks for scrolling. The layout a pointer is tested
// against may be older than the editor's text (the render thread publishes
// it), so every offset taken from it is clamped to the text and moved back to
// a character boundary before it reaches the editor.

#include <cstdint>
#include <optional>

#include "core/clock.h"
#include "editor/target.h"
#include "text_layout/layout.h"

namespace tessary::text_layout {

// What a drag extends the selection by, chosen by the click that began it.
enum class DragMode : std::uint8_t { Characters = 0, Words = 1, Lines = 2 };

// A position in the window, in physical px.
struct PointerPosition {
  float x = 0;
  float y = 0;
  bool operator==(const PointerPosition&) const = default;
};

struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const ByteRange&) const = default;
};

struct PointerState {
  // The word of the double click that began the drag.
  std::optional<ByteRange> anchor_word;
  // The visual line of the triple click that began the drag.
  std::optional<ByteRange> anchor_line;
  std::optional<SteadyInstant> last_click_at;
  std::optional<PointerPosition> last_click_position;
  // Where the pointer was last seen.
  std::optional<PointerPosition> last_position;
  // 1 to 3 after a click in the text.
  std::uint32_t click_count = 0;
  // The scroll step per turn of the event loop while a drag is near an edge,
  // in window px; positive scrolls towards the top.
  float autoscroll_speed = 0;
  // The left button went down in the text: moves extend the selection.
  bool pressed_in_text = false;
  bool drag_announced = false;
  DragMode drag_mode = DragMode::Characters;
};

// The layout a pointer is tested against, with the view over it.
struct LayoutView {
  SharedTextLayout layout;  // none before the first layout
  float scroll_offset = 0;
  float viewport_height = 0;
};

// A press of the left button at the last known pointer position. Counts
// quick clicks close together (the fourth counts as one again), then places
// the caret (or, with `extend`, moves only the head), selects the word or
// selects the visual line, and starts a drag of that kind. Without a layout
// only the click history changes.
void handle_text_click(PointerState& state, editor::Editor& editor, const TextLayout* layout, float scroll_offset,
                       bool extend, const Clock& clock);

// A move of the pointer to (x, y): remembered, and while the button is held
// in the text, the selection follows it and the auto-scroll step is set.
void drag_select_to(PointerState& state, float x, float y, editor::Editor& editor, const LayoutView& view);

// Extends the selection to the last known pointer position by the drag's
// mode. A word or line drag keeps the whole word or line of the first click
// and grows towards the pointer. Also called when the view scrolled under a
// pointer that did not move.
void drag_hit_test(const PointerState& state, editor::Editor& editor, const LayoutView& view);

}  // namespace tessary::text_layout
