// Clicks and drags against hand-built layouts (10 px glyphs, 20 px lines, the
// column 100 px from the window's left edge), with real editors of both modes
// and a clock moved by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "editor/rich/dispatch.h"
#include "editor/rich/wysiwyg_editor.h"
#include "editor/target.h"
#include "support/fake_layout.h"
#include "support/random_document.h"
#include "text_layout/pointer/pointer.h"

namespace tessary::editor {
void PrintTo(const Selection& selection, std::ostream* out) {
  *out << "{" << selection.anchor << ", " << selection.head << ", " << int(selection.affinity) << "}";
}
}  // namespace tessary::editor

namespace tessary::text_layout {
namespace {

using namespace std::chrono_literals;
using editor::Selection;
using testing::FakeLayoutOptions;

constexpr float kColumnLeft = 100;
constexpr float kViewportHeight = 600;
constexpr EditingMode kModes[] = {EditingMode::Wysiwyg, EditingMode::Raw};

const char* name_of(EditingMode mode) { return mode == EditingMode::Raw ? "raw" : "rich"; }

editor::Editor make_editor(EditingMode mode, const std::string& text, const Clock& clock) {
  if (mode == EditingMode::Raw) return editor::Editor(editor::RawEditor(Rope(text), 0, clock));
  return editor::Editor(editor::WysiwygEditor(tessary::testing::plain_document(text), clock));
}

SharedTextLayout layout_of(std::string_view text, const FakeLayoutOptions& options = {}) {
  auto layout = std::make_shared<TextLayout>(*testing::build_fake_layout(text, options));
  layout->column_left_x = kColumnLeft;
  return layout;
}

// An editor over `text` and a layout of `layout_text` (the same text unless a
// test wants a layout of another, older text).
struct Pointer {
  FakeClock clock;
  editor::Editor editor;
  PointerState state;
  SharedTextLayout layout;
  float scroll = 0;

  Pointer(EditingMode mode, const std::string& text, const FakeLayoutOptions& options = {})
      : Pointer(mode, text, text, options) {}
  Pointer(EditingMode mode, const std::string& text, std::string_view layout_text, const FakeLayoutOptions& options)
      : editor(make_editor(mode, text, clock)), layout(layout_of(layout_text, options)) {}

