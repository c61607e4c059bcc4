#pragma once
// Documents written as lines with a compact block notation and the caret
// marked in the text, for tables of editing cases.
//
// Block notation: a letter for the kind (P paragraph, H heading, R rule,
// S scene break, U unordered item, O ordered item, Q quote, T table row,
// C code), digits for the heading level or the depth, ":lang" for a code
// block's language, then the flags "c" (continuation) and "s" (space after),
// after a "/" when a language precedes them: "P", "Ps", "H2", "U1c",
// "C:rust", "C:rust/s".
//
// Text markers: "|" is the caret; "{" the anchor and "}" the head of a
// selection.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "actions/action.h"
#include "editor/rich/dispatch.h"
#include "editor_fixture.h"

namespace tessary::editor::testing {

struct Line {
  std::string text;
  std::string block = "P";
  bool operator==(const Line&) const = default;
};

inline void PrintTo(const Line& line, std::ostream* out) { *out << "{\"" << line.text << "\", " << line.block << "}"; }

document::Block parse_block(const std::string& notation);
std::string format_block(const document::Block& block);

// The document of the lines (markers removed, plain spans) and the
// selection the markers give (offset 0 without markers).
struct MarkedDocument {
  document::Document document;
  Selection selection;
};
MarkedDocument marked_document(const std::vector<Line>& lines);

// The editor's document as lines, with the selection marked.
std::vector<Line> marked_lines(const WysiwygEditor& editor);

// A fixture holding the marked document, with its selection set.
struct LineFixture : EditorFixture {
  explicit LineFixture(const std::vector<Line>& lines);
  explicit LineFixture(MarkedDocument marked);
  std::vector<Line> lines() const { return marked_lines(editor); }
};

// Runs one command on `before` and checks `after`; when the command is
// expected to record a step, checks that it is exactly one step and that
// Undo gives back `before` and Redo `after` (text, blocks and selection).
template <class Command>
void expect_lines_case(const std::vector<Line>& before, Command&& command, const std::vector<Line>& after,
                       bool records_step = true) {
  LineFixture fixture(before);
  command(fixture.editor);
  EXPECT_EQ(fixture.lines(), after);
  EXPECT_EQ(fixture.editor.document().check_invariants(), std::nullopt);
  EXPECT_FALSE(fixture.editor.history().has_open_group());
  if (!records_step) {
    EXPECT_TRUE(fixture.editor.history().undo.empty());
    return;
  }
  ASSERT_EQ(fixture.editor.history().undo.size(), 1u);
  fixture.editor.undo();
  EXPECT_EQ(fixture.lines(), before) << "after undo";
  fixture.editor.redo();
  EXPECT_EQ(fixture.lines(), after) << "after redo";
}

// The same, with the command given as an action for the dispatcher.
inline void expect_action_case(const std::vector<Line>& before, const actions::Action& action,
                               const std::vector<Line>& after, bool records_step = true) {
  expect_lines_case(
      before, [&](WysiwygEditor& editor) { apply_editor_action(editor, action, nullptr); }, after, records_step);
}

// One row of a table of dispatcher cases: a named document before, the
// action, and the document after.
struct ActionCase {
  const char* name;
  actions::Action action;
  std::vector<Line> before;
  std::vector<Line> after;
  bool records_step = true;
};

inline void run_action_cases(const std::vector<ActionCase>& cases) {
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_action_case(c.before, c.action, c.after, c.records_step);
  }
}

}  // namespace tessary::editor::testing
