// Random sequences of edits, undos and redos. Every state the history returns
// to must hold exactly the document it held before (text, blocks, spans,
// annotations), and undoing everything must give back the original.

#include <gtest/gtest.h>

#include <random>

#include "document/style.h"
#include "editor_fixture.h"

namespace tessary::editor {
namespace {

using document::Block;
using document::BlockKind;
using document::ParsedDocument;
using tessary::testing::random_document;
using tessary::testing::random_offset;
using tessary::testing::random_style;
using tessary::testing::random_text;
using testing::EditorFixture;
using namespace std::chrono_literals;

class RandomEditing {
 public:
  explicit RandomEditing(std::uint64_t seed) : random_(seed), fixture_(random_document(random_, 60)) {}

  void run(int steps) {
    testing::HistoryRoundTrip(editor()).run(steps, [this] { step(); }, false);
  }

 private:
  WysiwygEditor& editor() { return fixture_.editor; }
  std::uint64_t offset() { return random_offset(random_, editor().document()); }

  void step() {
    fixture_.clock.advance(random_() % 5 == 0 ? 700ms : 120ms);
    switch (random_() % 12) {
      case 0: case 1: case 2: case 3: {
        if (random_() % 4 == 0) {
          std::uint64_t a = offset(), b = offset();
          fixture_.select(a, b);
        }
        if (random_() % 8 == 0) editor().typing_style = random_style(random_);
        static const char32_t kTyped[] = {U'a', U'b', U' ', U'"', U'\'', U'-', U'.', U'*', U'é', U'—', U'𝄞'};
        editor().type_char(kTyped[random_() % std::size(kTyped)]);
        break;
      }
      case 4: {
        std::uint64_t a = offset(), b = offset();
        if (a > b) std::swap(a, b);
        editor().replace_range(a, b, random_text(random_, 6));
        break;
      }
      case 5: {
        // A deletion step, as the deletion commands make it.
        std::uint64_t a = offset(), b = offset();
        if (a > b) std::swap(a, b);
        editor().begin_edit();
        editor().delete_range(a, b, random_() % 2 == 0);
        editor().place_caret_after_edit(a);
        break;
      }
      case 6: {
        // A line-kind change, as the formatting commands make it.
        editor().commit_pending_edits();
        editor().begin_edit();
        const std::uint64_t line = random_() % editor().document().blocks().size();
        Block block{random_() % 2 ? BlockKind::heading(2) : BlockKind::blockquote(),
                    static_cast<std::uint8_t>(random_() % 3), random_() % 2 == 0, random_() % 2 == 0};
        editor().set_block_recorded(line, block);
        editor().commit_pending_edits();
        break;
      }
      case 7: {
        // A style toggle over a range, recorded as the formatting commands do.
        std::uint64_t a = offset(), b = offset();
        if (a > b) std::swap(a, b);
        if (a == b) break;
        editor().commit_pending_edits();
        editor().begin_edit();
        auto attr = static_cast<document::InlineAttr>(random_() % 5);
        editor().toggle_attr_recorded(a, b, attr);
        editor().commit_pending_edits();
        break;
      }
      case 8:
        if (random_() % 4 == 0) {
          editor().replace_all(random_document(random_, 30).to_parsed(), offset());
        } else if (random_() % 2 == 0) {
          // Level-two headings make scenes: the move and its undo replace
          // the whole contents, which must fit every time.
          editor().move_scene(random_() % 4, random_() % 5, document::SceneDetection{});
        } else {
          editor().commit_pending_edits();
        }
        break;
      case 9: case 10:
        editor().undo();
        break;
      default:
        editor().redo();
        break;
    }
  }

  std::mt19937_64 random_;
  EditorFixture fixture_;
};

TEST(RandomUndo, EveryStateComesBackExactly) {
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    RandomEditing(seed).run(80);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tessary::editor
