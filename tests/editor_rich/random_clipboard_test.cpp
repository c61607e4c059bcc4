// Random sequences of copies, cuts, pastes (own text, foreign text, line ends
// of another system), Markdown insertions, typing, undos and redos. The
// document must stay valid after every step, undoing everything must give
// back the original and redoing everything the final state, annotations
// included.

#include <gtest/gtest.h>

#include <random>

#include "clipboard_fixture.h"
#include "support/random_document.h"

namespace tessary::editor {
namespace {

using document::ParsedDocument;
using tessary::testing::random_document;
using tessary::testing::random_offset;
using tessary::testing::random_text;
using testing::ClipboardFixture;
using namespace std::chrono_literals;

// Turns "a\nb" into "a\r\nb".
std::string with_crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class RandomClipboard {
 public:
  explicit RandomClipboard(std::uint64_t seed) : random_(seed), f_(random_document(random_, 80)) {}

  void run(int steps) {
    const ParsedDocument original = f_.contents();
    for (int i = 0; i < steps; ++i) {
      step();
      ASSERT_EQ(f_.editor.document().check_invariants(), std::nullopt) << "after step " << i;
    }
    // Typing that is still pending must become a step first, or the count and the final state
    // would not match the history.
    f_.editor.commit_pending_edits();
    const ParsedDocument final_state = f_.contents();
    // The run may end on undos, which leave steps to redo. Redoing everything then goes past the
    // final state, so the same number is undone again: with 2 steps left here, 2 undos follow the
    // full redo.
    const std::size_t undone = f_.editor.history().redo.size();
    while (!f_.editor.history().undo.empty()) f_.editor.undo();
    EXPECT_EQ(f_.contents(), original);
    while (!f_.editor.history().redo.empty()) f_.editor.redo();
    for (std::size_t i = 0; i < undone; ++i) f_.editor.undo();
    EXPECT_EQ(f_.contents(), final_state);
  }

 private:
  std::uint64_t offset() { return random_offset(random_, f_.editor.document()); }
  void select() {
    const std::uint64_t a = offset();
    // A third of the time this is a bare caret. Otherwise the second offset may lie before the
    // first, which gives a backward selection.
    f_.select(a, random_() % 3 == 0 ? a : offset());
  }

  void step() {
    f_.clock.advance(random_() % 4 == 0 ? 700ms : 100ms);
    // Wrapping at 1 to 12 columns makes the laid-out lines differ from the lines of the text.
    const auto layout = tessary::testing::build_fake_layout(f_.text(), {.wrap_column = 1 + random_() % 12});
    switch (random_() % 10) {
      case 0:
        select();
        f_.editor.copy(f_.provider, random_() % 5 == 0 ? nullptr : layout.get());
        break;
      case 1:
        select();
        f_.editor.cut(f_.provider, layout.get());
        break;
      case 2:
      case 3:
        select();
        // Changes only the plain text the provider holds and leaves the rest of its contents as
        // they were, like a clipboard that altered the line ends on the way.
        if (random_() % 4 == 0 && f_.provider.text) f_.provider.text = with_crlf(*f_.provider.text);
        f_.paste();
        break;
      case 4:
        select();
        // Replaces the provider's text with text that did not come from this editor.
        f_.provider.text = random_text(random_, 12);
        f_.paste();
        break;
      case 5: {
        static const char* kMarkdown[] = {
            "**bold** and *it*\n", "# Head\n\npara [l](https://x.example)\n", "- a\n- b\n\n> quote\n",
            "| a | b |\n|:-|-:|\n| c | d |\n", "```\ncode\n\nmore\n```\n", "![img](p.png \"t\") ==mark==",
        };
        select();
        f_.editor.insert_markdown(kMarkdown[random_() % std::size(kMarkdown)]);
        break;
      }
      case 6:
        select();
        // The second character takes two bytes in UTF-8, so offsets and character counts drift
        // apart.
        f_.editor.type_char(random_() % 2 ? U'x' : U'\u00e9');
        break;
      case 7:
        f_.editor.undo();
        break;
      case 8:
        f_.editor.redo();
        break;
      default:
        // A code block line, so that pastes land in one now and then.
        f_.editor.commit_pending_edits();
        // Pending typing was committed just before, so this block change does not join it; the
        // commit that follows makes it a step of its own.
        f_.editor.begin_edit();
        f_.editor.set_block_recorded(random_() % f_.editor.document().blocks().size(),
                                     {document::BlockKind::code_block("c"), 0, false, false});
        f_.editor.commit_pending_edits();
        break;
    }
  }

  // Must stay declared before the fixture: members are initialized in this order, and the
  // fixture's document is drawn from the generator.
  std::mt19937_64 random_;
  ClipboardFixture f_;
};

TEST(RandomClipboard, UndoAndRedoGiveBackEveryStateExactly) {
  // The seeds are fixed, so a failure repeats with the seed shown in the trace.
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    RandomClipboard(seed).run(60);
    // A fatal assertion only leaves run(), so the loop has to stop itself.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tessary::editor
