#pragma once
// A rich editor with an in-memory clipboard and a fake layout, and a compact
// form of a document's lines for comparisons.

#include <string>

#include "document/document.h"
#include "editor/rich/clipboard.h"
#include "editor/shared/clipboard_provider.h"
#include "editor_fixture.h"
#include "markdown/from_markdown.h"
#include "support/fake_layout.h"

namespace tessary::editor::testing {

inline document::Document from_markdown_document(std::string_view markdown) {
  return document::Document::from_parsed(markdown::from_markdown(markdown));
}

// Each line as "kind[/depth][c][s]": "Paragraph s | Heading(1)".
inline std::string block_form(const std::vector<document::Block>& blocks) {
  std::string out;
  for (const document::Block& block : blocks) {
    if (!out.empty()) out += " | ";
    out += document::debug_form(block.kind);
    if (block.depth != 0) out += "/" + std::to_string(block.depth);
    if (block.continuation || block.space_after) out += " ";
    if (block.continuation) out += "c";
    if (block.space_after) out += "s";
  }
  return out;
}

struct ClipboardFixture : EditorFixture {
  MemoryClipboard provider;

  explicit ClipboardFixture(document::Document document) : EditorFixture(std::move(document)) {}
  explicit ClipboardFixture(const std::string& text = "") : EditorFixture(text) {}

  // Lines wrap after `wrap` characters.
  void copy_line(std::size_t wrap = 80) {
    auto layout = tessary::testing::build_fake_layout(text(), {.wrap_column = wrap});
    editor.copy(provider, layout.get());
  }
  void cut_line(std::size_t wrap = 80) {
    auto layout = tessary::testing::build_fake_layout(text(), {.wrap_column = wrap});
    editor.cut(provider, layout.get());
  }
  void copy() { editor.copy(provider, nullptr); }
  void cut() { editor.cut(provider, nullptr); }
  void paste() { editor.paste(provider); }
  std::string blocks() const { return block_form(editor.document().blocks().to_vector()); }
  // Everything but the text of the document (its front matter included).
  document::ParsedDocument contents() const { return editor.document().to_parsed(); }
};

}  // namespace tessary::editor::testing
