// Random sequences of line breaks, deletions, formatting actions, typing,
// undo and redo through the dispatcher, on random documents. Every state
// the history returns to must hold exactly the document it held before, and
// undoing everything must give back the original, redoing everything the
// final result.

#include <gtest/gtest.h>

#include <random>

#include "line_cases.h"
#include "support/fake_layout.h"

namespace tessary::editor {
namespace {

using actions::Action;
using actions::ActionKind;
using document::ParsedDocument;
using tessary::testing::random_document;
using tessary::testing::random_offset;
using testing::EditorFixture;
using namespace std::chrono_literals;

// Commands are drawn evenly by index, so an entry listed twice comes up twice as often: a line
// break is 2 in 27. Undo and Redo are left out on purpose of the table, since the tests below
// either draw them separately or rely on their absence.
const Action kCommands[] = {
    ActionKind::InsertNewline,       ActionKind::InsertNewline,      ActionKind::InsertHardBreak,
    ActionKind::Backspace,           ActionKind::Backspace,          ActionKind::DeleteForward,
    ActionKind::DeleteWordBackward,  ActionKind::DeleteWordForward,  ActionKind::DeleteToLineStart,
    ActionKind::InsertTab,           ActionKind::Outdent,            ActionKind::ToggleBold,
    ActionKind::ToggleItalic,        ActionKind::ToggleStrikethrough, ActionKind::ToggleHighlight,
    Action::toggle_heading(1),       Action::toggle_heading(2),      ActionKind::ToggleUnorderedList,
    ActionKind::ToggleOrderedList,   ActionKind::ToggleBlockquote,   ActionKind::InsertHorizontalRule,
    ActionKind::InsertSceneBreak,    ActionKind::MoveLeft,           ActionKind::SelectWordRight,
    ActionKind::MoveUp,              ActionKind::SelectDown,         ActionKind::MoveEnd,
};

class RandomCommands {
 public:
  // The same generator makes the document and then every step, so the seed alone decides the whole
  // run.
  explicit RandomCommands(std::uint64_t seed) : random_(seed), fixture_(random_document(random_, 80)) {}

  void run(int steps) {
    // The callback holds a pointer to this object and plays one random step each time it is
    // called.
    testing::HistoryRoundTrip(editor()).run(steps, [this] { step(); }, true);
  }

 private:
  WysiwygEditor& editor() { return fixture_.editor; }

  void step() {
    fixture_.clock.advance(random_() % 5 == 0 ? 700ms : 120ms);
    // Out of 20 draws, 3 set the selection, 3 type a character, 1 undoes, 1 redoes and the other
    // 12 run a command from the table.
    const std::uint64_t choice = random_() % 20;
    if (choice < 3) {
      // Move the caret or select, as a click would.
      const std::uint64_t a = random_offset(random_, editor().document());
      // Half the time both ends are equal, which gives a caret.
      const std::uint64_t b = random_() % 2 ? a : random_offset(random_, editor().document());
      editor().set_selection({a, b, static_cast<std::uint8_t>(random_() % 2)});
    } else if (choice < 6) {
      // Mixes characters that have a meaning in Markdown with ones of two and four bytes in UTF-8,
      // so deletions meet characters of different widths.
      static const char32_t kTyped[] = {U'a', U' ', U'-', U'*', U'`', U'é', U'\U0001F600'};
      editor().type_char(kTyped[random_() % std::size(kTyped)]);
    } else if (choice < 7) {
      apply_editor_action(editor(), ActionKind::Undo, nullptr);
    } else if (choice < 8) {
      apply_editor_action(editor(), ActionKind::Redo, nullptr);
    } else {
      const Action& action = kCommands[random_() % std::size(kCommands)];
      // Built anew for each command, because the previous step may have changed the text and a
      // kept layout would describe the old one. A quarter of the commands get no layout at all, so
      // that case is covered too.
      const auto layout = tessary::testing::build_fake_layout(editor().document().text().to_string());
      apply_editor_action(editor(), action, random_() % 4 == 0 ? nullptr : layout.get());
    }
  }

  // Declared before the fixture, whose document is drawn from it during construction.
  std::mt19937_64 random_;
  EditorFixture fixture_;
};

TEST(RandomCommands, UndoAndRedoGiveBackEveryStateExactly) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    RandomCommands(seed).run(80);
    if (HasFailure()) return;
  }
}

// Documents made of the lines the commands care about: lists, quotes, code,
// breaks, empty lines, with the caret at line starts and ends.
TEST(RandomCommands, StructuredDocumentsUndoExactly) {
  // The blocks are drawn without regard to their neighbours, so a continuation line such as "Pc"
  // or "U0c" can come first or follow a different kind.
  static const char* const kBlocks[] = {"P", "Ps", "H1", "U0", "U1s", "O0", "Q0", "Q2", "C", "C:rust",
                                        "R", "S",  "T",  "Pc", "U0c"};
  // The empty text is listed twice to come up more often, since empty lines take the special paths
  // of lists and quotes. None of the texts holds a marker, so the fixture starts with the default
  // selection.
  static const char* const kTexts[] = {"", "", "word", "two words", "```", "```js", "—"};
  // One generator serves all 300 rounds, so a failing round depends on the draws of the rounds
  // before it and cannot be repeated alone by its number.
  std::mt19937_64 random(7);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<testing::Line> lines;
    const int count = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
      lines.push_back({kTexts[random() % std::size(kTexts)], kBlocks[random() % std::size(kBlocks)]});
    }
    testing::LineFixture fixture(lines);
    const ParsedDocument original = fixture.editor.document().to_parsed();
    for (int i = 0; i < 12; ++i) {
      fixture.clock.advance(100ms);
      // Blocks and text lines correspond one to one, so a block index also serves as a line
      // number.
      const std::uint64_t line = random() % fixture.editor.document().blocks().size();
      const std::uint64_t at = random() % 2 ? fixture.editor.document().text().line_start(line)
                                            : fixture.editor.document().text().line_end(line);
      // Two times in three the caret stays where the last command left it, so commands also build
      // on each other at one place.
      if (random() % 3 == 0) fixture.caret(at);
      apply_editor_action(fixture.editor, kCommands[random() % std::size(kCommands)], nullptr);
      ASSERT_EQ(fixture.editor.document().check_invariants(), std::nullopt);
    }
    fixture.editor.commit_pending_edits();
    // No command here is an undo, so nothing is left to redo at this point, and redoing everything
    // later ends exactly at this state without stepping back.
    const ParsedDocument final_state = fixture.editor.document().to_parsed();
    while (!fixture.editor.history().undo.empty()) fixture.editor.undo();
    EXPECT_EQ(fixture.editor.document().to_parsed(), original);
    while (!fixture.editor.history().redo.empty()) fixture.editor.redo();
    EXPECT_EQ(fixture.editor.document().to_parsed(), final_state);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tessary::editor