  // A press at x in the column and y in the document.
  void click(float x, float y, bool extend = false) {
    state.last_position = PointerPosition{kColumnLeft + x, y - scroll};
    handle_text_click(state, editor, layout.get(), scroll, extend, clock);
  }
  void click_after(std::chrono::milliseconds wait, float x, float y) {
    clock.advance(wait);
    click(x, y);
  }
  void drag(float x, float y) { drag_select_to(state, kColumnLeft + x, y - scroll, editor, view()); }
  LayoutView view() const { return {layout, scroll, kViewportHeight}; }
  Selection selection() const { return editor.selection(); }
};

// "alpha beta" and "gamma" are text lines, then an empty line, then "last".
const std::string kText = "alpha beta\ngamma\n\nlast";
// Line tops: 0, 20, 40, 60.

TEST(PointerClick, SingleClicks) {
  struct Case {
    const char* name;
    float x;
    float y;
    float scroll;
    std::uint64_t expected;
  } cases[] = {
      {"left half of a glyph", 23, 5, 0, 2},
      {"right half of a glyph", 27, 5, 0, 3},
      {"right of the last glyph: before the line feed", 400, 25, 0, 16},
      {"left of the column", -80, 25, 0, 11},
      {"an empty line", 50, 45, 0, 17},
      {"below the last line", 12, 900, 0, 19},
      {"scrolled", 12, 65, 40, 19},
  };
  for (EditingMode mode : kModes) {
    for (const Case& c : cases) {
      Pointer pointer(mode, kText);
      pointer.scroll = c.scroll;
      pointer.click(c.x, c.y);
      EXPECT_EQ(pointer.selection(), (Selection{c.expected, c.expected, 1})) << name_of(mode) << ": " << c.name;
      EXPECT_EQ(pointer.state.click_count, 1u);
      EXPECT_EQ(pointer.state.drag_mode, DragMode::Characters);
      EXPECT_TRUE(pointer.state.pressed_in_text);
    }
  }
}

TEST(PointerClick, WithoutALayoutOnlyTheHistoryChanges) {
  for (EditingMode mode : kModes) {
    Pointer pointer(mode, kText);
    pointer.editor.set_selection({3, 5, 0});
    pointer.layout = nullptr;
    pointer.click(12, 5);
    pointer.click_after(100ms, 12, 5);
    EXPECT_EQ(pointer.selection(), (Selection{3, 5, 0})) << name_of(mode);
    EXPECT_EQ(pointer.state.click_count, 2u);
    EXPECT_TRUE(pointer.state.last_click_at.has_value());
    EXPECT_FALSE(pointer.state.pressed_in_text);
    EXPECT_FALSE(pointer.state.anchor_word.has_value());
  }
  // Without a known pointer position a press does nothing at all.
  Pointer pointer(EditingMode::Wysiwyg, kText);
  handle_text_click(pointer.state, pointer.editor, pointer.layout.get(), 0, false, pointer.clock);
  EXPECT_EQ(pointer.state.click_count, 0u);
  EXPECT_FALSE(pointer.state.last_click_at.has_value());
}

// Each click of a sequence lands `wait` after the one before, `dx` px further
// right, on "beta" (columns 6..10 of the first line).
TEST(PointerClick, MultipleClicks) {
  struct Click {
    std::chrono::milliseconds wait;
    float dx;
    float dy;
    std::uint32_t count;
    Selection selection;
  };
  const Selection caret{7, 7, 1};
  const Selection word{6, 10, 1};
  const Selection line{0, 11, 1};
  struct Case {
    const char* name;
    std::vector<Click> clicks;
  } cases[] = {
      {"300 ms and 3 px apart: a word, then the line, then a single click again",
       {{0ms, 0, 0, 1, caret}, {300ms, 3, 0, 2, word}, {300ms, 0, 0, 3, line}, {100ms, 0, 0, 1, {8, 8, 1}}}},
      {"450 ms apart", {{0ms, 0, 0, 1, caret}, {450ms, 0, 0, 1, caret}}},
      {"5 px apart", {{0ms, 0, 0, 1, caret}, {100ms, 5, 0, 1, {8, 8, 1}}}},
      {"just under 400 ms", {{0ms, 0, 0, 1, caret}, {399ms, 0, 0, 2, word}}},
      {"400 ms", {{0ms, 0, 0, 1, caret}, {400ms, 0, 0, 1, caret}}},
      {"3 px down and 3 px across is too far", {{0ms, 0, 0, 1, caret}, {100ms, 3, 3, 1, {8, 8, 1}}}},
  };
  for (EditingMode mode : kModes) {
    for (const Case& c : cases) {
      Pointer pointer(mode, kText);
      float x = 72;
      float y = 5;
      for (std::size_t i = 0; i < c.clicks.size(); ++i) {
        const Click& click = c.clicks[i];
        x += click.dx;
        y += click.dy;
        pointer.click_after(click.wait, x, y);
        EXPECT_EQ(pointer.state.click_count, click.count) << name_of(mode) << ": " << c.name << ", click " << i;
        EXPECT_EQ(pointer.selection(), click.selection) << name_of(mode) << ": " << c.name << ", click " << i;
      }
    }
  }
}

TEST(PointerClick, DoubleAndTripleClickSetTheDragAnchors) {
  for (EditingMode mode : kModes) {
    Pointer pointer(mode, "one two\nthree", {.wrap_column = 4});
    // Visual lines: "one " [0,4), "two\n" [4,8), "thre" [8,12), "e" [12,13).
    pointer.click(12, 25);
    pointer.click_after(100ms, 12, 25);
    EXPECT_EQ(pointer.state.anchor_word, (ByteRange{4, 7})) << name_of(mode);
    EXPECT_EQ(pointer.state.drag_mode, DragMode::Words);
    pointer.click_after(100ms, 12, 25);
    EXPECT_EQ(pointer.state.anchor_line, (ByteRange{4, 8})) << name_of(mode);
    EXPECT_EQ(pointer.state.drag_mode, DragMode::Lines);
    EXPECT_EQ(pointer.selection(), (Selection{4, 8, 1})) << name_of(mode);
  }
}

TEST(PointerClick, ShiftClickMovesTheHead) {
  for (EditingMode mode : kModes) {
    Pointer pointer(mode, kText);
    pointer.editor.set_selection({2, 4, 0});
    pointer.click(32, 25, true);
    // The rich editor's caret takes affinity 1; the raw editor keeps its own
    // except on a plain click.
    const std::uint8_t affinity = mode == EditingMode::Raw ? 0 : 1;
    EXPECT_EQ(pointer.selection(), (Selection{2, 14, affinity})) << name_of(mode);
    pointer.clock.advance(1s);
    pointer.click(32, 25);
    EXPECT_EQ(pointer.selection(), (Selection{14, 14, 1})) << name_of(mode);
  }
}

// A click forgets the sticky x that vertical motion keeps: after it, Down
// goes straight below the click, not below where the earlier motion began.
TEST(PointerClick, ForgetsTheStickyX) {
  const std::string text = "abcdefghij\nab\nabcdefghij";
  for (EditingMode mode : kModes) {
    Pointer pointer(mode, text);
    auto move_down = [&] {
      if (auto* rich = pointer.editor.rich()) {
        editor::apply_editor_action(*rich, actions::ActionKind::MoveDown, pointer.layout.get());
      } else {
        pointer.editor.raw()->apply_editor_action(actions::ActionKind::MoveDown, pointer.layout.get());
      }
    };
    pointer.editor.set_selection({8, 8, 1});
    move_down();
    ASSERT_EQ(pointer.selection().head, 13u) << name_of(mode);
    pointer.click(3, 25);
    ASSERT_EQ(pointer.selection().head, 11u) << name_of(mode);
    move_down();
    EXPECT_EQ(pointer.selection().head, 14u) << name_of(mode);
  }
}

// Typing, a click elsewhere and typing again within the undo grouping
// interval are two undo steps: Undo takes back only the second. (Raw edits
// never leave an undo group open.)
TEST(PointerClick, StartsANewUndoStep) {
  Pointer pointer(EditingMode::Wysiwyg, kText);
  pointer.editor.set_selection({0, 0, 1});
  pointer.editor.rich()->type_char(U'x');
  pointer.layout = layout_of(pointer.editor.text().to_string(), {.wrap_column = 40});
  pointer.clock.advance(100ms);
  pointer.click(400, 65);  // the end of "last", now at 23
  ASSERT_EQ(pointer.selection().head, 23u);
  pointer.clock.advance(100ms);
  pointer.editor.rich()->type_char(U'y');
  pointer.editor.undo();
  EXPECT_EQ(pointer.editor.text().to_string(), "x" + kText);
  EXPECT_EQ(pointer.selection(), (Selection{23, 23, 1}));
}

TEST(PointerDrag, ByCharacters) {
  for (EditingMode mode : kModes) {
    Pointer pointer(mode, kText);
    pointer.click(22, 5);
    pointer.drag(32, 25);
    EXPECT_EQ(pointer.selection(), (Selection{2, 14, 1})) << name_of(mode);
    pointer.drag(-50, -30);
    EXPECT_EQ(pointer.selection(), (Selection{2, 0, 1})) << name_of(mode);
  }
}

TEST(PointerDrag, ByWordsKeepsTheFirstWord) {
  const std::string text = "one two three\nfour five";
  struct Case {
    const char* name;
    float x;
    float y;
    Selection expected;
  } cases[] = {
      {"inside the word", 52, 5, {4, 7, 1}},
      {"back to an earlier word", 12, 5, {7, 0, 1}},
      {"on to a later word", 92, 5, {4, 13, 1}},
      {"down to the next line", 62, 25, {4, 23, 1}},
  };
  for (EditingMode mode : kModes) {
    for (const Case& c : cases) {
      Pointer pointer(mode, text, {.wrap_column = 20});
      pointer.click(52, 5);
      pointer.click_after(100ms, 52, 5);
      ASSERT_EQ(pointer.selection(), (Selection{4, 7, 1}));
      pointer.drag(c.x, c.y);
      EXPECT_EQ(pointer.selection(), c.expected) << name_of(mode) << ": " << c.name;
    }
  }
}

TEST(PointerDrag, ByLinesKeepsTheFirstLine) {
  // Visual lines: "one " [0,4), "two\n" [4,8), "thre" [8,12), "e" [12,13).
  struct Case {
    const char* name;
    float y;
    Selection expected;
  } cases[] = {
      {"within the line", 25, {4, 8, 1}},
      {"up", 5, {8, 0, 1}},
      {"down", 45, {4, 12, 1}},
      {"below the last line", 500, {4, 13, 1}},
  };
  for (EditingMode mode : kModes) {
    for (const Case& c : cases) {
      Pointer pointer(mode, "one two\nthree", {.wrap_column = 4});
      for (int i = 0; i < 3; ++i) pointer.click_after(100ms, 12, 25);
      pointer.drag(12, c.y);
      EXPECT_EQ(pointer.selection(), c.expected) << name_of(mode) << ": " << c.name;
    }
  }
}

TEST(PointerDrag, OnlyWhilePressedInText) {
  Pointer pointer(EditingMode::Wysiwyg, kText);
  pointer.editor.set_selection({1, 1, 1});
  pointer.drag(32, 5);
  EXPECT_EQ(pointer.state.last_position, (PointerPosition{kColumnLeft + 32, 5}));
  EXPECT_EQ(pointer.selection(), (Selection{1, 1, 1}));
  EXPECT_EQ(pointer.state.autoscroll_speed, 0.0f);

  // A word drag without the word it began with, or a view without a layout,
  // leaves the selection alone.
  pointer.state.pressed_in_text = true;
  pointer.state.drag_mode = DragMode::Words;
  pointer.drag(32, 25);
  EXPECT_EQ(pointer.selection(), (Selection{1, 1, 1}));
  pointer.state.drag_mode = DragMode::Characters;
  drag_hit_test(pointer.state, pointer.editor, LayoutView{nullptr, 0, kViewportHeight});
  EXPECT_EQ(pointer.selection(), (Selection{1, 1, 1}));
}

TEST(PointerDrag, AutoscrollStep) {
  struct Case {
    float y;
    float expected;
  } cases[] = {
      {10, 120}, {0, 160}, {39, 4}, {40, 0}, {300, 0}, {560, 0}, {561, -4}, {590, -120}, {700, -560},
  };
  for (const Case& c : cases) {
    Pointer pointer(EditingMode::Wysiwyg, kText);
    pointer.click(5, 5);
    drag_select_to(pointer.state, kColumnLeft, c.y, pointer.editor, pointer.view());
    EXPECT_EQ(pointer.state.autoscroll_speed, c.expected) << "y = " << c.y;
  }
}

// The layout was made for an older, longer text, whose multi-byte
// characters sat elsewhere: whatever the pointer hits reaches the editor
// within the text and on a character boundary.
TEST(PointerOlderLayout, OffsetsAreClampedAndSnapped) {
  const std::string text = "h\xC3\xA9llo w\xC3\xB6rld";  // "héllo wörld", 13 bytes
  const std::string older = "hello world and some more words\nsecond line of it";
  auto check = [&](const Pointer& pointer, const char* what) {
    const Selection selection = pointer.selection();
    const Rope rope = pointer.editor.text();
    for (std::uint64_t offset : {selection.anchor, selection.head}) {
      EXPECT_LE(offset, rope.len_bytes()) << name_of(pointer.editor.mode()) << ": " << what;
      EXPECT_TRUE(rope.is_char_boundary(offset)) << name_of(pointer.editor.mode()) << ": " << what << " " << offset;
    }
  };
  for (EditingMode mode : kModes) {
    {
      Pointer pointer(mode, text, older, {.wrap_column = 40});
      pointer.click(22, 5);  // byte 2, inside "é"
      EXPECT_EQ(pointer.selection(), (Selection{1, 1, 1})) << name_of(mode);
      pointer.drag(400, 25);  // the end of a line past the text
      EXPECT_EQ(pointer.selection(), (Selection{1, 13, 1})) << name_of(mode);
      check(pointer, "character drag");
    }
    {
      Pointer pointer(mode, text, older, {.wrap_column = 40});
      pointer.click(202, 5);
      pointer.click_after(100ms, 202, 5);  // a word past the text
      check(pointer, "double click");
      pointer.drag(82, 5);  // byte 8, inside "ö"
      check(pointer, "word drag");
      pointer.click_after(100ms, 202, 5);  // third click: a line past the text
      // The whole first line of the older layout is cut to the text.
      EXPECT_EQ(pointer.selection(), (Selection{0, 13, 1})) << name_of(mode);
      pointer.drag(5, 25);
      check(pointer, "line drag");
      EXPECT_EQ(pointer.selection(), (Selection{0, 13, 1})) << name_of(mode);
    }
  }
}

}  // namespace
}  // namespace tessary::text_layout
