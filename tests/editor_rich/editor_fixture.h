#pragma once
// A rich editor over a small document with a clock the test moves by hand.

#include <chrono>
#include <functional>
#include <map>
#include <tuple>
#include <ostream>
#include <string>

#include "core/clock.h"
#include "document/document.h"
#include <gtest/gtest.h>

#include "editor/rich/wysiwyg_editor.h"
#include "support/document_parts.h"
#include "support/random_document.h"

namespace tessary::document {

// Readable failure output for whole documents.
inline void PrintTo(const ParsedDocument& doc, std::ostream* out) {
  *out << "text \"" << doc.text << "\"\n  blocks";
  for (const Block& block : doc.blocks) {
    *out << " " << debug_form(block.kind) << "/" << int(block.depth) << (block.continuation ? "c" : "")
         << (block.space_after ? "s" : "");
  }
  *out << "\n  spans";
  for (const InlineSpan& span : doc.spans) {
    *out << " [" << span.start << "," << span.end << ")" << (span.style.bold ? "b" : "") << (span.style.italic ? "i" : "")
         << (span.style.code ? "c" : "") << (span.style.strikethrough ? "s" : "") << (span.style.highlight ? "h" : "");
  }
  *out << "\n  annotations";
  for (const Annotation& annotation : doc.annotations) {
    *out << " " << annotation.kind.index() << "[" << annotation.start << "," << annotation.end << ")";
  }
}

}  // namespace tessary::document

namespace tessary::editor::testing {

using namespace std::chrono_literals;

struct EditorFixture {
  FakeClock clock;
  WysiwygEditor editor;

  explicit EditorFixture(document::Document document) : editor(std::move(document), clock) {}
  explicit EditorFixture(const std::string& text = "") : EditorFixture(tessary::testing::plain_document(text)) {}

  void caret(std::uint64_t offset) { editor.set_selection({offset, offset, 1}); }
  void select(std::uint64_t anchor, std::uint64_t head) { editor.set_selection({anchor, head, 1}); }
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
  // Types each character of a UTF-8 string, `gap` apart.
  void type(std::u32string_view characters, std::chrono::milliseconds gap = 100ms) {
    for (char32_t c : characters) {
      clock.advance(gap);
      editor.type_char(c);
    }
  }
  std::string text() const { return editor.document().text().to_string(); }
  // Rebuilds the editor over its document with `change` made to the
  // document's parts (a state no short editing sequence produces, handed to
  // a new editor as a loaded file would be); the history starts empty.
  template <class Change>
  void edit_parts(Change&& change) {
    document::Document document = editor.document();
    tessary::testing::edit_parts(document, std::forward<Change>(change));
    editor = WysiwygEditor(std::move(document), clock);
  }
};

// Runs random steps on an editor and checks its history: whenever no change
// is pending, the history's state names one document; undoing everything
// gives back the original and redoing everything the final result.
class HistoryRoundTrip {
 public:
  explicit HistoryRoundTrip(WysiwygEditor& editor) : editor_(editor) {}

  // With `check_offsets` the selection must also stay on character
  // boundaries after every step.
  void run(int steps, const std::function<void()>& step, bool check_offsets) {
    const document::ParsedDocument original = editor_.document().to_parsed();
    check_point();
    for (int i = 0; i < steps; ++i) {
      step();
      ASSERT_EQ(editor_.document().check_invariants(), std::nullopt) << "after step " << i;
      if (check_offsets) {
        ASSERT_TRUE(editor_.document().is_valid_offset(editor_.caret().anchor) &&
                    editor_.document().is_valid_offset(editor_.caret().head))
            << "after step " << i;
      }
      check_point();
      if (::testing::Test::HasFailure()) return;
    }
    editor_.commit_pending_edits();
    check_point();
    // The last steps may have been undos: the final state lies that many
    // steps below the top of the redo stack.
    const document::ParsedDocument final_state = editor_.document().to_parsed();
    const std::size_t steps_undone = editor_.history().redo.size();
    while (!editor_.history().undo.empty()) {
      editor_.undo();
      check_point();
    }
    EXPECT_EQ(editor_.document().to_parsed(), original);
    while (!editor_.history().redo.empty()) {
      editor_.redo();
      check_point();
    }
    for (std::size_t i = 0; i < steps_undone; ++i) editor_.undo();
    EXPECT_EQ(editor_.document().to_parsed(), final_state);
  }

 private:
  struct PointOrder {
    bool operator()(const HistoryPoint& x, const HistoryPoint& y) const {
      return std::tie(x.serial, x.ops) < std::tie(y.serial, y.ops);
    }
  };

  void check_point() {
    if (editor_.history().has_open_group() && !editor_.history().pending->empty()) return;
    const HistoryPoint point = editor_.history().effective_generation();
    document::ParsedDocument now = editor_.document().to_parsed();
    auto [seen, added] = seen_.try_emplace(point, now);
    if (!added) {
      ASSERT_EQ(now, seen->second) << "state " << point.serial << "/" << point.ops;
    }
  }

  WysiwygEditor& editor_;
  std::map<HistoryPoint, document::ParsedDocument, PointOrder> seen_;
};

}  // namespace tessary::editor::testing
