/*
 * Turns presses and moves of the pointer into editor selections. A press that hits the text leaves
 * its drag mode, and for words and lines the range first selected, in PointerState; later moves
 * read them back to decide how far the selection grows. Offsets go from the layout through
 * Snapper, and only then through select to the editor.
 */
#include "text_layout/pointer/pointer.h"

#include <chrono>
#include <cmath>

#include "cursor_nav/boundaries.h"
#include "editor/shared/outside_text.h"
#include "text_layout/query.h"

namespace tessary::text_layout {

namespace {

using namespace std::chrono_literals;

// Two clicks count as one multiple click when the second comes sooner than
// this after the first and nearer than MULTI_CLICK_DISTANCE px.
constexpr auto MULTI_CLICK_INTERVAL = 400ms;
constexpr float MULTI_CLICK_DISTANCE = 4.0f;
// A drag within this many px of the top or bottom edge of the view scrolls,
// AUTOSCROLL_FACTOR px per turn for every px nearer the edge.
constexpr float AUTOSCROLL_MARGIN = 40.0f;
constexpr float AUTOSCROLL_FACTOR = 4.0f;

// Both limits are exclusive and count from the previous click, not the first of the series, so a
// triple click may take nearly 800 ms and drift nearly 8 px in all.
bool is_multiple_click(const PointerState& state, SteadyInstant now, PointerPosition position) {
  if (!state.last_click_at || !state.last_click_position) return false;
  if (now - *state.last_click_at >= MULTI_CLICK_INTERVAL) return false;
  const float dx = position.x - state.last_click_position->x;
  const float dy = position.y - state.last_click_position->y;
  return std::hypot(dx, dy) < MULTI_CLICK_DISTANCE;
}

// Offsets read from the layout, made safe for the editor's text.
struct Snapper {
  Rope text;
  std::uint64_t operator()(std::uint64_t offset) const { return editor::snap_to_text(text, offset); }
  // Each end is snapped by itself, so a range wholly past the end of a shortened text becomes
  // empty there.
  ByteRange operator()(ByteRange range) const { return {(*this)(range.start), (*this)(range.end)}; }
};

ByteRange word_at(const Snapper& snap, std::uint64_t byte) {
  auto [start, end] = cursor_nav::word_range_at(snap.text, byte);
  return snap(ByteRange{start, end});
}

// The visual line at a window y, start to end with its line feed.
ByteRange line_at(const Snapper& snap, const TextLayout& layout, float y, float scroll_offset) {
  const LayoutLine& line = layout.lines[line_index_at_y(layout, y + scroll_offset)];
  return snap(ByteRange{line.start, line.end});
}

bool is_rich(const editor::Editor& editor) { return editor.mode() == EditingMode::Wysiwyg; }

// The rich editor's caret always belongs to the line it was put on; the raw
// editor keeps its affinity except on a plain click.
void select(editor::Editor& editor, std::uint64_t anchor, std::uint64_t head, bool plain_click = false) {
  const std::uint8_t affinity = is_rich(editor) || plain_click ? 1 : editor.selection().affinity;
  editor.set_selection({anchor, head, affinity});
}

// In a view 800 px high, y = 30 gives 40 and y = 770 gives -40. The step keeps growing once the
// pointer leaves the view: y = -10 gives 200. Where the view is so low that the margins overlap,
// the top one wins.
float autoscroll_step(float y, float viewport_height) {
  if (y < AUTOSCROLL_MARGIN) return (AUTOSCROLL_MARGIN - y) * AUTOSCROLL_FACTOR;
  const float bottom = viewport_height - AUTOSCROLL_MARGIN;
  if (y > bottom) return (y - bottom) * -AUTOSCROLL_FACTOR;
  return 0;
}

}  // namespace

void handle_text_click(PointerState& state, editor::Editor& editor, const TextLayout* layout, float scroll_offset,
                       bool extend, const Clock& clock) {
  if (!state.last_position) return;
  const PointerPosition position = *state.last_position;
  const SteadyInstant now = clock.steady_now();
  // Must come before the last click is overwritten below, or every click would be compared with
  // itself.
  state.click_count = is_multiple_click(state, now, position) ? state.click_count % 3 + 1 : 1;
  state.last_click_at = now;
  state.last_click_position = position;

  const std::optional<std::uint64_t> hit = hit_test(layout, position.x, position.y, scroll_offset);
  if (!hit) return;
  const Snapper snap{editor.text()};
  const std::uint64_t byte = snap(*hit);
  switch (state.click_count) {
    case 2: {
      const ByteRange word = word_at(snap, byte);
      select(editor, word.start, word.end);
      state.anchor_word = word;
      state.drag_mode = DragMode::Words;
      break;
    }
    case 3: {
      const ByteRange line = line_at(snap, *layout, position.y, scroll_offset);
      select(editor, line.start, line.end);
      state.anchor_line = line;
      state.drag_mode = DragMode::Lines;
      break;
    }
    // Only a single click heeds `extend`; a double or triple click replaces the selection.
    default:
      if (extend) {
        select(editor, editor.selection().anchor, byte);
      } else {
        select(editor, byte, byte, true);
      }
      state.drag_mode = DragMode::Characters;
      break;
  }
  state.pressed_in_text = true;
}

void drag_select_to(PointerState& state, float x, float y, editor::Editor& editor, const LayoutView& view) {
  // Stored even when no button is held, because a press carries no position of its own and takes
  // this one.
  state.last_position = PointerPosition{x, y};
  if (!state.pressed_in_text) return;
  drag_hit_test(state, editor, view);
  // Set on every move of a drag, even when nothing was hit, so moving back to the middle of the
  // view returns it to 0.
  state.autoscroll_speed = autoscroll_step(y, view.viewport_height);
}

void drag_hit_test(const PointerState& state, editor::Editor& editor, const LayoutView& view) {
  if (!state.last_position || !view.layout) return;
  const PointerPosition position = *state.last_position;
  const std::optional<std::uint64_t> hit = hit_test(view.layout.get(), position.x, position.y, view.scroll_offset);
  if (!hit) return;
  const Snapper snap{editor.text()};
  const std::uint64_t byte = snap(*hit);
  switch (state.drag_mode) {
    case DragMode::Characters:
      select(editor, editor.selection().anchor, byte);
      break;
    case DragMode::Words: {
      if (!state.anchor_word) return;
      // Snapped again because the text may have changed since the click that stored the range.
      const ByteRange anchor = snap(*state.anchor_word);
      const ByteRange word = word_at(snap, byte);
      // The anchor moves to the far end of the first word when the drag turns back. With 10..15
      // clicked first, a pointer in the word 2..6 selects from 15 to 2, and one in 20..25 selects
      // from 10 to 25.
      if (byte < anchor.start) {
        select(editor, anchor.end, word.start);
      } else {
        select(editor, anchor.start, word.end);
      }
      break;
    }
    case DragMode::Lines: {
      if (!state.anchor_line) return;
      const ByteRange anchor = snap(*state.anchor_line);
      const ByteRange line = line_at(snap, *view.layout, position.y, view.scroll_offset);
      // Lines are in text order, so comparing starts tells the direction; on the first line itself
      // the whole line stays selected.
      if (line.start < anchor.start) {
        select(editor, anchor.end, line.start);
      } else {
        select(editor, anchor.start, line.end);
      }
      break;
    }
  }
}

}  // namespace tessary::text_layout
