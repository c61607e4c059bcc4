// The property that guards the paragraph cache: after every edit, laying the
// document out with the editor's hint on a long-lived engine gives exactly
// what a fresh engine's full layout gives. Random edits go through the real
// rich and raw editors, with theme and text-size changes between them.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "actions/action.h"
#include "editor/rich/dispatch.h"
#include "engine_fixture.h"
#include "settings/settings_globals.h"
#include "theme/theme.h"

namespace tessary::text_layout {
namespace {

using actions::Action;
using actions::ActionKind;
using namespace std::chrono_literals;

// Mixes headings, nested quotes and lists, a scene break, a code block with a tab, a table and
// inline styles, so that random edits land in and between many kinds of block.
const char kDocument[] = R"(# The Lighthouse

It was a dark and stormy night; the "keeper" climbed the stairs -- slowly.
Her lamp swung **wildly** in the *wind*, and ==nothing== was ~~certain~~.

## Chapter One

> The sea does not forgive.
> > Nor does it forget.

1. Trim the wick
2. Wind the clock
   1. Twice a day
   2. At dawn
3. Write the log

- Oil
- Bread
  - Rye

* * *

```rust
fn main() {
	println!("light");
}
```

| Day | Weather |
| --- | --- |
| Monday | Storm |

### A smaller heading

A last paragraph with `code` and a [link](https://example.org) and the end.
)";

// Flat layouts are compared record by record.
void expect_same_flat(const TextLayout& a, const TextLayout& b) {
  // The sizes must match before the loop, which indexes both lists by the length of the first.
  ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
  for (std::size_t index = 0; index < a.glyphs.size(); ++index) {
    const LayoutGlyph& x = a.glyphs[index];
    const LayoutGlyph& y = b.glyphs[index];
    // Floats are compared exactly on purpose: a reused paragraph must give the same numbers as a
    // newly shaped one, not merely close ones.
    ASSERT_TRUE(x.offset == y.offset && x.glyph_id == y.glyph_id && x.pen_x == y.pen_x && x.draw_x == y.draw_x &&
                x.draw_y == y.draw_y && x.color == y.color && x.face_key == y.face_key &&
                x.pixel_size == y.pixel_size && x.highlight == y.highlight && x.code == y.code &&
                x.strikethrough == y.strikethrough)
        << "glyph " << index;
  }
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (std::size_t index = 0; index < a.lines.size(); ++index) {
    const LayoutLine& x = a.lines[index];
    const LayoutLine& y = b.lines[index];
    ASSERT_TRUE(x.start == y.start && x.end == y.end && x.first_glyph == y.first_glyph &&
                x.end_glyph == y.end_glyph && x.top == y.top && x.height == y.height && x.leading == y.leading &&
                x.has_newline == y.has_newline)
        << "line " << index;
  }
  // From here on the lists are compared by length only; the glyphs and lines above are compared
  // field by field.
  EXPECT_EQ(a.marker_glyphs.size(), b.marker_glyphs.size());
  EXPECT_EQ(a.highlight_rects.size(), b.highlight_rects.size());
  EXPECT_EQ(a.strikethrough_rects.size(), b.strikethrough_rects.size());
  EXPECT_EQ(a.decorations.size(), b.decorations.size());
  EXPECT_EQ(a.bullets.size(), b.bullets.size());
  EXPECT_EQ(a.code_backgrounds.size(), b.code_backgrounds.size());
  EXPECT_EQ(a.content_height, b.content_height);
  EXPECT_EQ(a.band_top, b.band_top);
  EXPECT_EQ(a.band_bottom, b.band_bottom);
  EXPECT_EQ(a.document_bottom, b.document_bottom);
}

void expect_same_layout(const DocumentLayout& incremental, const DocumentLayout& full) {
  ASSERT_EQ(incremental.paragraphs.size(), full.paragraphs.size());
  for (std::size_t index = 0; index < full.paragraphs.size(); ++index) {
    // Compares the paragraphs themselves and not the pointers, since the full layout comes from
    // another engine with paragraphs of its own.
    ASSERT_TRUE(*incremental.paragraphs[index] == *full.paragraphs[index]) << "paragraph " << index;
  }
  ASSERT_EQ(incremental.starts, full.starts);
  ASSERT_EQ(incremental.tops, full.tops);
  EXPECT_EQ(incremental.column_width, full.column_width);
  EXPECT_EQ(incremental.column_left_x, full.column_left_x);
  EXPECT_EQ(incremental.colors, full.colors);
  // Flattened once whole and once for a band from 200 to 1400 px, so that both ways of building
  // the flat layout are compared.
  expect_same_flat(build_text_layout(incremental, std::nullopt), build_text_layout(full, std::nullopt));
  expect_same_flat(build_text_layout(incremental, LayoutBand{600, 400}), build_text_layout(full, LayoutBand{600, 400}));
}

// Random edits change the text size and the theme, which are global to the process, so the fixture
// saves both and puts them back for the tests that follow.
class IncrementalLayout : public testing::EngineTest {
 protected:
  // Runs after a failed assertion too, so a failing run does not leave its settings behind.
  void TearDown() override {
    settings::set_text_size(saved_size_);
    theme::set_current_theme(*saved_theme_);
  }

