/*
 * Lets tests drive a WysiwygEditor: build it from a document or plain text, place its selection,
 * type at a chosen pace and read the text back. Typing goes through both members, moving the clock
 * and then the editor for each character. The printer sits in the namespace of ParsedDocument
 * because GoogleTest finds it by argument-dependent lookup when a comparison fails.
 */
#pragma once
// A rich editor over a small document with a clock the test moves by hand.

#include <chrono>
#include <ostream>
#include <string>

#include "core/clock.h"
#include "document/document.h"
#include "editor/wysiwyg_editor.h"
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
  // Declared before the editor because members are initialised in this order and the editor's
  // constructor receives the clock.
  FakeClock clock;
  WysiwygEditor editor;

  explicit EditorFixture(document::Document document) : editor(std::move(document), clock) {}
  explicit EditorFixture(const std::string& text = "") : EditorFixture(tessary::testing::plain_document(text)) {}

  void caret(std::uint64_t offset) { editor.set_selection({offset, offset, 1}); }
  void select(std::uint64_t anchor, std::uint64_t head) { editor.set_selection({anchor, head, 1}); }
  // Types each character of a UTF-8 string, `gap` apart.
  void type(std::u32string_view characters, std::chrono::milliseconds gap = 100ms) {
    for (char32_t c : characters) {
      // The gap comes before the first character too, so typing two characters at 100 ms moves the
      // clock by 200 ms.
      clock.advance(gap);
      editor.type_char(c);
    }
  }
  std::string text() const { return editor.document.text.to_string(); }
};

}  // namespace tessary::editor::testing
