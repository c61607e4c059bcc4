#pragma once
// A raw editor over a short source written with its selection: "|" marks the
// caret and "^" the anchor when the selection is not empty ("he^llo|" selects
// "llo" from left to right). The clock only moves when a test moves it.

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "editor/raw/raw_editor.h"

namespace tessary::editor {

// Readable failure output for hints.
inline void PrintTo(const EditHint& hint, std::ostream* out) {
  *out << "kind " << int(hint.kind) << (hint.mergeable ? " mergeable" : "") << " words";
  for (std::uint64_t word : hint.words) *out << " " << word;
}

}  // namespace tessary::editor

namespace tessary::editor::testing {

using namespace std::chrono_literals;

// The source without its markers, and the selection they mark.
struct Marked {
  std::string text;
  Selection selection;
};

inline Marked parse_marked(std::string_view marked) {
  Marked result;
  bool has_anchor = false;
  for (char c : marked) {
    if (c == '|') {
      result.selection.head = result.text.size();
    } else if (c == '^') {
      result.selection.anchor = result.text.size();
      has_anchor = true;
    } else {
      result.text.push_back(c);
    }
  }
  if (!has_anchor) result.selection.anchor = result.selection.head;
  return result;
}

// The source with its selection marked as parse_marked reads it.
inline std::string show_marked(const std::string& text, const Selection& selection) {
  std::string shown;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == selection.anchor && selection.anchor != selection.head) shown += '^';
    if (i == selection.head) shown += '|';
    if (i < text.size()) shown += text[i];
  }
  return shown;
}

struct RawFixture {
  FakeClock clock;
  RawEditor editor;

  explicit RawFixture(std::string_view marked = "|") : editor(Rope(), 0, RawThemeColours{}, clock) {
    const Marked parsed = parse_marked(marked);
    editor = RawEditor(Rope(parsed.text), 0, RawThemeColours{}, clock);
    editor.set_selection(parsed.selection);
  }

  std::string text() const { return editor.text().to_string(); }
  std::string shown() const { return show_marked(text(), editor.selection()); }
  // Gives the caret a sticky x, as a vertical motion would.
  void set_preferred_x(float x) {
    Caret moved = editor.caret();
    moved.preferred_x = x;
    editor.move_caret(moved);
  }
  void set_affinity(std::uint8_t affinity) {
    const Selection selection = editor.selection();
    editor.set_selection({selection.anchor, selection.head, affinity});
  }
  // Types each character, `gap` apart.
  void type(std::u32string_view characters, std::chrono::milliseconds gap = 100ms) {
    for (char32_t c : characters) {
      clock.advance(gap);
      editor.insert_char(c);
    }
  }
};

}  // namespace tessary::editor::testing