  editor::EditHint take_hint(editor::Editor& editor) {
    return editor.rich() ? editor.rich()->take_edit_hint() : editor.raw()->take_edit_hint();
  }

  // Occasionally the theme or the text size changes between edits.
  void maybe_change_settings(std::mt19937_64& random) {
    // Each change has a chance of 1 in 40, about a dozen times in 500 steps. Most steps therefore
    // test reuse under unchanged settings.
    const std::uint64_t choice = random() % 40;
    if (choice == 0) {
      const std::vector<theme::Theme> themes = theme::builtin_themes();
      theme::set_current_theme(themes[random() % themes.size()]);
    } else if (choice == 1) {
      settings::set_text_size(static_cast<settings::TextSize>(random() % 3));
    }
  }

  void rich_step(std::mt19937_64& random, editor::Editor& editor) {
    editor::WysiwygEditor& rich = *editor.rich();
    const std::uint64_t length = rich.document().text().len_bytes();
    // Of 24 values, 4 move the selection, 7 type, 1 pastes, 1 undoes, 1 redoes and 10 run an
    // action.
    const std::uint64_t choice = random() % 24;
    if (choice < 4) {
      // The + 1 lets the end of the document be picked. A random byte may fall inside a character,
      // so it is snapped first.
      const std::uint64_t a = editor::snap_to_text(rich.document().text(), random() % (length + 1));
      // Two times in three the selection is a bare caret; otherwise the second offset is drawn by
      // itself and may lie before the first.
      const std::uint64_t b = random() % 3 ? a : editor::snap_to_text(rich.document().text(), random() % (length + 1));
      rich.set_selection({a, b, 0});
    } else if (choice < 11) {
      // The é takes two bytes in UTF-8, so byte offsets and character counts drift apart.
      static const char32_t kTyped[] = {U'a', U'b', U' ', U'"', U'\'', U'-', U'.', U'*', U'é', U'#', U'>', U'1'};
      rich.type_char(kTyped[random() % std::size(kTyped)]);
    } else if (choice < 12) {
      rich.insert_markdown(random() % 2 ? "pasted *words*\n\n- one\n- two\n\n> quoted" : "## Pasted\n\n1. first\n2. second");
    } else if (choice < 13) {
      editor.undo();
    } else if (choice < 14) {
      editor.redo();
    } else {
      // InsertNewline and Backspace are listed twice to double their chance, as they split and
      // join paragraphs.
      static const Action kActions[] = {
          ActionKind::InsertNewline,     ActionKind::InsertNewline,     ActionKind::Backspace,
          ActionKind::Backspace,         ActionKind::DeleteForward,     ActionKind::DeleteWordBackward,
          ActionKind::InsertTab,         ActionKind::Outdent,           ActionKind::ToggleBold,
          ActionKind::ToggleHighlight,   ActionKind::ToggleItalic,      Action::toggle_heading(2),
          ActionKind::ToggleOrderedList, ActionKind::ToggleUnorderedList, ActionKind::ToggleBlockquote,
          ActionKind::InsertSceneBreak,  ActionKind::InsertHorizontalRule,
      };
      editor::apply_editor_action(rich, kActions[random() % std::size(kActions)], nullptr);
    }
  }

  void raw_step(std::mt19937_64& random, editor::Editor& editor) {
    editor::RawEditor& raw = *editor.raw();
    const Rope text = editor.text();
    // Of 20 values, 4 move the selection, 6 type, 2 insert text, 1 undoes, 1 redoes and 6 run an
    // action.
    const std::uint64_t choice = random() % 20;
    if (choice < 4) {
      const std::uint64_t a = editor::snap_to_text(text, random() % (text.len_bytes() + 1));
      const std::uint64_t b = random() % 3 ? a : editor::snap_to_text(text, random() % (text.len_bytes() + 1));
      raw.set_selection({a, b, 0});
    } else if (choice < 10) {
      static const char32_t kTyped[] = {U'a', U' ', U'\n', U'*', U'`', U'#', U'\t', U'-'};
      raw.insert_char(kTyped[random() % std::size(kTyped)]);
    } else if (choice < 12) {
      // The lone fence matters most: opening or closing a code block changes how lines far below
      // the edit are read.
      static const char* kTexts[] = {"```\n", "```python\nx = 1\n```\n", "> quote\n> more\n", "1. a\n2. b\n"};
      raw.insert_text(kTexts[random() % std::size(kTexts)]);
    } else if (choice < 13) {
      editor.undo();
    } else if (choice < 14) {
      editor.redo();
    } else {
      static const Action kActions[] = {ActionKind::Backspace, ActionKind::DeleteForward, ActionKind::InsertNewline,
                                        ActionKind::ToggleBold, ActionKind::DeleteWordBackward, ActionKind::Outdent};
      raw.apply_editor_action(kActions[random() % std::size(kActions)], nullptr);
    }
  }

  void run(bool raw, std::uint64_t seed, int steps) {
    // The standard fixes this generator's sequence for a given seed, and the steps draw with plain
    // remainders instead of library distributions, so a failing seed and step can be replayed on
    // any platform.
    std::mt19937_64 random(seed);
    std::string text;
    for (int copy = 0; copy < 3; ++copy) text += kDocument;
    editor::Editor editor = raw ? testing::raw_editor(text, clock_) : testing::rich_editor(text, clock_);
    // Drops whatever hint is left from creating the editor, so that the first hint used describes
    // the first random edit.
    take_hint(editor);
    // Gives engine_ the layout that the first hint builds on; it must come before both the
    // adoption and the loop.
    lay_out(editor, editor::EditHint::none());
    // A second engine that took the first one's layout over follows the
    // same hints.
    LayoutEngine adopted(testing::shared_faces());
    // Must happen before the first edit, while the adopted layout still matches the text.
    adopted.adopt(engine_.current());
    for (int step = 0; step < steps; ++step) {
      SCOPED_TRACE(::testing::Message() << "step " << step);
      // The editor reads this clock, so steps come with both short and long pauses between them.
      clock_.advance(random() % 4 == 0 ? 700ms : 90ms);
      // Changed before the edit, so a single layout has to cope with new settings and new text
      // together.
      maybe_change_settings(random);
      if (raw) {
        raw_step(random, editor);
      } else {
        rich_step(random, editor);
      }
      // Taken once and handed to both engines. Neither may miss a step, because each hint
      // describes only the change since the one before.
      const editor::EditHint hint = take_hint(editor);
      SharedDocumentLayout incremental = lay_out(editor, hint);
      SharedDocumentLayout followed = lay_out_with(adopted, editor, hint);
      SharedDocumentLayout full = full_layout(editor);
      expect_same_layout(*incremental, *full);
      expect_same_layout(*followed, *full);
      // An ASSERT in the helpers leaves only the helper, so the loop has to stop by itself at the
      // first step that differs.
      if (HasFailure()) return;
    }
    // Every hint either editor gives, undo and redo of changes of line kinds
    // alone included, fits the text it describes.
    EXPECT_EQ(engine_.counters().hints_refused, 0u);
    // Checked apart from the layouts, because equal layouts alone do not show that the hints were
    // accepted.
    EXPECT_EQ(adopted.counters().hints_refused, 0u);
  }

  // Member initialisers run when the fixture is built, before the test body can change anything.
  settings::TextSize saved_size_ = settings::text_size();
  // Shared ownership keeps the old theme alive while another one is current.
  std::shared_ptr<const theme::Theme> saved_theme_ = theme::current_theme();
};

TEST_F(IncrementalLayout, RichEditsEqualFullLayout) {
  // Three seeds of 500 steps each; the trace names the seed of a failure.
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    run(false, seed, 500);
    if (HasFailure()) return;
  }
}

TEST_F(IncrementalLayout, RawEditsEqualFullLayout) {
  // Seeds other than those of the rich test, so the two runs draw different sequences.
  for (std::uint64_t seed = 11; seed <= 13; ++seed) {
    SCOPED_TRACE(seed);
    run(true, seed, 500);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tessary::text_layout
